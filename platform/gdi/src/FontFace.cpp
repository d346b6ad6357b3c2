// Fonts on fontconfig and FreeType.
#include "FontFace.h"

#include <kv/text/CodePage.h>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <strings.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace platform::gdi {

// A face sized for one font (named outside the anonymous namespace: CFontFace::Impl holds it).
struct SizedFace {
    // Null until OpenSized succeeds. Whoever holds the struct must pass the face to CloseFace,
    // since SizedFace has no destructor and copying it copies just the pointer.
    FT_Face face = nullptr;
    bool emboldened = false;  // the weight asked for bold and the face is not
    int ascent = 0;
    int descent = 0;
};

namespace {

// Serves both as the fallback family for the Hangul charset and as the name Open compares with, to
// avoid opening the same family twice.
constexpr const char* kHangulFamily = "NanumGothic";
constexpr LONG kDefaultCharHeight = 12;  // lfHeight 0

// FreeType's library is shared by every thread; opening and closing faces (and fontconfig's
// matching) happen under this lock, as FreeType asks. Each face is then used by one thread.
struct FontLibrary {
    std::mutex lock;
    FT_Library ft = nullptr;
    bool ok = false;
};

// Starts both libraries on the first call, whichever thread makes it. A failed start is not
// retried: ok stays false, and from then on OpenSized fails and EnumerateFonts returns an empty
// list.
FontLibrary& Library() {
    static FontLibrary s_lib;
    static std::once_flag s_once;
    std::call_once(s_once, [] {
        s_lib.ok = FT_Init_FreeType(&s_lib.ft) == 0 && FcInit() == FcTrue;
        if (!s_lib.ok) std::fprintf(stderr, "gdi: FreeType or fontconfig did not start\n");
    });
    return s_lib;
}

struct FaceFile {
    std::string path;
    int index = 0;
    std::string family;
    bool bold = false;
};

// Lock held.
bool MatchFaceLocked(const std::string& family, bool bold, FaceFile& out) {
    FcPattern* pat = FcPatternCreate();
    if (!pat) return false;
    if (!family.empty()) FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pat, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
    // fontconfig requires both substitution steps before a match: the first applies the configured
    // aliases and rules, the second fills in what the pattern leaves open. The match is the
    // closest font, so a family that is not installed still yields some face.
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pat, &result);
    FcPatternDestroy(pat);
    if (!match) return false;
    FcChar8* file = nullptr;
    FcChar8* fam = nullptr;
    int index = 0, weight = FC_WEIGHT_REGULAR;
    const bool found = FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file;
    if (found) {
        // The strings belong to the match pattern, so they are copied before it is destroyed. The
        // index selects a face within a collection file.
        out.path = reinterpret_cast<const char*>(file);
        if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch) out.index = index;
        if (FcPatternGetString(match, FC_FAMILY, 0, &fam) == FcResultMatch && fam)
            out.family = reinterpret_cast<const char*>(fam);
        if (FcPatternGetInteger(match, FC_WEIGHT, 0, &weight) == FcResultMatch)
            out.bold = weight >= FC_WEIGHT_DEMIBOLD;
    }
    FcPatternDestroy(match);
    return found;
}

// Sizes a face by the Windows rule: a positive height is the cell (ascent + descent), a negative
// one the em. Lock not needed: the face is not shared yet.
void SizeFace(SizedFace& s, LONG height) {
    FT_Face f = s.face;
    const double upem = f->units_per_EM ? f->units_per_EM : 2048;
    // The OS/2 table's Windows ascent and descent are preferred, as GDI measures the cell by them.
    // Fonts without them use FreeType's ascender and descender; the latter is negative below the
    // baseline, hence the sign change.
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(f, FT_SFNT_OS2));
    double asc = os2 && os2->usWinAscent ? os2->usWinAscent : f->ascender;
    double desc = os2 && (os2->usWinAscent || os2->usWinDescent) ? os2->usWinDescent : -f->descender;
    // Guards the division below against a font whose metrics add up to nothing.
    if (asc + desc <= 0) {
        asc = upem * 0.8;
        desc = upem * 0.2;
    }
    if (height == 0) height = -kDefaultCharHeight;
    // Turns the height into pixels per em. With 2048 units per em, ascent 1900 and descent 500,
    // height 16 gives 16 * 2048 / 2400 = 13.65, while height -16 gives exactly 16.
    const double ppem = height > 0 ? height * upem / (asc + desc) : -static_cast<double>(height);
    // Sizes are in 1/64 point, and at 72 dpi a point is a pixel, so ppem * 64 sets the em in
    // pixels and keeps the fraction.
    FT_Set_Char_Size(f, 0, static_cast<FT_F26Dot6>(std::lround(ppem * 64.0)), 72, 72);
    s.ascent = static_cast<int>(std::lround(asc * ppem / upem));
    // For a cell height the descent is the remainder, so that rounding cannot make the two miss
    // the height asked for: in the example above the ascent rounds from 12.67 to 13 and the
    // descent becomes 3.
    s.descent = height > 0 ? std::max(0, static_cast<int>(height) - s.ascent)
                           : static_cast<int>(std::lround(desc * ppem / upem));
}

bool OpenSized(const std::string& family, const LOGFONTA& lf, SizedFace& out) {
    FontLibrary& lib = Library();
    if (!lib.ok) return false;
    const bool wantBold = lf.lfWeight >= FW_SEMIBOLD;
    // Held until return, covering both the match and the opening of the file. CloseFace takes the
    // same non-recursive mutex, so it must not be called from here.
    std::lock_guard<std::mutex> lock(lib.lock);
    FaceFile file;
    if (!MatchFaceLocked(family, wantBold, file)) return false;
    if (FT_New_Face(lib.ft, file.path.c_str(), file.index, &out.face) != 0) return false;
    // Bold is synthesised only when neither fontconfig's weight nor the face's own style flag says
    // it is bold already; otherwise strokes would be thickened twice.
    out.emboldened = wantBold && !file.bold && !(out.face->style_flags & FT_STYLE_FLAG_BOLD);
    SizeFace(out, lf.lfHeight);
    return true;
}

// Accepts null, so that Impl can close a second face that was never opened. Must be called without
// the library lock held.
void CloseFace(FT_Face face) {
    if (!face) return;
    FontLibrary& lib = Library();
    std::lock_guard<std::mutex> lock(lib.lock);
    FT_Done_Face(face);
}

// Loads, optionally emboldens and renders one glyph, then copies it into g as one coverage byte
// per pixel. The copy is needed because the slot belongs to the face and the next load overwrites
// it. On false, g must not be used.
bool RenderGlyph(const SizedFace& s, FT_UInt index, bool mono, CGlyph& g) {
    const FT_Int32 load = FT_LOAD_DEFAULT | (mono ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_NORMAL);
    if (FT_Load_Glyph(s.face, index, load) != 0) return false;
    FT_GlyphSlot slot = s.face->glyph;
    // Emboldening has to come between loading and rendering, while the slot still holds the
    // outline. It also happens before the metrics are read, so they include the added thickness.
    if (s.emboldened) FT_GlyphSlot_Embolden(slot);
    if (FT_Render_Glyph(slot, mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) != 0) return false;
    const FT_Bitmap& bm = slot->bitmap;
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.width = static_cast<int>(bm.width);
    g.height = static_cast<int>(bm.rows);
    // The advance is in 1/64 pixel; adding 32 rounds to the nearest whole pixel, so 480 (7.5
    // pixels) becomes 8.
    g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    g.coverage.assign(static_cast<std::size_t>(g.width) * static_cast<std::size_t>(g.height), 0);
    const int pitch = bm.pitch < 0 ? -bm.pitch : bm.pitch;
    for (int y = 0; y < g.height; ++y) {
        const unsigned char* row = bm.buffer + static_cast<std::size_t>(y) * static_cast<std::size_t>(pitch);
        for (int x = 0; x < g.width; ++x) {
            // Mono bitmaps pack eight pixels to a byte, highest bit first: x = 10 tests bit 0x20
            // of byte 1. Set bits become 255, so both modes give the same 0 to 255 scale. Other
            // pixel modes leave the coverage at 0.
            uint8_t c = 0;
            if (bm.pixel_mode == FT_PIXEL_MODE_MONO)
                c = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
            else if (bm.pixel_mode == FT_PIXEL_MODE_GRAY)
                c = row[x];
            g.coverage[static_cast<std::size_t>(y) * static_cast<std::size_t>(g.width) +
                       static_cast<std::size_t>(x)] = c;
        }
    }
    return true;
}

struct FaceSubstitute {
    const char* from;
    const char* to;
};
// Compared as whole names without regard to case, so Dotum and DotumChe need separate entries and
// their order does not matter.
constexpr FaceSubstitute kSubstitutes[] = {
    {"Tohoma", "DejaVu Sans"},
    {"Tahoma", "DejaVu Sans"},
    {"MS Sans Serif", "DejaVu Sans"},
    {"Dodum", "NanumGothic"},
    {"DotumChe", "NanumGothic"},
    {"Dotum", "NanumGothic"},
    {"HYHeadLineM", "NanumGothic ExtraBold"},
    {"MS PGothic", "Noto Sans CJK JP"},
};

}  // namespace

struct CFontFace::Impl {
    SizedFace primary;
    SizedFace hangul;  // charset 129 when the first face is not already the Hangul one
    // Set for NONANTIALIASED_QUALITY; passed to both faces so that fallback glyphs match the rest
    // of the text.
    bool mono = false;
    CGlyph missing;
    // Faces are released here and not by SizedFace, so this also cleans up when Open gives up
    // halfway.
    ~Impl() {
        CloseFace(primary.face);
        CloseFace(hangul.face);
    }
};

std::string SubstituteFaceName(const char* szFace) {
    if (!szFace || !*szFace) return "DejaVu Sans";
    for (const FaceSubstitute& s : kSubstitutes)
        if (strcasecmp(s.from, szFace) == 0) return s.to;
    return szFace;
}

// The charset decides how the text's bytes are decoded, not which glyphs exist. DEFAULT_CHARSET
// and the charsets not listed use the system's ANSI code page.
UINT CodePageOfCharset(BYTE charset) {
    switch (charset) {
        case ANSI_CHARSET:
            return 1252;
        case SHIFTJIS_CHARSET:
            return 932;
        case HANGUL_CHARSET:
            return 949;
        case GB2312_CHARSET:
            return 936;
        case CHINESEBIG5_CHARSET:
            return 950;
        default:
            return GetACP();
    }
}

std::unique_ptr<CFontFace> CFontFace::Open(const LOGFONTA& lf) {
    // One byte longer than the field and zeroed, so the copy is terminated even if all LF_FACESIZE
    // bytes are used.
    char face[LF_FACESIZE + 1] = {};
    std::memcpy(face, lf.lfFaceName, LF_FACESIZE);  // the name need not be terminated
    const std::string family = SubstituteFaceName(face);
    auto impl = std::make_unique<Impl>();
    if (!OpenSized(family, lf, impl->primary)) return nullptr;
    impl->mono = lf.lfQuality == NONANTIALIASED_QUALITY;
    std::unique_ptr<CFontFace> font(new CFontFace());
    // The name comes from the opened face, not from the request, because fontconfig may have
    // picked another family.
    font->m_family = impl->primary.face->family_name ? impl->primary.face->family_name : "";
    // A Hangul font gets a second face unless the first already is that family. Failing to open it
    // is not an error: the entry is reset to a null face, which Glyph takes as no fallback.
    if (lf.lfCharSet == HANGUL_CHARSET && strcasecmp(font->m_family.c_str(), kHangulFamily) != 0 &&
        !OpenSized(kHangulFamily, lf, impl->hangul))
        impl->hangul = SizedFace{};
    font->m_nAscent = impl->primary.ascent;
    font->m_nDescent = impl->primary.descent;
    font->m_nCodePage = CodePageOfCharset(lf.lfCharSet);
    // The missing-glyph box: a frame of the cell's lower part, half an em wide.
    CGlyph& box = impl->missing;
    // With an ascent of 13 the box is 7 wide and 9 high, and advances 9. Its top equals its
    // height, so it stands on the baseline. The minimum of 2 keeps a drawable frame at very small
    // sizes.
    box.width = std::max(2, (font->m_nAscent * 2) / 3 - 1);
    box.height = std::max(2, (font->m_nAscent * 3) / 4);
    box.left = 1;
    box.top = box.height;
    box.advance = box.width + 2;
    box.coverage.assign(static_cast<std::size_t>(box.width) * static_cast<std::size_t>(box.height), 0);
    for (int y = 0; y < box.height; ++y)
        for (int x = 0; x < box.width; ++x)
            if (x == 0 || y == 0 || x == box.width - 1 || y == box.height - 1)
                box.coverage[static_cast<std::size_t>(y) * static_cast<std::size_t>(box.width) +
                             static_cast<std::size_t>(x)] = 255;
    font->m_pImpl = std::move(impl);
    return font;
}

// Defined here because the unique_ptr needs the complete Impl to delete it, and the header merely
// declares that type.
CFontFace::~CFontFace() = default;

// Looks in the cache, then the first face, then the Hangul face, and finally takes the box. The
// result is cached even when it is the box, so a missing character is searched for once.
// References stay valid while the font lives, since the map never erases and rehashing does not
// move its elements. The cache has no lock; one thread at a time may use a font.
const CGlyph& CFontFace::Glyph(char32_t cp) {
    const auto it = m_glyphs.find(cp);
    if (it != m_glyphs.end()) return it->second;
    Impl& impl = *m_pImpl;
    CGlyph g;
    bool ok = false;
    // Index 0 is FreeType's answer for a character the face lacks, so it is never rendered.
    if (const FT_UInt index = FT_Get_Char_Index(impl.primary.face, cp))
        ok = RenderGlyph(impl.primary, index, impl.mono, g);
    if (!ok && impl.hangul.face)
        if (const FT_UInt index = FT_Get_Char_Index(impl.hangul.face, cp))
            ok = RenderGlyph(impl.hangul, index, impl.mono, g);
    if (!ok) g = impl.missing;
    return m_glyphs.emplace(cp, std::move(g)).first->second;
}


// --- Enumeration ---

namespace {

// A character every face of the charset's script has; 0 when any face will do.
FcChar32 CharsetProbe(BYTE charset) {
    switch (charset) {
        case HANGUL_CHARSET:
            return 0xAC00;  // the first Hangul syllable
        case SHIFTJIS_CHARSET:
            return 0x3042;  // Hiragana a
        case GB2312_CHARSET:
        case CHINESEBIG5_CHARSET:
            return 0x4E00;  // the first unified ideograph
        case DEFAULT_CHARSET:
            return 0;
        default:
            return 'A';
    }
}

// Copies at most size - 1 bytes and always terminates; longer names are cut. The size must be at
// least 1.
void CopyName(const char* from, BYTE* to, std::size_t size) {
    const std::size_t n = std::min(std::strlen(from), size - 1);
    std::memcpy(to, from, n);
    to[n] = 0;
}

// The styles fontconfig lists for the family (all families for an empty one) that cover the
// probe character, as the records an enumeration reports. Under the library's lock.
std::vector<CEnumeratedFont> ListFontsLocked(const char* szAsked, const std::string& family, BYTE charset) {
    std::vector<CEnumeratedFont> out;
    FcPattern* pat = FcPatternCreate();
    if (!pat) return out;
    // The test is on the asked name, because an empty one has already been substituted by the
    // default family, which would wrongly narrow a listing of every family.
    if (*szAsked) FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
    // The listed patterns carry just the properties named here, so anything read in the loop below
    // must be in this set.
    FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, FC_STYLE, FC_WEIGHT, FC_SLANT, FC_CHARSET, nullptr);
    FcFontSet* set = os ? FcFontList(nullptr, pat, os) : nullptr;
    FcPatternDestroy(pat);
    if (os) FcObjectSetDestroy(os);
    if (!set) return out;
    const FcChar32 probe = CharsetProbe(charset);
    for (int i = 0; i < set->nfont; ++i) {
        FcPattern* font = set->fonts[i];
        FcChar8* fam = nullptr;
        if (FcPatternGetString(font, FC_FAMILY, 0, &fam) != FcResultMatch || !fam) continue;
        FcCharSet* cs = nullptr;
        // With a probe of 0 the charset test is skipped and every listed font passes.
        if (probe && (FcPatternGetCharSet(font, FC_CHARSET, 0, &cs) != FcResultMatch || !FcCharSetHasChar(cs, probe)))
            continue;
        CEnumeratedFont f;
        LOGFONTA& lf = f.elf.elfLogFont;
        // Reports the name the caller asked for rather than its substitute, so a caller looking
        // for Tahoma finds Tahoma. The full name below still shows the real family.
        const char* name = *szAsked ? szAsked : reinterpret_cast<const char*>(fam);
        CopyName(name, reinterpret_cast<BYTE*>(lf.lfFaceName), LF_FACESIZE);
        int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
        FcPatternGetInteger(font, FC_WEIGHT, 0, &weight);
        FcPatternGetInteger(font, FC_SLANT, 0, &slant);
        lf.lfHeight = 16;
        // fontconfig's weight scale differs from the Windows one, so it is mapped in three steps;
        // anything below demibold, including light weights, reports FW_NORMAL.
        lf.lfWeight = weight >= FC_WEIGHT_BOLD ? FW_BOLD : weight >= FC_WEIGHT_DEMIBOLD ? FW_SEMIBOLD : FW_NORMAL;
        lf.lfItalic = slant != FC_SLANT_ROMAN;
        lf.lfCharSet = charset == DEFAULT_CHARSET ? ANSI_CHARSET : charset;
        lf.lfQuality = DEFAULT_QUALITY;
        FcChar8* style = nullptr;
        CopyName(reinterpret_cast<const char*>(fam), f.elf.elfFullName, LF_FULLFACESIZE);
        if (FcPatternGetString(font, FC_STYLE, 0, &style) == FcResultMatch && style)
            CopyName(reinterpret_cast<const char*>(style), f.elf.elfStyle, LF_FACESIZE);
        f.tm.tmHeight = lf.lfHeight;
        f.tm.tmWeight = lf.lfWeight;
        f.tm.tmItalic = lf.lfItalic;
        f.tm.tmCharSet = lf.lfCharSet;
        out.push_back(f);
    }
    // Frees the patterns together with the strings and charsets read from them; the records hold
    // copies of what they need.
    FcFontSetDestroy(set);
    return out;
}

}  // namespace

std::vector<CEnumeratedFont> EnumerateFonts(const LOGFONTA& asked) {
    FontLibrary& lib = Library();
    if (!lib.ok) return {};
    char face[LF_FACESIZE + 1] = {};
    std::memcpy(face, asked.lfFaceName, LF_FACESIZE);  // the name need not be terminated
    // Taken after Library() has returned and held for the whole listing, as ListFontsLocked
    // expects.
    std::lock_guard<std::mutex> lock(lib.lock);
    return ListFontsLocked(face, SubstituteFaceName(face), asked.lfCharSet);
}

}  // namespace platform::gdi
