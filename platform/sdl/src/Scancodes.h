#pragma once
// SDL scancodes ⇄ virtual keys ⇄ PC set-1 scan codes.
#include <kv/base/Win32Types.h>

namespace platform::wm {
struct KeyCode {
    BYTE vk;        // the side-specific key for Shift, Ctrl and Alt (VK_LSHIFT ...)
    BYTE scan;      // set-1 make code (left Shift 42)
    bool extended;  // the E0-prefixed keys: right Ctrl/Alt, arrows, navigation block, keypad Enter and /
};
// False for scancodes outside the table; such keys produce no message.
[[nodiscard]] bool LookupScancode(int sdlScancode, KeyCode& out);
// The generic key Windows reports in wParam: VK_SHIFT for VK_LSHIFT and VK_RSHIFT, and so on.
[[nodiscard]] BYTE GenericVk(BYTE vk);
}  // namespace platform::wm
