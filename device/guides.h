// Where the suite's guides are, for messages that send the operator to one.
#pragma once

#include <string>

namespace tq780 {

// The guide `name` ("real-keyboard.md") as installed with the running program
// (PREFIX/share/doc/tq780/docs/), or, when the program runs from a build tree, the source
// tree's docs/ folder.
std::string GuidePath(const std::string& name);
// The same for the program `exe`.
std::string GuidePathFor(const std::string& exe, const std::string& name);

}  // namespace tq780
