#pragma once
// A font of the toolkit, as far as the system message lines use it. The toolkit defines it.
// Main thread only.

class CGUIFont {
public:
    // The byte index of the first character at which the accumulated glyph width exceeds nLimit
    // or which is a line feed; -1 when there is none. A byte with the high bit set starts a
    // two-byte character.
    [[nodiscard]] int GetBreakIndex(const char* szText, int nLimit) const;
};
