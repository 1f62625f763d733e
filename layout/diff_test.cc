/*
 * Changes copies of a layout and checks the exact lines and JSON of the difference, which pins the
 * wording, the order of entries and the escaping of labels.
 */
#include "layout/diff.h"

#include <gtest/gtest.h>

namespace tq780::layout {
namespace {

std::string Lines(const Layout& a, const Layout& b) {
  std::string out;
  for (const std::string& line : DiffLines(DiffLayouts(a, b))) out += line + "\n";
  return out;
}

TEST(Diff, EachSettingAndKeyThatDiffers) {
  Layout a;
  a.settings.buzzer = true;
  a.settings.delay = 20;
  a.key(1).codes = {0x1C, 0xF0, 0x1C};
  a.key(5).label = "Tax";
  // Copied after the first edits, so the two start equal and just the changes below show.
  Layout b = a;
  EXPECT_TRUE(DiffLayouts(a, b).same());
  EXPECT_EQ(Lines(a, b), "");

  b.settings.buzzer = false;
  b.settings.delay.reset();
  b.settings.type = KeyboardType::kFrench;
  b.key(1).codes = {0x1B};
  b.key(5).label = "V\"A\nT";
  b.key(10).block = Block::k2x1;
  b.key(84).codes = {0x76};
  EXPECT_EQ(Lines(a, b),
            "buzzer: on -> off\n"
            "delay: 20 -> none\n"
            "type: none -> french\n"
            "key 1: codes 1C F0 1C -> 1B\n"
            "key 5: label \"Tax\" -> \"V\\\"A\\nT\"\n"
            "key 10: block 1x1 -> 2x1\n"
            "key 84: codes none -> 76\n");
  const nlohmann::json j = DiffJson(DiffLayouts(a, b));
  // Index 1 is key 5: the array holds changed keys only, and key 1 comes before it.
  EXPECT_EQ(j["keys"][1]["label"]["after"], "V\"A\nT");  // JSON keeps the label as it is
  EXPECT_EQ(j["keys"][0]["codes"]["before"], "1C F0 1C");
  EXPECT_EQ(j["settings"].size(), 3u);
}

TEST(Diff, SeveralChangesOfOneKeyOnOneLine) {
  Layout a, b;
  b.key(3).codes = {0x26};
  b.key(3).label = "3x";
  b.key(3).block = Block::k1x2;
  // The old label is "3" though none was set here: a fresh layout already labels this key with its
  // number.
  EXPECT_EQ(Lines(a, b), "key 3: codes none -> 26; label \"3\" -> \"3x\"; block 1x1 -> 1x2\n");
}

}  // namespace
}  // namespace tq780::layout
