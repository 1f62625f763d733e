// A layout file saved back into its own text: what did not change stays as it was written,
// comments and the text form of keys ("TAX{Enter}") included.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "layout/layout.h"

namespace tq780::layout {

struct LayoutTextUpdate {
  std::string text;
  // What of the file the new text does not keep, one item each ("key 5: its new codes have
  // no text form: written as codes"); empty when everything is kept.
  std::vector<std::string> lost;
};

// The text of layout file `original`, which reads as `read`, changed to read as `now`: the
// lines of keys and settings that did not change stay as they stand; a changed value is
// written in its place, a changed key's codes as text where a text types exactly them. A file
// that cannot be edited in place (tables written inline) is written anew, and says so.
LayoutTextUpdate UpdateLayoutText(std::string_view original, const Layout& read, const Layout& now);

}  // namespace tq780::layout
