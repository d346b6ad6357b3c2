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
    // A tap: a key or mouse button that goes down and up before the loop has once run dry reads as
    // held until the pump after that, so the frame that follows sees it however short the press was. Only the
    // main thread's pump and loop touch these.
    std::array<bool, 256> downSinceIdle{};
    std::array<bool, 256> releasePending{};
    std::array<bool, 256> scanDownSinceIdle{};
    std::array<bool, 256> scanReleasePending{};
    std::array<bool, 4> buttonDownSinceIdle{};
    std::array<bool, 4> buttonReleasePending{};
    bool idleSeen = false;
    bool anyDownSinceIdle = false;  // some entry of the six tables above is set
};

InputState& State() {
    static InputState* s_state = new InputState;  // never destroyed: threads may read at exit
    return *s_state;
}

void UpdateGeneric(InputState& s, BYTE generic, BYTE left, BYTE right) {
    s.keys[generic].store(s.keys[left].load() || s.keys[right].load());
}

void StoreKey(InputState& s, BYTE vk, bool down) {
    s.keys[vk].store(down);
    UpdateGeneric(s, VK_SHIFT, VK_LSHIFT, VK_RSHIFT);
    UpdateGeneric(s, VK_CONTROL, VK_LCONTROL, VK_RCONTROL);
    UpdateGeneric(s, VK_MENU, VK_LMENU, VK_RMENU);
}

void StoreButton(InputState& s, int nButton, bool down) {
    static constexpr BYTE kVk[4] = {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON, VK_XBUTTON1};
    s.buttons[static_cast<std::size_t>(nButton)].store(down);
    s.keys[kVk[nButton]].store(down);
}

// A press is noted; a release of a key pressed since the loop last ran dry waits for the pump
// after that.
bool ReleaseNow(bool down, bool& bDownSinceIdle, bool& bReleasePending) {
    if (down) {
        State().anyDownSinceIdle = true;
        bDownSinceIdle = true;
        bReleasePending = false;
        return false;
    }
    if (bDownSinceIdle) {
        bReleasePending = true;
        return false;
    }
    return true;
}

}  // namespace

void SetAsyncKey(BYTE vk, bool down) {
    InputState& s = State();
    if (ReleaseNow(down, s.downSinceIdle[vk], s.releasePending[vk]) || down) StoreKey(s, vk, down);
}

void SetScanKey(BYTE index, bool down) {
    InputState& s = State();
    if (ReleaseNow(down, s.scanDownSinceIdle[index], s.scanReleasePending[index]) || down)
        s.scanKeys[index].store(down);
}

void NoteLoopIdle() {
    State().idleSeen = true;
}

unsigned BeginInputPump() {
    InputState& s = State();
    if (!s.idleSeen) return 0;
    s.idleSeen = false;
    // Nothing went down since the loop last ran dry: the tables are clear already (the usual case,
    // and the loop asks on every message).
    if (!s.anyDownSinceIdle) return 0;
    s.anyDownSinceIdle = false;
    for (std::size_t i = 0; i < 256; ++i) {
        if (s.releasePending[i]) StoreKey(s, static_cast<BYTE>(i), false);
        if (s.scanReleasePending[i]) s.scanKeys[i].store(false);
    }
    unsigned nReleased = 0;
    for (std::size_t i = 0; i < s.buttons.size(); ++i) {
        if (!s.buttonReleasePending[i]) continue;
        StoreButton(s, static_cast<int>(i), false);
        nReleased |= 1u << i;
    }
    s.downSinceIdle = {};
    s.releasePending = {};
    s.scanDownSinceIdle = {};
    s.scanReleasePending = {};
    s.buttonDownSinceIdle = {};
    s.buttonReleasePending = {};
    return nReleased;
}

bool SetMouseButton(int nButton, bool down) {
    if (nButton < 0 || nButton >= 4) return true;
    InputState& s = State();
    const auto i = static_cast<std::size_t>(nButton);
    if (!ReleaseNow(down, s.buttonDownSinceIdle[i], s.buttonReleasePending[i]) && !down) return false;
    StoreButton(s, nButton, down);
    return true;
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
