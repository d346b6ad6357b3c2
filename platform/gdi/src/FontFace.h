#pragma once
// A font as GDI realises it: the FreeType face that fontconfig picks for a LOGFONTA after the
// layer's face substitution, sized by the Windows height rule, with a second face for the glyphs
// the first lacks (Hangul for charset 129), and the glyphs rendered so far.
#include <kv/gdi/Gdi.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform::gdi {

struct CGlyph {
    int left = 0;  // from the pen position to the bitmap's left column
    int top = 0;   // from the baseline up to the bitmap's top row
    int width = 0;
    int height = 0;
    int advance = 0;                // whole pixels
    std::vector<uint8_t> coverage;  // width x height, 0..255
};

class CFontFace {
public:
    // NULL when no face file can be opened (no fonts installed).
    [[nodiscard]] static std::unique_ptr<CFontFace> Open(const LOGFONTA& lf);
    ~CFontFace();
    CFontFace(const CFontFace&) = delete;
    CFontFace& operator=(const CFontFace&) = delete;

    [[nodiscard]] int Ascent() const { return m_nAscent; }
    [[nodiscard]] int Descent() const { return m_nDescent; }
    // The code page the font's text arrives in (from its charset).
    [[nodiscard]] UINT CodePage() const { return m_nCodePage; }
    // The glyph of a code point (the missing-glyph box when neither face has it).
    const CGlyph& Glyph(char32_t cp);
    // The family the first face came from (for tests and logs).
    [[nodiscard]] const std::string& Family() const { return m_family; }

    struct Impl;

private:
    CFontFace() = default;
    std::unique_ptr<Impl> m_pImpl;
    int m_nAscent = 0;
    int m_nDescent = 0;
    UINT m_nCodePage = 0;
    std::string m_family;
    std::unordered_map<char32_t, CGlyph> m_glyphs;
};

// The face name fontconfig is asked for: the layer's substitutes for the Windows names, else the
// name itself ("" gives the default face).
[[nodiscard]] std::string SubstituteFaceName(const char* szFace);
// One font an enumeration reports.
struct CEnumeratedFont {
    ENUMLOGFONTEXA elf{};
    TEXTMETRICA tm{};
};
// The installed styles of the asked face (after substitution; every family for an empty name)
// that cover its charset, in fontconfig's order.
[[nodiscard]] std::vector<CEnumeratedFont> EnumerateFonts(const LOGFONTA& asked);
// The code page of a charset.
[[nodiscard]] UINT CodePageOfCharset(BYTE charset);

}  // namespace platform::gdi
