// Where the console finds its read-only data files (MAKE.DAT, BREAK.DAT, the layout form, the
// COD files, the default key map): the first of a list of folders that holds the name. A
// program run looks in the working folder, then the user's own data folder, then the data
// installed with the program, so an install under any prefix works and a file in the working
// folder always wins. Files the console writes are never looked up: they stay in the working
// folder.
#pragma once

#include <string>
#include <vector>

namespace tq780::keyboard {

// The folders of a run: ".", then $XDG_DATA_HOME/tq780 (or $HOME/.local/share/tq780 when
// XDG_DATA_HOME is unset or empty; none when neither is set), then `installed` when not empty.
std::vector<std::string> DataFoldersFor(const char* xdgDataHome, const char* home,
                                        const std::string& installed);

// DataFoldersFor on this process's environment, with the installed data found beside the
// program: the folder of /proc/self/exe, then ../share/tq780 (as installed).
std::vector<std::string> DataFoldersFromEnvironment();

// The path of `name` in the first folder where something of that name exists; when no folder
// has it, the path in the first folder, so that the failure names the working folder's file.
std::string FindDataFile(const std::vector<std::string>& folders, const std::string& name);

// "the working folder, /home/u/.local/share/tq780 or /usr/share/tq780", for a message.
std::string DescribeDataFolders(const std::vector<std::string>& folders);

}  // namespace tq780::keyboard
