#include "game/client/tests/FrameText.h"

#include "ui/font/FontFile.h"

#include <kv/fs/Path.h>
#include <kv/testing/FileBytes.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <span>

namespace client_test {

namespace {

// The alpha the text cache gives the four coverage levels, as fractions.
constexpr std::array<float, 4> kLevel = {0.0f, 0x40 / 255.0f, 0xC4 / 255.0f, 1.0f};
constexpr float kInkLevel = 0.9f;        // a pixel the text covers whole
constexpr float kClearLevel = 0.01f;     // a pixel the text leaves alone
constexpr int kPad = 3;                  // the border around the text that is looked at too
constexpr int kMinInk = 8;               // fewer full pixels than this say nothing
constexpr int kSamples = 8;              // pixels of each kind the quick look compares
constexpr size_t kMeanSamples = 64;      // pixels of each kind the colours are read from
constexpr int kInkTolerance = 90;        // sum of channel differences within one colour
constexpr int kClearDistance = 90;       // what stands apart from the text's colour
constexpr int kMinContrast = 120;        // text and ground this far apart can be read
constexpr float kMaxGlyphError = 0.11f;  // mean difference from the expected coverage per character

struct COffset {
    int dx, dy;
};

// One way the text may stand in the frame: the coverage expected over its box and a border, its
// full and clear pixels relative to its top-left, and which character each column belongs to.
struct CVariant {
    float fScale = 1.0f;
    int nWidth = 0, nHeight = 0;  // the text's box
    int nBoxW = 0, nBoxH = 0;     // with the border
    std::vector<float> level;     // nBoxW x nBoxH
    std::vector<int> column;      // the character of each box column, -1 in the border
    int nGlyphs = 0;
    std::vector<COffset> ink;
    std::vector<COffset> clear;
    COffset above{0, 0};  // the clear pixel nearest above the first full one
};

WORD NextCode(const unsigned char*& p) {
    WORD code = *p++;
    if (code >= 0x80 && *p) code = static_cast<WORD>((code << 8) | *p++);
    return code;
}

int Distance(std::uint32_t a, std::uint32_t b) {
    return std::abs(static_cast<int>((a >> 16) & 0xFF) - static_cast<int>((b >> 16) & 0xFF)) +
           std::abs(static_cast<int>((a >> 8) & 0xFF) - static_cast<int>((b >> 8) & 0xFF)) +
           std::abs(static_cast<int>(a & 0xFF) - static_cast<int>(b & 0xFF));
}

// The coverage drawn at scale s with the text's corner fOffX, fOffY into the first pixel.
CVariant MakeVariant(const std::vector<std::uint8_t>& cov, int w, int h, const std::vector<int>& glyphStarts,
                     float s, float fOffX, float fOffY) {
    CVariant v;
    v.fScale = s;
    v.nWidth = static_cast<int>(std::ceil(static_cast<float>(w) * s + fOffX));
    v.nHeight = static_cast<int>(std::ceil(static_cast<float>(h) * s + fOffY));
    v.nBoxW = v.nWidth + 2 * kPad;
    v.nBoxH = v.nHeight + 2 * kPad;
    v.nGlyphs = static_cast<int>(glyphStarts.size());
    const int W = v.nBoxW, H = v.nBoxH;
    v.level.assign(static_cast<size_t>(W) * static_cast<size_t>(H), 0.0f);
    v.column.assign(static_cast<size_t>(W), -1);
    auto texel = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= w || y >= h) return 0.0f;
        return kLevel[cov[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] & 3];
    };
    for (int i = kPad; i < W - kPad; ++i) {
        const int u = static_cast<int>(std::floor((static_cast<float>(i - kPad) + 0.5f - fOffX) / s));
        const auto it = std::upper_bound(glyphStarts.begin(), glyphStarts.end(), u);
        v.column[static_cast<size_t>(i)] = std::max(0, static_cast<int>(it - glyphStarts.begin()) - 1);
    }
    for (int j = 0; j < H; ++j) {
        for (int i = 0; i < W; ++i) {
            const float u = (static_cast<float>(i - kPad) + 0.5f - fOffX) / s - 0.5f;
            const float t = (static_cast<float>(j - kPad) + 0.5f - fOffY) / s - 0.5f;
            const int x0 = static_cast<int>(std::floor(u)), y0 = static_cast<int>(std::floor(t));
            const float fx = u - static_cast<float>(x0), fy = t - static_cast<float>(y0);
            const float top = texel(x0, y0) * (1 - fx) + texel(x0 + 1, y0) * fx;
            const float bottom = texel(x0, y0 + 1) * (1 - fx) + texel(x0 + 1, y0 + 1) * fx;
            v.level[static_cast<size_t>(j) * static_cast<size_t>(W) + static_cast<size_t>(i)] =
                top * (1 - fy) + bottom * fy;
        }
    }
    auto at = [&](int i, int j) {
        if (i < 0 || j < 0 || i >= W || j >= H) return 0.0f;
        return v.level[static_cast<size_t>(j) * static_cast<size_t>(W) + static_cast<size_t>(i)];
    };
    // A shadow copy sits one pixel down and right; filtering spreads it one more when scaled.
    const int nRadius = s > 1.0f ? 2 : 1;
    for (int j = 0; j < H; ++j) {
        for (int i = 0; i < W; ++i) {
            if (at(i, j) >= kInkLevel) {
                v.ink.push_back({i - kPad, j - kPad});
                continue;
            }
            bool bClear = true;
            for (int dj = -nRadius; dj <= nRadius && bClear; ++dj)
                for (int di = -nRadius; di <= nRadius && bClear; ++di)
                    if (at(i + di, j + dj) > kClearLevel) bClear = false;
            if (bClear) v.clear.push_back({i - kPad, j - kPad});
        }
    }
    if (!v.ink.empty()) {
        v.above = {v.ink[0].dx, -kPad};
        for (const COffset& o : v.clear)
            if (o.dx == v.ink[0].dx && o.dy < v.ink[0].dy) v.above = o;
    }
    return v;
}

struct CRgb {
    float r = 0, g = 0, b = 0;
};

CRgb Rgb(std::uint32_t px) {
    return {static_cast<float>((px >> 16) & 0xFF), static_cast<float>((px >> 8) & 0xFF),
            static_cast<float>(px & 0xFF)};
}

// Whether the variant's text stands at (x, y): a quick look at a few full and clear pixels, then
// every pixel of the box read as a share of the way from the ground's colour to the text's, and
// each character's pixels close to the coverage expected.
bool StandsAt(const std::vector<std::uint32_t>& frame, int nWidth, int nHeight, const CVariant& v, int x,
              int y, std::uint32_t& dwColor) {
    auto pixel = [&](int px, int py) {
        return frame[static_cast<size_t>(py) * static_cast<size_t>(nWidth) + static_cast<size_t>(px)];
    };
    auto inside = [&](int px, int py) { return px >= 0 && py >= 0 && px < nWidth && py < nHeight; };
    const std::uint32_t ref = pixel(x + v.ink[0].dx, y + v.ink[0].dy);
    const size_t nInk = v.ink.size(), nClear = v.clear.size();
    if (nClear == 0) return false;
    // Most places are plain ground: the text's first pixel looks like the ground around it.
    int nLike = 0;
    for (int k = 0; k < kSamples; ++k) {
        const COffset& o = v.clear[nClear * static_cast<size_t>(k) / kSamples];
        if (inside(x + o.dx, y + o.dy) && Distance(pixel(x + o.dx, y + o.dy), ref) < kClearDistance &&
            ++nLike > 1)
            return false;
    }
    for (int k = 1; k <= kSamples; ++k) {
        const COffset& o = v.ink[nInk * static_cast<size_t>(k) / (kSamples + 1)];
        if (Distance(pixel(x + o.dx, y + o.dy), ref) > kInkTolerance) return false;
    }

    // The two colours from an even spread of at most kMeanSamples pixels each.
    CRgb ink, ground;
    const size_t nInkStep = std::max<size_t>(1, nInk / kMeanSamples);
    int nInkSeen = 0;
    for (size_t k = 0; k < nInk; k += nInkStep) {
        const CRgb c = Rgb(pixel(x + v.ink[k].dx, y + v.ink[k].dy));
        ink.r += c.r, ink.g += c.g, ink.b += c.b;
        ++nInkSeen;
    }
    ink.r /= static_cast<float>(nInkSeen), ink.g /= static_cast<float>(nInkSeen),
        ink.b /= static_cast<float>(nInkSeen);
    int nSeen = 0;
    const size_t nClearStep = std::max<size_t>(1, nClear / kMeanSamples);
    for (size_t k = 0; k < nClear; k += nClearStep) {
        const COffset& o = v.clear[k];
        if (!inside(x + o.dx, y + o.dy)) continue;
        const CRgb c = Rgb(pixel(x + o.dx, y + o.dy));
        ground.r += c.r, ground.g += c.g, ground.b += c.b;
        ++nSeen;
    }
    if (nSeen == 0) return false;
    ground.r /= static_cast<float>(nSeen), ground.g /= static_cast<float>(nSeen),
        ground.b /= static_cast<float>(nSeen);
    const CRgb axis = {ink.r - ground.r, ink.g - ground.g, ink.b - ground.b};
    const float fAxis2 = axis.r * axis.r + axis.g * axis.g + axis.b * axis.b;
    if (std::fabs(axis.r) + std::fabs(axis.g) + std::fabs(axis.b) < static_cast<float>(kMinContrast))
        return false;

    // Column by column, so that a character that is not there ends the look as soon as it is read.
    int nGlyph = -1;
    float fError = 0.0f;
    int nCount = 0;
    for (int i = kPad; i <= v.nBoxW - kPad; ++i) {
        const int g = i < v.nBoxW - kPad ? v.column[static_cast<size_t>(i)] : -1;
        if (g != nGlyph) {
            if (nCount > 0 && fError > kMaxGlyphError * static_cast<float>(nCount)) return false;
            nGlyph = g;
            fError = 0.0f;
            nCount = 0;
        }
        if (g < 0) break;
        const int px = x + i - kPad;
        for (int j = 0; j < v.nBoxH; ++j) {
            const int py = y + j - kPad;
            if (py < 0 || py >= nHeight) continue;
            const CRgb c = Rgb(pixel(px, py));
            const float t =
                ((c.r - ground.r) * axis.r + (c.g - ground.g) * axis.g + (c.b - ground.b) * axis.b) / fAxis2;
            fError += std::fabs(
                std::clamp(t, 0.0f, 1.0f) -
                v.level[static_cast<size_t>(j) * static_cast<size_t>(v.nBoxW) + static_cast<size_t>(i)]);
            ++nCount;
        }
    }
    dwColor = (static_cast<std::uint32_t>(ink.r) << 16) | (static_cast<std::uint32_t>(ink.g) << 8) |
              static_cast<std::uint32_t>(ink.b);
    return true;
}

}  // namespace

CFrameTextReader::CFrameTextReader(const std::string& strDataFolder) {
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(strDataFolder, ec))
        if (entry.path().extension() == ".fnt") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const auto& path : files) {
        std::string file;
        if (!platform::testing::ReadBytes(platform::fs::NativeToWindows(path.string()), file)) continue;
        const std::vector<BYTE> bytes(file.begin(), file.end());
        CFontFileTables tables;
        const char* szReason = nullptr;
        if (!ReadFontFile(bytes, tables, szReason)) continue;
        CFont font;
        font.strName = path.filename().string();
        font.nMaxHeight = tables.maxHeight;
        font.codes = tables.codes;
        for (const GlyphRecord& g : tables.glyphs) {
            font.offsets.push_back(g.offset);
            font.widths.push_back(g.width);
            font.heights.push_back(g.height);
        }
        font.coverage = std::move(tables.coverage);
        m_fonts.push_back(std::move(font));
    }
}

bool CFrameTextReader::Render(int nFont, const char* szText, std::vector<std::uint8_t>& coverage, int& nWidth,
                              int& nHeight, std::vector<int>* pGlyphStarts) const {
    if (nFont < 0 || nFont >= Fonts() || szText == nullptr) return false;
    const CFont& f = m_fonts[static_cast<size_t>(nFont)];
    std::vector<size_t> glyphs;
    nWidth = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(szText); *p != 0;) {
        const WORD code = NextCode(p);
        const auto it = std::lower_bound(f.codes.begin(), f.codes.end(), code);
        if (it == f.codes.end() || *it != code) return false;
        const auto i = static_cast<size_t>(it - f.codes.begin());
        glyphs.push_back(i);
        nWidth += f.widths[i];
    }
    nHeight = f.nMaxHeight;
    if (nWidth <= 0 || nHeight <= 0) return false;
    coverage.assign(static_cast<size_t>(nWidth) * static_cast<size_t>(nHeight), 0);
    int x = 0;
    if (pGlyphStarts != nullptr) pGlyphStarts->clear();
    for (const size_t i : glyphs) {
        if (pGlyphStarts != nullptr) pGlyphStarts->push_back(x);
        const int w = f.widths[i], h = std::min<int>(f.heights[i], nHeight);
        for (int row = 0; row < h; ++row)
            for (int col = 0; col < w; ++col)
                coverage[static_cast<size_t>(row) * static_cast<size_t>(nWidth) +
                         static_cast<size_t>(x + col)] =
                    f.coverage[static_cast<size_t>(f.offsets[i]) + static_cast<size_t>(row) * w +
                               static_cast<size_t>(col)];
        x += w;
    }
    return true;
}

CFrameTextMatch CFrameTextReader::Find(const std::vector<std::uint32_t>& frame, UINT nWidth, UINT nHeight,
                                       const char* szText, const RECT* pArea) const {
    return FindAtScale(frame, nWidth, nHeight, szText, pArea, 0.0f);
}

CFrameTextMatch CFrameTextReader::FindAtScale(const std::vector<std::uint32_t>& frame, UINT nWidth,
                                              UINT nHeight, const char* szText, const RECT* pArea,
                                              float fScale) const {
    CFrameTextMatch match;
    const int W = static_cast<int>(nWidth), H = static_cast<int>(nHeight);
    if (frame.size() < static_cast<size_t>(W) * static_cast<size_t>(H) || W <= 0 || H <= 0) return match;
    RECT area = {0, 0, W, H};
    if (pArea != nullptr) {
        area.left = std::max<LONG>(0, pArea->left);
        area.top = std::max<LONG>(0, pArea->top);
        area.right = std::min<LONG>(W, pArea->right);
        area.bottom = std::min<LONG>(H, pArea->bottom);
    }
    struct CPlacing {
        float s, ox, oy;
    };
    constexpr std::array<CPlacing, 5> kPlacings = {{{1.0f, 0.0f, 0.0f},
                                                    {1.28f, 0.0f, 0.0f},
                                                    {1.28f, 0.5f, 0.0f},
                                                    {1.28f, 0.0f, 0.5f},
                                                    {1.28f, 0.5f, 0.5f}}};
    const std::array<CPlacing, 4> scaled = {
        {{fScale, 0.0f, 0.0f}, {fScale, 0.5f, 0.0f}, {fScale, 0.0f, 0.5f}, {fScale, 0.5f, 0.5f}}};
    const std::span<const CPlacing> placings =
        fScale > 0.0f ? std::span<const CPlacing>(scaled) : std::span<const CPlacing>(kPlacings);
    for (int nFont = 0; nFont < Fonts(); ++nFont) {
        std::vector<std::uint8_t> cov;
        std::vector<int> glyphStarts;
        int w = 0, h = 0;
        if (!Render(nFont, szText, cov, w, h, &glyphStarts)) continue;
        for (const CPlacing& placing : placings) {
            const CVariant v = MakeVariant(cov, w, h, glyphStarts, placing.s, placing.ox, placing.oy);
            if (static_cast<int>(v.ink.size()) < kMinInk) continue;
            for (int y = area.top; y + v.nHeight <= area.bottom; ++y) {
                for (int x = area.left; x + v.nWidth <= area.right; ++x) {
                    // Plain ground everywhere but where strokes begin: the first full pixel stands
                    // apart from the clear one above it.
                    const int ay = y + v.above.dy;
                    if (ay >= 0 &&
                        Distance(frame[static_cast<size_t>(y + v.ink[0].dy) * static_cast<size_t>(W) +
                                       static_cast<size_t>(x + v.ink[0].dx)],
                                 frame[static_cast<size_t>(ay) * static_cast<size_t>(W) +
                                       static_cast<size_t>(x + v.above.dx)]) < kClearDistance)
                        continue;
                    std::uint32_t color = 0;
                    if (!StandsAt(frame, W, H, v, x, y, color)) continue;
                    match.bFound = true;
                    match.x = x;
                    match.y = y;
                    match.nWidth = v.nWidth;
                    match.nHeight = v.nHeight;
                    match.fScale = v.fScale;
                    match.dwColor = color;
                    return match;
                }
            }
        }
    }
    return match;
}

}  // namespace client_test
