// What the tool does before its window: --help and --version, which need no display, and a
// clear end when there is no display to open.
#pragma once

#include <QApplication>
#include <memory>

namespace tq780::tool {

// --help or --version answered on standard output: the exit status; -1 when the tool is to
// run.
int AnswerInfoArguments(int argc, char** argv);

// The application, or nothing (after one line on standard error: "no display: set DISPLAY or
// run under a desktop session") when no window system can be opened. Qt would abort with a page
// of advice; its messages while it starts are held back and passed on once it has started.
std::unique_ptr<QApplication> OpenApplication(int& argc, char** argv);

}  // namespace tq780::tool
