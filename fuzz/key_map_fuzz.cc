// The console's binary key map, loaded into the editor as F2 does: the layout screen and the
// stroke names are built from whatever the file holds, and the key map saved again gives
// back the bytes it was read from.
#include "console/key_slots.h"
#include "console/layout_screen.h"
#include "console/names.h"
#include "console/startup.h"
#include "console/test_console.h"
#include "fuzz/fuzz_support.h"
#include "layout/key_map_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tq780::console;
  namespace fz = tq780::fuzz;
  namespace layout = tq780::layout;
  fz::ScratchDir();
  fz::CopyDataFile("TQ780a.FRM");
  fz::WriteFile("map.key", fz::AsText(data, size));
  layout::KeyMapImage image;
  if (layout::ReadKeyMapFile("map.key", &image) != layout::KeyMapRead::kOk) return 0;
  FUZZ_CHECK(size >= static_cast<std::size_t>(layout::kKeyMapFileSize));
  TestConsole t;
  FillTranslationTables(t.screens.keystrokes.tables);
  SetUpKeyMap(t.screens.editor.keyMap);
  layout::ImageToKeyMap(image, t.screens.editor.keyMap);
  if (DrawLayoutScreen(t.c)) ShowSelectedKey(t.c, t.screens.editor);
  BuildKeyNames(t.c.nameTable, t.screens.editor.keyMap);
  for (int key = 1; key <= 84; ++key) {
    const KeySlot& slot = t.screens.editor.keyMap[static_cast<std::size_t>(key)];
    FUZZ_CHECK(slot.strokeCount() >= 0 && slot.strokeCount() <= 30);
  }
  FUZZ_CHECK(layout::KeyMapToImage(t.screens.editor.keyMap) == image);
  return 0;
}
