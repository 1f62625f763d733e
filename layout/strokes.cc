/*
 * Adapts byte strings to the 16-bit code lists that StrokeNames reads, and joins the resulting
 * names.
 */
#include "layout/strokes.h"

#include "layout/scan_names.h"

namespace tq780::layout {

std::vector<std::string> StrokeNameList(const std::vector<uint8_t>& codes) {
  // Built on the first call and shared by later ones; C++ makes this initialization safe between
  // threads.
  static const NameTable table = [] {
    NameTable built;
    BuildNameTable(built);
    return built;
  }();
  const std::vector<std::int16_t> wide(codes.begin(), codes.end());
  return StrokeNames(table, wide.data(), static_cast<int>(wide.size()));
}

std::string JoinedStrokeNames(const std::vector<uint8_t>& codes) {
  std::string out;
  for (const std::string& name : StrokeNameList(codes)) {
    if (!out.empty()) out += ' ';
    out += name;
  }
  return out;
}

}  // namespace tq780::layout
