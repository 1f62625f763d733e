/*
 * Turns a Qt key code into a Windows virtual-key code through three lookups tried in turn: keypad
 * keys, if the caller says the key is on the keypad, then characters, then everything else. Each
 * lookup returns 0 for a key it does not know, which sends the search on to the next; a 0 from the
 * last one means the key has no code here. The order matters because Qt uses the same code for a
 * keypad digit and a main-block digit. No state is kept between calls.
 */
#include "control/virtual_keys.h"

#include <QtCore/qnamespace.h>

namespace tq780 {
namespace {

// Codes of the punctuation keys, each with the plain and shifted character it has on a US
// keyboard.
constexpr int kOem1 = 0xBA;       // ; :
constexpr int kOemPlus = 0xBB;    // = +
constexpr int kOemComma = 0xBC;   // , <
constexpr int kOemMinus = 0xBD;   // - _
constexpr int kOemPeriod = 0xBE;  // . >
constexpr int kOem2 = 0xBF;       // / ?
constexpr int kOem3 = 0xC0;       // ` ~
constexpr int kOem4 = 0xDB;       // [ {
constexpr int kOem5 = 0xDC;       // \ |
constexpr int kOem6 = 0xDD;       // ] }
constexpr int kOem7 = 0xDE;       // ' "

int KeypadKey(int qt_key) {
  // Counts on both ranges being consecutive: Key_7 becomes kNumpad0 + 7.
  if (qt_key >= Qt::Key_0 && qt_key <= Qt::Key_9) return vk::kNumpad0 + (qt_key - Qt::Key_0);
  switch (qt_key) {
    case Qt::Key_Asterisk:
      return vk::kMultiply;
    case Qt::Key_Plus:
      return vk::kAdd;
    case Qt::Key_Minus:
      return vk::kSubtract;
    case Qt::Key_Period:
    case Qt::Key_Comma:  // the decimal key of layouts that write a comma
      return vk::kDecimal;
    case Qt::Key_Slash:
      return vk::kDivide;
    default:
      return 0;  // Enter and the keys of Num Lock off are as on the main block
  }
}

int CharacterKey(int qt_key) {
  // Qt gives digits and capital letters their ASCII values, which are the virtual-key codes too:
  // Key_A is 0x41 in both.
  if (qt_key >= Qt::Key_0 && qt_key <= Qt::Key_9) return qt_key;  // same codes
  if (qt_key >= Qt::Key_A && qt_key <= Qt::Key_Z) return qt_key;
  switch (qt_key) {
    case Qt::Key_Space:
      return vk::kSpace;
    // Qt reports the character typed, so Shift+0 arrives as a parenthesis. These cases lead the
    // shifted digits of a US keyboard back to their digit key: ")" to 0, "!" to 1, up to "(" for
    // 9.
    case Qt::Key_ParenRight:
      return vk::k0;
    case Qt::Key_Exclam:
      return vk::k0 + 1;
    case Qt::Key_At:
      return vk::k0 + 2;
    case Qt::Key_NumberSign:
      return vk::k0 + 3;
    case Qt::Key_Dollar:
      return vk::k0 + 4;
    case Qt::Key_Percent:
      return vk::k0 + 5;
    case Qt::Key_AsciiCircum:
      return vk::k0 + 6;
    case Qt::Key_Ampersand:
      return vk::k0 + 7;
    // Shift+8. The keypad's asterisk is caught by KeypadKey before it gets here, as are its plus,
    // minus, period, comma and slash.
    case Qt::Key_Asterisk:
      return vk::k0 + 8;
    case Qt::Key_ParenLeft:
      return vk::k0 + 9;
    case Qt::Key_Semicolon:
    case Qt::Key_Colon:
      return kOem1;
    // Both characters of a key lead to the same code, so the result does not depend on Shift; the
    // other punctuation pairs work alike.
    case Qt::Key_Equal:
    case Qt::Key_Plus:
      return kOemPlus;
    case Qt::Key_Comma:
    case Qt::Key_Less:
      return kOemComma;
    case Qt::Key_Minus:
    case Qt::Key_Underscore:
      return kOemMinus;
    case Qt::Key_Period:
    case Qt::Key_Greater:
      return kOemPeriod;
    case Qt::Key_Slash:
    case Qt::Key_Question:
      return kOem2;
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde:
      return kOem3;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft:
      return kOem4;
    case Qt::Key_Backslash:
    case Qt::Key_Bar:
    case Qt::Key_yen:  // the Japanese yen key sits where US has the backslash code
      return kOem5;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight:
      return kOem6;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl:
      return kOem7;
    default:
      return 0;
  }
}

int FunctionKey(int qt_key) {
  // Both ranges are consecutive, so F12 becomes kF1 + 11.
  if (qt_key >= Qt::Key_F1 && qt_key <= Qt::Key_F24) return vk::kF1 + (qt_key - Qt::Key_F1);
  switch (qt_key) {
    case Qt::Key_Backspace:
      return vk::kBack;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:  // Shift+Tab
      return vk::kTab;
    case Qt::Key_Clear:  // keypad 5 with Num Lock off
      return vk::kClear;
    // Qt tells the main Return from the keypad's Enter, but both have one virtual-key code.
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return vk::kReturn;
    // Qt's code does not say which side was pressed, so Shift, Control and Alt get the codes
    // without a side; the Windows keys below do keep left and right apart.
    case Qt::Key_Shift:
      return vk::kShift;
    case Qt::Key_Control:
      return vk::kControl;
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
      return vk::kMenu;
    case Qt::Key_Pause:
      return vk::kPause;
    case Qt::Key_CapsLock:
      return vk::kCapital;
    case Qt::Key_Escape:
      return vk::kEscape;
    case Qt::Key_PageUp:
      return vk::kPrior;
    case Qt::Key_PageDown:
      return vk::kNext;
    case Qt::Key_End:
      return vk::kEnd;
    case Qt::Key_Home:
      return vk::kHome;
    case Qt::Key_Left:
      return vk::kLeft;
    case Qt::Key_Up:
      return vk::kUp;
    case Qt::Key_Right:
      return vk::kRight;
    case Qt::Key_Down:
      return vk::kDown;
    case Qt::Key_Select:
      return 0x29;
    // Not the Print Screen key, despite the likeness: Key_Print below is that one and gives
    // kSnapshot.
    case Qt::Key_Printer:
      return vk::kPrint;
    case Qt::Key_Execute:
      return 0x2B;
    case Qt::Key_Print:
    case Qt::Key_SysReq:  // Alt+Print Screen
      return vk::kSnapshot;
    case Qt::Key_Insert:
      return vk::kInsert;
    case Qt::Key_Delete:
      return vk::kDelete;
    case Qt::Key_Help:
      return 0x2F;
    case Qt::Key_Super_L:
    case Qt::Key_Meta:  // what some X11 setups call the Windows key
      return vk::kLWin;
    case Qt::Key_Super_R:
      return vk::kRWin;
    case Qt::Key_Menu:
      return vk::kApps;
    case Qt::Key_Sleep:
    case Qt::Key_Standby:
      return 0x5F;
    case Qt::Key_NumLock:
      return vk::kNumLock;
    case Qt::Key_ScrollLock:
      return vk::kScroll;
    case Qt::Key_Hangul:
    case Qt::Key_Hiragana_Katakana:
      return 0x15;  // Kana / Hangul
    case Qt::Key_Hangul_Hanja:
    case Qt::Key_Kanji:
      return 0x19;  // Hanja / Kanji
    case Qt::Key_Henkan:
      return 0x1C;  // Convert
    case Qt::Key_Muhenkan:
      return 0x1D;  // Nonconvert
    // The browser's Back key; Backspace is handled above.
    case Qt::Key_Back:
      return 0xA6;
    case Qt::Key_Forward:
      return 0xA7;
    case Qt::Key_Refresh:
      return 0xA8;
    case Qt::Key_Stop:
      return 0xA9;
    case Qt::Key_Search:
      return 0xAA;
    case Qt::Key_Favorites:
      return 0xAB;
    // The browser's home page key, apart from the cursor key Home.
    case Qt::Key_HomePage:
      return 0xAC;
    case Qt::Key_VolumeMute:
      return 0xAD;
    case Qt::Key_VolumeDown:
      return 0xAE;
    case Qt::Key_VolumeUp:
      return 0xAF;
    case Qt::Key_MediaNext:
      return 0xB0;
    case Qt::Key_MediaPrevious:
      return 0xB1;
    case Qt::Key_MediaStop:
      return 0xB2;
    // Play and play/pause share the one toggle code, so a caller cannot tell them apart.
    case Qt::Key_MediaPlay:
    case Qt::Key_MediaTogglePlayPause:
      return 0xB3;
    case Qt::Key_LaunchMail:
      return 0xB4;
    case Qt::Key_LaunchMedia:
      return 0xB5;
    case Qt::Key_Launch0:
    case Qt::Key_Explorer:  // My Computer
      return 0xB6;
    case Qt::Key_Launch1:
    case Qt::Key_Calculator:
      return 0xB7;
    default:
      return 0;
  }
}

}  // namespace

// With `keypad` set, Key_5 gives kNumpad0 + 5; without it, 0x35. Keypad Enter is in neither of the
// first two lookups and comes out of FunctionKey as kReturn.
int VirtualKeyFromQtKey(int qt_key, bool keypad) {
  if (keypad) {
    // Has to come before CharacterKey, which would take a keypad digit for one of the main block.
    if (int code = KeypadKey(qt_key)) return code;
  }
  if (int code = CharacterKey(qt_key)) return code;
  return FunctionKey(qt_key);
}

}  // namespace tq780
