#include "layout/download.h"

#include <gtest/gtest.h>

namespace tq780::layout {
namespace {

// Keys 1 and 2 one above the other, 10 and 17 side by side, 30, 31, 37, 38 a 2x2 block;
// every key holds codes of its own so that an emptied key shows.
Layout Merged() {
  Layout layout;
  for (int n = 1; n <= kKeyCount; ++n) layout.key(n).codes = {static_cast<uint8_t>(n)};
  layout.key(1).block = Block::k1x2;
  layout.key(10).block = Block::k2x1;
  layout.key(30).block = Block::k2x2;
  return layout;
}

std::string Sent(const std::vector<KeyDownload>& steps) {
  std::string out;
  for (const KeyDownload& s : steps) {
    out += std::to_string(s.key) + (s.emptied ? "-" : "") +
           (s.codes.empty() ? "" : "=" + std::to_string(s.codes[0])) + " ";
  }
  return out;
}

TEST(Download, EveryKeyInOrderWithBlocksAsTheToolSendsThem) {
  const std::vector<KeyDownload> all = DownloadAll(Merged());
  ASSERT_EQ(all.size(), 84u);
  EXPECT_EQ(Sent({all[0], all[1], all[2]}), "1=1 2- 3=3 ");
  EXPECT_EQ(Sent({all[9], all[16]}), "10- 17=17 ");
  EXPECT_EQ(Sent({all[29], all[30], all[36], all[37]}), "30- 31- 37=37 38- ");
}

TEST(Download, ASelectedKeyGoesWithItsBlock) {
  const Layout layout = Merged();
  struct Case {
    std::vector<int> keys;
    const char* sent;
  } cases[] = {
      {{5}, "5=5 "},
      {{2}, "1=1 2- "},
      {{10}, "10- 17=17 "},
      {{17}, "10- 17=17 "},
      {{38}, "30- 31- 37=37 38- "},
      {{17, 5, 10, 0, 85}, "10- 17=17 5=5 "},
  };
  for (const Case& c : cases) EXPECT_EQ(Sent(DownloadKeys(layout, c.keys)), c.sent);
}

}  // namespace
}  // namespace tq780::layout
