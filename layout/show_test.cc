/*
 * Compares both renderings of one small layout with exact expected output, so a change of column
 * width, order or wording shows up here.
 */
#include "layout/show.h"

#include <gtest/gtest.h>

namespace tq780::layout {
namespace {

// Sets two settings and leaves the others empty, to show that empty ones are left out. The 2x1
// block on key 5 also covers key 12, which is otherwise default.
Layout Small() {
  Layout layout;
  layout.settings.delay = 20;
  layout.settings.type = KeyboardType::kFrench;
  layout.key(5).label = "Tax";
  layout.key(5).codes = {0x12, 0x2C, 0xF0, 0x2C, 0xF0, 0x12};
  layout.key(5).block = Block::k2x1;
  return layout;
}

TEST(Show, TableListsSettingsAndKeysThatAreNotDefault) {
  EXPECT_EQ(LayoutTable(Small()),
            "codepage cp1252\n"
            "delay 20\n"
            "type french\n"
            "\n"
            "key  label                 block   codes / strokes\n"
            "5    Tax                   2x1     12 2C F0 2C F0 12\n"
            "                                   <Shift> T\n"
            "12   12                    in 5    \n");
}

TEST(Show, JsonHoldsEveryKey) {
  const nlohmann::json json = LayoutJson(Small());
  EXPECT_EQ(json["settings"], nlohmann::json({{"delay", 20}, {"type", "french"}}));
  ASSERT_EQ(json["keys"].size(), 84u);
  // The array counts from 0, so index 4 is key 5 and index 11 below is key 12.
  EXPECT_EQ(json["keys"][4], nlohmann::json({{"key", 5},
                                             {"label", "Tax"},
                                             {"block", "2x1"},
                                             {"codes", "12 2C F0 2C F0 12"},
                                             {"strokes", {"<Shift>", "T"}}}));
  EXPECT_EQ(json["keys"][11]["covered_by"], 5);
  EXPECT_FALSE(json["keys"][0].contains("covered_by"));
}

}  // namespace
}  // namespace tq780::layout
