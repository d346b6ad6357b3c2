/*
 * Feeds made-up SDL input and window events to one window, so a test can drive the program's event
 * handling without real devices. The methods fill a zeroed SDL_Event and hand it to Push, which
 * stamps the time and queues it. Held modifiers, held mouse buttons and the last pointer position
 * are kept between calls, because SDL events carry that state with them. So a modifier must go
 * down before the keys it should affect, and the pointer must move before a click that should land
 * there.
 */
#include <kv/testing/SdlEventInjector.h>

#include <kv/sdl/SdlBridge.h>
#include <kv/win32/Input.h>

#include <SDL.h>

#include <cstring>

namespace platform::testing {
namespace {

// Only the left and right variants have a bit; a plain VK_SHIFT, VK_CONTROL or VK_MENU gives 0 and
// leaves m_nMod as it is.
uint16_t ModOf(int vk) {
    switch (vk) {
        case VK_LSHIFT:
            return KMOD_LSHIFT;
        case VK_RSHIFT:
            return KMOD_RSHIFT;
        case VK_LCONTROL:
            return KMOD_LCTRL;
        case VK_RCONTROL:
            return KMOD_RCTRL;
        case VK_LMENU:
            return KMOD_LALT;
        case VK_RMENU:
            return KMOD_RALT;
        default:
            return 0;
    }
}

void Push(SDL_Event& e) {
    // SDL_PushEvent copies the event into the queue, so callers may pass a local variable.
    e.common.timestamp = SDL_GetTicks();
    SDL_PushEvent(&e);
}

}  // namespace

SdlEventInjector::SdlEventInjector(HWND hWnd) : m_hWnd(hWnd), m_nWindowId(platform::sdl::GetWindowId(hWnd)) {}

void SdlEventInjector::KeyDown(int vk, bool bRepeat) {
    m_nMod = static_cast<uint16_t>(m_nMod | ModOf(vk));  // SDL reports a modifier with its own press
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = m_nWindowId;
    e.key.state = SDL_PRESSED;
    e.key.repeat = bRepeat ? 1 : 0;
    e.key.keysym.scancode = static_cast<SDL_Scancode>(platform::sdl::ScancodeForVk(vk));
    e.key.keysym.sym = SDL_GetKeyFromScancode(e.key.keysym.scancode);
    e.key.keysym.mod = m_nMod;
    Push(e);
}

void SdlEventInjector::KeyUp(int vk) {
    // The bit goes before the event is built, so the release of a modifier already reports it as
    // up, as SDL does.
    m_nMod = static_cast<uint16_t>(m_nMod & ~ModOf(vk));
    SDL_Event e{};
    e.type = SDL_KEYUP;
    e.key.windowID = m_nWindowId;
    e.key.state = SDL_RELEASED;
    e.key.keysym.scancode = static_cast<SDL_Scancode>(platform::sdl::ScancodeForVk(vk));
    e.key.keysym.sym = SDL_GetKeyFromScancode(e.key.keysym.scancode);
    e.key.keysym.mod = m_nMod;
    Push(e);
}

// Sends a press with a scancode but no key symbol; the modifiers stay zero even while some are
// held.
void SdlEventInjector::UnknownKey() {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = m_nWindowId;
    e.key.state = SDL_PRESSED;
    e.key.keysym.scancode = SDL_SCANCODE_KP_HEXADECIMAL;
    Push(e);
}

void SdlEventInjector::Text(const char* szUtf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = m_nWindowId;
    // The last byte is never written and the event starts zeroed, so the text stays terminated;
    // longer text is cut.
    std::strncpy(e.text.text, szUtf8, sizeof e.text.text - 1);
    Push(e);
}

void SdlEventInjector::TextEditing(const char* szUtf8, int nStart, int nLength) {
    SDL_Event e{};
    e.type = SDL_TEXTEDITING;
    e.edit.windowID = m_nWindowId;
    std::strncpy(e.edit.text, szUtf8, sizeof e.edit.text - 1);
    e.edit.start = nStart;
    e.edit.length = nLength;
    Push(e);
}

void SdlEventInjector::MouseMove(int x, int y, int dx, int dy) {
    // Kept for MouseButton, whose events have no position argument of their own.
    m_nX = x;
    m_nY = y;
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = m_nWindowId;
    e.motion.state = m_nButtons;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.xrel = dx;
    e.motion.yrel = dy;
    Push(e);
}

void SdlEventInjector::MouseButton(int nButton, bool bDown, int nClicks) {
    // Maps 0, 1, 2 to left, right, middle. SDL numbers them left 1, middle 2, right 3, so the
    // index cannot be used directly.
    static constexpr Uint8 kButton[3] = {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE};
    if (nButton < 0 || nButton > 2) return;
    const Uint8 b = kButton[nButton];
    // SDL_BUTTON(b) is the bit 1 << (b - 1): nButton 1 is the right button, SDL number 3, mask 4.
    // Later motion events report this mask.
    m_nButtons = bDown ? (m_nButtons | SDL_BUTTON(b)) : (m_nButtons & ~SDL_BUTTON(b));
    SDL_Event e{};
    e.type = bDown ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = m_nWindowId;
    e.button.button = b;
    e.button.state = bDown ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = static_cast<Uint8>(nClicks);
    e.button.x = m_nX;
    e.button.y = m_nY;
    Push(e);
}

void SdlEventInjector::Wheel(int nNotches) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.windowID = m_nWindowId;
    e.wheel.y = nNotches;
    // Both the whole and the fractional count are filled, so a reader of either field sees the
    // same turn.
    e.wheel.preciseY = static_cast<float>(nNotches);
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    Push(e);
}

void SdlEventInjector::Focus(bool bGained) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = m_nWindowId;
    e.window.event = bGained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
    Push(e);
}

void SdlEventInjector::Close() {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = m_nWindowId;
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    Push(e);
}

void SdlEventInjector::Expose() {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = m_nWindowId;
    e.window.event = SDL_WINDOWEVENT_EXPOSED;
    Push(e);
}

}  // namespace platform::testing
