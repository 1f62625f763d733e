// The layout screen of the key-code editor: the picture of the 84 keys read from the layout
// form, the selected key in reverse video, the key information panel (rows 17 to 23), the
// prompt line and the status message field (row 24 from column 65). The test screen draws
// its position-code grid over the same picture.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/editor.h"
#include "layout/grid.h"

namespace tq780::console {

inline constexpr const char* kLayoutFormFile = "TQ780a.FRM";
inline constexpr int kLayoutFormLines = 16;
inline constexpr const char* kPromptLine =
    "[F11] START [F12] END [ENTER] SET [UP/DOWN] SELECT KEY {Message} ";

enum class Direction { kUp, kDown, kLeft, kRight };

// Screen place of key position p (0..83), by its column and row on the keyboard.
inline int LabelRow(int p) { return 2 * layout::KeyRow(p + 1) + 3; }
inline int LabelCol(int p) { return 5 * layout::KeyColumn(p + 1) + 10; }
// The key number right-aligned in 3 characters and a blank ("  5 ", " 84 ").
std::string KeyLabel(int keyNumber);

// The first 16 lines of a layout form without their line ends (each cut to 80 columns);
// nothing when the file is missing or has fewer lines.
std::optional<std::vector<std::string>> ReadLayoutForm(const std::string& path);

// Clears the screen, draws the layout form on rows 1 to 16 and the prompt line. When the
// form is missing or short it shows a message naming the file instead and returns false;
// callers then leave for the main menu.
bool DrawLayoutScreen(Console& c);

// The editor's screen anew: the layout screen and the selected key. A missing form is kept in
// `e.formMissing`, for the editor to leave on.
void RedrawEditor(Console& c, Editor& e);

// The screen that stands for a missing or short layout form: the file's name.
void ShowLayoutFormFailure(Screen& s);

// The previous key's label in normal video, the selected key's in reverse, and the key
// information panel of the selected key.
void ShowSelectedKey(Console& c, const Editor& e);

// Moves the selection one key along the numbering (up, down) or one column across (left,
// right); a move off the keyboard is refused with a beep. Ends with ShowSelectedKey.
void MoveSelection(Console& c, Editor& e, Direction direction);

// Row 24, column 65, no line end.
void ShowStatusMessage(Console& c, std::string_view text);

// For each position p whose code is not 0x60: the code in two hex digits at row 2r + 6,
// column 3c + 43, on a background of its press count mod 8 (0 taken as 1) once pressed.
void DrawPositionCodeGrid(Screen& s, std::span<const int> positionCodes,
                          std::span<const int> pressCounts);

}  // namespace tq780::console
