#pragma once
// The heads-up display, as far as the window procedure uses it. The in-game screens define it;
// until they land the client links the absent definition (game/absent). Main thread only.

class CHudWnd {
public:
    // The one HUD window, or null while it does not exist.
    static CHudWnd* GetInstance();
    // Scrolls the message list by one line and adds the text in the colour.
    void AddMessageLine(const char* szText, int nRed, int nGreen, int nBlue, int nFlag);
};
