#pragma once
// Feeds one window the SDL events a desktop would send, so tests can check the messages that
// PeekMessageA makes of them. Main thread only (SDL runs there); keys are named by virtual key,
// with the side-specific codes for Shift, Ctrl and Alt (VK_LSHIFT ...), which also set the
// modifier state of the following events.
#include <kv/base/Win32Types.h>

namespace platform::testing {

class SdlEventInjector {
public:
    explicit SdlEventInjector(HWND hWnd);

    void KeyDown(int vk, bool bRepeat = false);
    void KeyUp(int vk);
    // A key SDL knows but the layer's table does not (no message may come of it).
    void UnknownKey();
    // Committed text, as the desktop's input method delivers it (UTF-8, possibly malformed).
    void Text(const char* szUtf8);
    // The input method's composition in progress (SDL_TEXTEDITING): its text and the selection.
    void TextEditing(const char* szUtf8, int nStart = 0, int nLength = 0);
    void MouseMove(int x, int y, int dx, int dy);
    // nButton 0 left, 1 right, 2 middle; nClicks 2 for the second press of a double click.
    void MouseButton(int nButton, bool bDown, int nClicks = 1);
    // Positive notches turn away from the user.
    void Wheel(int nNotches);
    void Focus(bool bGained);
    void Close();
    void Expose();

private:
    HWND m_hWnd;
    uint32_t m_nWindowId;
    uint16_t m_nMod = 0;
    int m_nX = 0;
    int m_nY = 0;
    uint32_t m_nButtons = 0;
};

}  // namespace platform::testing
