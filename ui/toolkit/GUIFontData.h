#pragma once
// The glyph table behind a toolkit font, as far as the markers measure with it. The toolkit
// defines it. Main thread only.

class CGUIFontData {
public:
    // The sum of the glyph widths of the zero-terminated multi-byte text, in pixels at scale 1;
    // there is no spacing between glyphs.
    [[nodiscard]] int GetTextWidth(const char* szText) const;
};
