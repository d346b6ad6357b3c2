#pragma once
// One line of a list box: its text (at most 511 bytes and the terminator) and its colour.

class CGUIListLine {
public:
    static constexpr int kTextSize = 512;

    // Copies the text (null is the empty text), cut to 511 bytes without splitting a two-byte
    // character, and the colour (components 0 to 255).
    void Set(const char* szText, int nRed, int nGreen, int nBlue);

    char m_szText[kTextSize] = {};
    int m_nRed = 255;
    int m_nGreen = 255;
    int m_nBlue = 255;
};
