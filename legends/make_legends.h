// The legend sheet of a layout file, written as a PDF file: all that the command line's
// `legends` needs beyond its options. Needs no display.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "layout/code_page.h"
#include "legends/piece.h"

namespace tq780::legends {

struct LegendsJob {
  std::string layout_path;                   // a key table (.bin) or a layout file (.toml)
  std::string output_path;                   // the PDF file
  std::optional<layout::CodePage> codepage;  // of a key table's labels
  // An empty title is the layout's file name, an empty date today's.
  SheetOptions options;
};

struct LegendsDone {
  // A file that cannot be read or written, or options that give no sheet for this layout
  // (paper too small for its keys, an inset of half the pitch, nothing left to print).
  enum class Fault { kNone, kFile, kSheet };
  Fault fault = Fault::kNone;
  std::string error;  // names the file or the option and what is wrong
  size_t pieces = 0;  // printed
  size_t pages = 0;
  // Labels cut to what a key table holds, labels cut off at the smallest size: one line each,
  // naming the key.
  std::vector<std::string> warnings;
  bool ok() const { return fault == Fault::kNone; }
};

LegendsDone MakeLegends(LegendsJob job);

}  // namespace tq780::legends
