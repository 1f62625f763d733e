#include <gtest/gtest.h>

#include "cli/program_ledger.h"
#include "keyboard/given.h"
#include "layout/files.h"
#include "layout/key_map.h"

namespace tq780::cli {
using namespace layout;
namespace {

std::string Hash(const Layout& layout) { return GivenHash(layout.settings, DownloadAll(layout)); }

Layout Shop() {
  Layout layout;
  layout.key(1).codes = {0x1C, 0xF0, 0x1C};
  layout.key(1).label = "A";
  layout.key(9).codes = {0x5A, 0xF0, 0x5A};
  return layout;
}

TEST(GivenHash, KnownTextAndHash) {
  Layout layout;
  layout.settings.buzzer = false;
  layout.settings.type = KeyboardType::kGerman;
  layout.key(1).codes = {0x1C, 0xF0, 0x1C};
  const std::string text = "tq780-given 1\nbuzzer off\ntype german\nkey 1: 1C F0 1C\nkey 2:\n";
  EXPECT_EQ(keyboard::GivenText({false, {}, {}, {}, "german"}, {{1, {0x1C, 0xF0, 0x1C}}, {2, {}}}),
            text);
  EXPECT_EQ(GivenHash(layout.settings, DownloadKeys(layout, {1, 2})), keyboard::Sha256Hex(text));
  EXPECT_EQ(keyboard::Sha256Hex("abc"),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

// One layout in a key map and in a key table hashes as the layout itself: the key map holds
// no settings, the key table the buzzer and the delay only, and neither labels count.
TEST(GivenHash, OneLayoutInEveryFormatHashesTheSame) {
  Layout codesOnly = Shop();
  std::string dropped;
  Layout fromKeyMap;
  ASSERT_EQ(KeyMapToLayout(LayoutToKeyMap(codesOnly, &dropped), &fromKeyMap), "");
  EXPECT_EQ(Hash(fromKeyMap), Hash(codesOnly));

  Layout withSettings = Shop();
  withSettings.settings.buzzer = true;
  withSettings.settings.delay = 20;
  const CodePage page("cp1252");
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(WriteKeyTable(withSettings, "t.bin", page, &bytes).ok());
  const ReadResult fromKeyTable = ReadKeyTable(bytes, "t.bin", page);
  ASSERT_TRUE(fromKeyTable.ok()) << fromKeyTable.error;
  EXPECT_EQ(Hash(fromKeyTable.layout), Hash(withSettings));
  EXPECT_NE(Hash(fromKeyTable.layout), Hash(codesOnly));  // the key table sends settings
}

TEST(GivenHash, OnlyWhatTheKeyboardIsGivenCounts) {
  const std::string shop = Hash(Shop());
  Layout relabelled = Shop();
  relabelled.key(1).label = "B";
  EXPECT_EQ(Hash(relabelled), shop);
  // A block's other keys go out empty: codes kept on them are not given.
  Layout blocked = Shop();
  blocked.key(10).block = Block::k2x1;  // keys 10 and 17; 17 is the master
  Layout covered = blocked;
  covered.key(10).codes = {0x29};
  EXPECT_EQ(Hash(covered), Hash(blocked));

  struct Case {
    const char* what;
    void (*change)(Layout&);
  };
  const Case cases[] = {
      {"a code", [](Layout& l) { l.key(9).codes[0] = 0x5B; }},
      {"a key emptied", [](Layout& l) { l.key(9).codes.clear(); }},
      {"a setting given", [](Layout& l) { l.settings.msr_cr = false; }},
      {"the type", [](Layout& l) { l.settings.type = KeyboardType::kUs; }},
      {"a block that empties a key", [](Layout& l) { l.key(8).block = Block::k1x2; }},
  };
  for (const Case& c : cases) {
    Layout changed = Shop();
    c.change(changed);
    EXPECT_NE(Hash(changed), shop) << c.what;
  }
}

}  // namespace
}  // namespace tq780::cli
