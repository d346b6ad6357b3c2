#pragma once
// Reads text off a frame the way a player does: a text is on screen when its glyphs, as the
// installation's interface fonts draw them, stand in one colour against what is around them. The
// reader knows the fonts' glyph files (Data/*.fnt), not the client: a play case judges the frame
// without asking the client what it drew. Texts are code-page bytes as the client draws them
// (a byte of 0x80 or above leads a two-byte code). Glyphs sit side by side, tops on one line; the
// in-game panels draw at the screen's height over 600 (1.28 at 1024 x 768), so both scales are
// tried.
#include <kv/base/Win32Types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace client_test {

struct CFrameTextMatch {
    bool bFound = false;
    int x = 0;  // the text's top-left pixel
    int y = 0;
    int nWidth = 0;
    int nHeight = 0;
    float fScale = 1.0f;
    std::uint32_t dwColor = 0;  // the text's colour as read, 0xRRGGBB
};

class CFrameTextReader {
public:
    // Reads every ".fnt" in the folder (the installation's Data folder, a native path). A file
    // that cannot be read is left out; Fonts() says how many were read.
    explicit CFrameTextReader(const std::string& strDataFolder);

    [[nodiscard]] int Fonts() const { return static_cast<int>(m_fonts.size()); }

    // The first place, scanning rows from the top, where szText stands in the frame (0xAARRGGBB
    // rows) in one of the fonts at one of the scales, within pArea (the whole frame when null).
    // Not found when the text has fewer than eight full-coverage pixels in every font (a dot, a
    // space) or a character no font holds.
    [[nodiscard]] CFrameTextMatch Find(const std::vector<std::uint32_t>& frame, UINT nWidth, UINT nHeight,
                                       const char* szText, const RECT* pArea = nullptr) const;
    // The same at one scale of the text only (a text drawn smaller, as the battle display's lists
    // are), at the four half-pixel placings.
    [[nodiscard]] CFrameTextMatch FindAtScale(const std::vector<std::uint32_t>& frame, UINT nWidth,
                                              UINT nHeight, const char* szText, const RECT* pArea,
                                              float fScale) const;
    [[nodiscard]] bool Shows(const std::vector<std::uint32_t>& frame, UINT nWidth, UINT nHeight,
                             const char* szText, const RECT* pArea = nullptr) const {
        return Find(frame, nWidth, nHeight, szText, pArea).bFound;
    }

    // One font's text as a coverage image (0 to 3 per pixel, rows of nWidth), for a case that
    // paints a known text, and where each character starts; false when a character is missing
    // from the font.
    [[nodiscard]] bool Render(int nFont, const char* szText, std::vector<std::uint8_t>& coverage, int& nWidth,
                              int& nHeight, std::vector<int>* pGlyphStarts = nullptr) const;

private:
    struct CFont {
        std::string strName;
        int nMaxHeight = 0;
        std::vector<WORD> codes;
        std::vector<std::int32_t> offsets;
        std::vector<std::uint8_t> widths;
        std::vector<std::uint8_t> heights;
        std::vector<BYTE> coverage;
    };
    std::vector<CFont> m_fonts;
};

}  // namespace client_test
