#pragma once
// Keyboard: virtual-key codes, the held state of keys and buttons, and the keyboard layout.
#include <kv/base/Win32Types.h>

constexpr int VK_LBUTTON = 0x01;
constexpr int VK_RBUTTON = 0x02;
constexpr int VK_CANCEL = 0x03;
constexpr int VK_MBUTTON = 0x04;
constexpr int VK_XBUTTON1 = 0x05;
constexpr int VK_XBUTTON2 = 0x06;
constexpr int VK_BACK = 0x08;
constexpr int VK_TAB = 0x09;
constexpr int VK_CLEAR = 0x0C;
constexpr int VK_RETURN = 0x0D;
constexpr int VK_SHIFT = 0x10;
constexpr int VK_CONTROL = 0x11;
constexpr int VK_MENU = 0x12;  // Alt
constexpr int VK_PAUSE = 0x13;
constexpr int VK_CAPITAL = 0x14;
constexpr int VK_HANGUL = 0x15;
constexpr int VK_HANJA = 0x19;
constexpr int VK_ESCAPE = 0x1B;
constexpr int VK_SPACE = 0x20;
constexpr int VK_PRIOR = 0x21;  // Page Up
constexpr int VK_NEXT = 0x22;   // Page Down
constexpr int VK_END = 0x23;
constexpr int VK_HOME = 0x24;
constexpr int VK_LEFT = 0x25;
constexpr int VK_UP = 0x26;
constexpr int VK_RIGHT = 0x27;
constexpr int VK_DOWN = 0x28;
constexpr int VK_SNAPSHOT = 0x2C;  // Print Screen
constexpr int VK_INSERT = 0x2D;
constexpr int VK_DELETE = 0x2E;
// '0'..'9' and 'A'..'Z' are their ASCII codes.
constexpr int VK_LWIN = 0x5B;
constexpr int VK_RWIN = 0x5C;
constexpr int VK_APPS = 0x5D;
constexpr int VK_NUMPAD0 = 0x60;
constexpr int VK_NUMPAD1 = 0x61;
constexpr int VK_NUMPAD2 = 0x62;
constexpr int VK_NUMPAD3 = 0x63;
constexpr int VK_NUMPAD4 = 0x64;
constexpr int VK_NUMPAD5 = 0x65;
constexpr int VK_NUMPAD6 = 0x66;
constexpr int VK_NUMPAD7 = 0x67;
constexpr int VK_NUMPAD8 = 0x68;
constexpr int VK_NUMPAD9 = 0x69;
constexpr int VK_MULTIPLY = 0x6A;
constexpr int VK_ADD = 0x6B;
constexpr int VK_SEPARATOR = 0x6C;
constexpr int VK_SUBTRACT = 0x6D;
constexpr int VK_DECIMAL = 0x6E;
constexpr int VK_DIVIDE = 0x6F;
constexpr int VK_F1 = 0x70;
constexpr int VK_F2 = 0x71;
constexpr int VK_F3 = 0x72;
constexpr int VK_F4 = 0x73;
constexpr int VK_F5 = 0x74;
constexpr int VK_F6 = 0x75;
constexpr int VK_F7 = 0x76;
constexpr int VK_F8 = 0x77;
constexpr int VK_F9 = 0x78;
constexpr int VK_F10 = 0x79;
constexpr int VK_F11 = 0x7A;
constexpr int VK_F12 = 0x7B;
constexpr int VK_NUMLOCK = 0x90;
constexpr int VK_SCROLL = 0x91;
constexpr int VK_LSHIFT = 0xA0;
constexpr int VK_RSHIFT = 0xA1;
constexpr int VK_LCONTROL = 0xA2;
constexpr int VK_RCONTROL = 0xA3;
constexpr int VK_LMENU = 0xA4;
constexpr int VK_RMENU = 0xA5;
constexpr int VK_OEM_1 = 0xBA;       // ;:
constexpr int VK_OEM_PLUS = 0xBB;    // =+
constexpr int VK_OEM_COMMA = 0xBC;   // ,<
constexpr int VK_OEM_MINUS = 0xBD;   // -_
constexpr int VK_OEM_PERIOD = 0xBE;  // .>
constexpr int VK_OEM_2 = 0xBF;       // /?
constexpr int VK_OEM_3 = 0xC0;       // `~
constexpr int VK_OEM_4 = 0xDB;       // [{
constexpr int VK_OEM_5 = 0xDC;       // \|
constexpr int VK_OEM_6 = 0xDD;       // ]}
constexpr int VK_OEM_7 = 0xDE;       // '"
constexpr int VK_OEM_102 = 0xE2;     // the extra key beside left Shift

// 0x8000 while the key or mouse button is held, else 0. The state follows the input events the
// main thread has read from SDL, so it matches the messages already queued. Any thread.
SHORT GetAsyncKeyState(int vKey);

// One keyboard layout for the whole process: low word the language (0x0412 Korean, 0x0411
// Japanese, 0x0409 English), high word the device. It decides the code page of WM_CHAR text.
struct HKL__;
using HKL = HKL__*;
constexpr UINT KLF_ACTIVATE = 0x00000001;
constexpr UINT KLF_SUBSTITUTE_OK = 0x00000002;
constexpr UINT KLF_REORDER = 0x00000008;
constexpr UINT KLF_REPLACELANG = 0x00000010;
constexpr UINT KLF_NOTELLSHELL = 0x00000080;
constexpr UINT KLF_SETFORPROCESS = 0x00000100;

// The current layout; the start value comes from the KV_KEYBOARD_LAYOUT setting (hex, such as
// "00000412" or "04120412"), else from the locale's language (ko, ja, else English).
HKL GetKeyboardLayout(DWORD idThread);
// "00000412" → HKL 0x04120412. With KLF_ACTIVATE it becomes current. NULL for a malformed name.
HKL LoadKeyboardLayoutA(LPCSTR pwszKLID, UINT Flags);
// Returns the previous layout, or NULL for a null layout. A change posts WM_INPUTLANGCHANGE
// (wParam the character set, lParam the layout) to the main thread's windows.
HKL ActivateKeyboardLayout(HKL hkl, UINT Flags);

namespace platform {
// The ANSI code page of a layout's language: 949, 932, 936, 950, 874, 1250..1258, else 1252.
[[nodiscard]] UINT CodePageOfLayout(HKL hkl);
}  // namespace platform
