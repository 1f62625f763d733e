/*
 * Turns a virtual-key code into a key name. Function keys are computed, 112 giving "F1" because
 * 112 - 111 is 1; other codes are looked up one by one in a fixed table, and a code found in
 * neither gives a null QString.
 */
#include "tool/key_names.h"

#include <array>
#include <utility>

namespace tq780::tool {

QString KeyName(int virtual_key) {
  if (virtual_key >= 112 && virtual_key <= 123) {  // F1 .. F12
    return QStringLiteral("F%1").arg(virtual_key - 111);
  }
  static constexpr std::array<std::pair<int, const char*>, 22> kNames{{
      {13, "Enter"},        {18, "Alt"},     {17, "Ctrl"},      {8, "Back Space"}, {9, "Tab"},
      {20, "Caps Lock"},    {27, "ESC"},     {32, "Space"},     {144, "Num Lock"}, {19, "Pause"},
      {145, "Scroll Lock"}, {33, "Page Up"}, {34, "Page Down"}, {35, "End"},       {36, "Home"},
      {37, "Left"},         {38, "Up"},      {39, "Right"},     {40, "Down"},      {45, "Ins"},
      {46, "Del"},          {42, "Print"},
  }};
  for (const auto& [code, name] : kNames) {
    if (code == virtual_key) return QLatin1String(name);
  }
  return {};
}

}  // namespace tq780::tool
