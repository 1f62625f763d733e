// The layout form drawn on the layout screen: any file is either refused or drawn within the
// screen.
#include "console/layout_screen.h"
#include "console/startup.h"
#include "console/test_console.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tq780::console;
  namespace fz = tq780::fuzz;
  fz::ScratchDir();
  fz::WriteFile("TQ780a.FRM", fz::AsText(data, size));
  TestConsole t;
  SetUpKeyMap(t.screens.editor.keyMap);
  const bool drawn = DrawLayoutScreen(t.c);
  FUZZ_CHECK(drawn == ReadLayoutForm("TQ780a.FRM").has_value());
  if (drawn) {
    // Whatever the form holds stays in its own rows: the prompt below it is intact.
    const std::string prompt = kPromptLine;
    FUZZ_CHECK(t.c.screen.Text(24, 1, static_cast<int>(prompt.size())) == prompt);
    for (int row = kLayoutFormLines + 1; row <= 23; ++row)
      FUZZ_CHECK(t.c.screen.Row(row) == std::string(80, ' '));
    ShowSelectedKey(t.c, t.screens.editor);
  }
  return 0;
}
