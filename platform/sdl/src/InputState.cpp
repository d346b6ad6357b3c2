#include "InputState.h"

#include <kv/sdl/SdlBridge.h>
#include <kv/win32/Input.h>

#include <array>
#include <atomic>

namespace platform::wm {
namespace {

// The input state of the process, like the hardware state Windows keeps; atomics because the
// loading thread and DirectInput readers may look while the main thread writes.
struct InputState {
    std::array<std::atomic<bool>, 256> keys{};
    std::array<std::atomic<bool>, 256> scanKeys{};
    std::array<std::atomic<bool>, 4> buttons{};
    std::atomic<int64_t> totalX{0}, totalY{0}, totalWheel{0};
    std::atomic<bool> focused{false};
    std::atomic<uint32_t> focusLosses{0};
    std::atomic<int32_t> cursorX{0}, cursorY{0};
};

InputState& State() {
    static InputState* s_state = new InputState;  // never destroyed: threads may read at exit
    return *s_state;
}

void UpdateGeneric(InputState& s, BYTE generic, BYTE left, BYTE right) {
    s.keys[generic].store(s.keys[left].load() || s.keys[right].load());
}

}  // namespace

void SetAsyncKey(BYTE vk, bool down) {
    InputState& s = State();
    s.keys[vk].store(down);
    UpdateGeneric(s, VK_SHIFT, VK_LSHIFT, VK_RSHIFT);
    UpdateGeneric(s, VK_CONTROL, VK_LCONTROL, VK_RCONTROL);
    UpdateGeneric(s, VK_MENU, VK_LMENU, VK_RMENU);
}

void SetScanKey(BYTE index, bool down) {
    State().scanKeys[index].store(down);
}

void SetMouseButton(int nButton, bool down) {
    static constexpr BYTE kVk[4] = {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON, VK_XBUTTON1};
    if (nButton < 0 || nButton >= 4) return;
    InputState& s = State();
    s.buttons[static_cast<std::size_t>(nButton)].store(down);
    s.keys[kVk[nButton]].store(down);
}

void AddMouseMotion(int dx, int dy) {
    State().totalX.fetch_add(dx);
    State().totalY.fetch_add(dy);
}

void AddMouseWheel(int delta) {
    State().totalWheel.fetch_add(delta);
}

void SetInputFocus(bool focused) {
    InputState& s = State();
    if (s.focused.exchange(focused) && !focused) s.focusLosses.fetch_add(1);
}

void SetCursorScreenPos(int x, int y) {
    State().cursorX.store(x);
    State().cursorY.store(y);
}

POINT GetCursorScreenPos() {
    return POINT{State().cursorX.load(), State().cursorY.load()};
}

}  // namespace platform::wm

SHORT GetAsyncKeyState(int vKey) {
    if (vKey < 0 || vKey > 255) return 0;
    return platform::wm::State().keys[static_cast<std::size_t>(vKey)].load() ? static_cast<SHORT>(0x8000) : 0;
}

platform::input::MouseTotals platform::input::ReadMouseTotals() {
    auto& s = platform::wm::State();
    return MouseTotals{s.totalX.load(), s.totalY.load(), s.totalWheel.load()};
}

bool platform::input::IsMouseButtonDown(int nButton) {
    if (nButton < 0 || nButton >= 4) return false;
    return platform::wm::State().buttons[static_cast<std::size_t>(nButton)].load();
}

bool platform::input::HasFocus() {
    return platform::wm::State().focused.load();
}

uint32_t platform::input::GetFocusLossCount() {
    return platform::wm::State().focusLosses.load();
}

bool platform::input::IsScanKeyDown(int nIndex) {
    if (nIndex < 0 || nIndex > 255) return false;
    return platform::wm::State().scanKeys[static_cast<std::size_t>(nIndex)].load();
}
