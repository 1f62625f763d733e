// What a keyboard sends back, through the byte link, the key download, the key capture and
// the key press test. Whatever it answers, a transfer counts as done only when every byte
// drew an acknowledge code that was read, and every reader comes to an end.
#include "console/key_capture.h"
#include "console/key_download.h"
#include "console/key_press_test.h"
#include "console/startup.h"
#include "fuzz/fuzz_port.h"
#include "fuzz/fuzz_support.h"

namespace {

using namespace tq780;

// Keys at the PC: any key when one is waited for; nothing typed ahead.
class AnyKey : public console::KeyInput {
 public:
  std::string ReadKey(bool wait) override { return wait ? " " : ""; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace fz = tq780::fuzz;
  fz::ScratchDir();
  fz::CopyDataFile("TQ780a.FRM");
  if (size == 0) return 0;
  fz::Input input(data + 1, size - 1);
  fz::FuzzPort port(input);
  AnyKey keys;
  console::Console c(port, keys);
  console::Keystrokes k;
  console::FillTranslationTables(k.tables);
  console::Editor e;
  console::SetUpKeyMap(e.keyMap);
  switch (data[0] % 4) {
    case 0: {  // one byte
      if (c.link.SendWithStatus(data[0]).accepted) FUZZ_CHECK(port.acksRead >= 1);
      break;
    }
    case 1: {  // the selected key's download
      auto& slot = e.keyMap[1];
      slot.codes[0] = 2;
      slot.codes[1] = 0xFA;  // a code equal to the acknowledge code
      slot.codes[2] = 0x1C;
      e.selected = 0;
      // Two codes and the end marker, one packet of five bytes each, every byte acknowledged.
      if (console::DownloadKeyCodes(c, e, console::DownloadScope::kSelectedKey).ok())
        FUZZ_CHECK(port.acksRead >= 15);
      break;
    }
    case 2: {
      fz::FuzzKeystrokes source(input);
      console::CaptureKeyCodes(c, e.keyMap[1], k.tables, source);
      FUZZ_CHECK(e.keyMap[1].count() >= 0 && e.keyMap[1].count() <= 64);
      break;
    }
    case 3: {
      fz::FuzzKeystrokes source(input);
      keyboard::PositionCodes codes{};
      console::RunKeyPressTest(c, codes, k.tables, source);
      break;
    }
  }
  return 0;
}
