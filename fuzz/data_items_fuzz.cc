// MAKE.DAT and BREAK.DAT items: the item reader and the sequence rows read from any bytes.
#include <sstream>

#include "console/data_items.h"
#include "console/startup.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tq780::console;
  const std::string text(tq780::fuzz::AsText(data, size));
  {
    std::istringstream in(text);
    // The reader must reach the end of any input, with bounded items and line numbers that never
    // go back.
    ItemReader reader(in);
    int last = 0;
    while (!reader.AtEnd()) {
      const std::string item = reader.Next();
      FUZZ_CHECK(item.size() <= 1000);
      FUZZ_CHECK(reader.line() >= last);
      last = reader.line();
      // The result is not checked: parsing only has to survive any item.
      ParseItem(item);
    }
  }
  for (int entries : {kMakeEntries, kBreakEntries}) {
    // Each table size reads the same text from its start.
    std::istringstream in(text);
    int stored = 0;
    const SequenceLoad load = ReadSequenceRows(in, entries, [&](int row, int entry, std::int16_t) {
      FUZZ_CHECK(row >= 0 && row < kSequenceRows);
      FUZZ_CHECK(entry >= 1 && entry <= entries);
      ++stored;
    });
    // A load reported as good must have stored as many values as the table holds.
    if (load.result == SequenceLoad::kOk) FUZZ_CHECK(stored == kSequenceRows * entries);
  }
  return 0;
}
