// Text on FreeType faces, checked by extents and by the colours of the pixels drawn. Glyph shapes
// differ between font versions, so only ranges, extents and colours are compared.
#include <kv/gdi/Gdi.h>

#include <kv/text/Ansi.h>

#include "GdiTestSurface.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Ink and paper are both greys, so any mix of them has three equal channels strictly between 27
// (0x1B) and 204. The coverage test relies on this to tell antialiased edges from foreign colours.
constexpr COLORREF kTextInk = RGB(204, 204, 204);
constexpr COLORREF kTextPaper = 0x1B1B1B;

// A memory DC of w x h filled with kTextPaper, with a font of the patch dialogs selected.
class TextDc : public kvtest::GdiTestSurface {
public:
    // The base constructor has made and painted the surface by now, so Dc() is usable in the body.
    // A positive height asks for that cell height, a negative one for that character height.
    TextDc(int w, int h, const char* face = "Tohoma", int height = 11, int weight = 600)
        : GdiTestSurface(w, h, kTextPaper) {
        m_font = CreateFontA(height, 0, 0, 0, weight, FALSE, FALSE, FALSE, HANGUL_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_CHARACTER_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH, face);
        // The previous font is kept for the destructor, since a font has to leave the DC before it
        // is deleted.
        m_oldFont = SelectObject(Dc(), m_font);
        SetTextColor(Dc(), kTextInk);
        // A new DC draws text in opaque mode and fills the cell behind the glyphs. With the paper
        // as background colour that fill leaves no trace, so InkBounds sees glyph pixels only.
        SetBkColor(Dc(), kTextPaper);
    }
    // Runs before the base destructor, so the DC still exists and can take its old font back
    // before the new one is deleted.
    ~TextDc() {
        SelectObject(Dc(), m_oldFont);
        DeleteObject(m_font);
    }
    TextDc(const TextDc&) = delete;
    TextDc& operator=(const TextDc&) = delete;

    // The bounds of the pixels that are not the paper; false when there are none.
    bool InkBounds(RECT& r) const {
        // Starts inside out, so the first ink pixel sets all four sides. Without ink the rectangle
        // stays that way, with right at -1, and the result is false.
        r = RECT{Width(), Height(), -1, -1};
        for (int y = 0; y < Height(); ++y)
            for (int x = 0; x < Width(); ++x)
                if (GetPixel(Dc(), x, y) != kTextPaper) {
                    r.left = std::min<LONG>(r.left, x);
                    r.top = std::min<LONG>(r.top, y);
                    // Right and bottom are exclusive, as in GDI rectangles: a single pixel at (12,
                    // 7) gives {12, 7, 13, 8}. Any ink therefore makes right at least 1, which the
                    // return value tests.
                    r.right = std::max<LONG>(r.right, x + 1);
                    r.bottom = std::max<LONG>(r.bottom, y + 1);
                }
        return r.right > 0;
    }

private:
    HFONT m_font = nullptr;
    HGDIOBJ m_oldFont = nullptr;
};

TEST(GdiText, PercentTextStaysInsideItsRectangleWithFullAndPartialCoverage) {
    TextDc dc(480, 40);
    RECT r{10, 10, 460, 30};  // 450 x 20, as a status line of the patch dialog
    // DrawTextA returns the height of the text, so 0 means that nothing was drawn.
    ASSERT_GT(DrawTextA(dc.Dc(), "100%", -1, &r, DT_SINGLELINE), 0);
    RECT ink{};
    ASSERT_TRUE(dc.InkBounds(ink));
    EXPECT_GE(ink.left, r.left);
    EXPECT_GE(ink.top, r.top);
    EXPECT_LE(ink.right, r.right);
    EXPECT_LE(ink.bottom, r.bottom);
    int full = 0, between = 0, foreign = 0;
    for (int y = ink.top; y < ink.bottom; ++y)
        for (int x = ink.left; x < ink.right; ++x) {
            const COLORREF c = GetPixel(dc.Dc(), x, y);
            if (c == kTextPaper) continue;
            if (c == kTextInk) {
                ++full;
                continue;
            }
            // Red stands for all three channels: a pixel counts as an edge only if green and blue
            // equal it and it lies strictly between paper and ink. Anything else, such as a
            // coloured fringe, is foreign.
            const int v = GetRValue(c);
            if (v > 0x1B && v < 204 && GetGValue(c) == v && GetBValue(c) == v)
                ++between;
            else
                ++foreign;
        }
    EXPECT_GT(full, 5) << "strokes at full coverage take the text colour";
    EXPECT_GT(between, 5) << "antialiased edges are grey levels between paper and ink";
    EXPECT_EQ(foreign, 0) << "every drawn pixel is a mix of the two colours";
}

TEST(GdiText, TextIsClippedToTheDrawTextRectangle) {
    TextDc dc(200, 40, "Tohoma", 20, 400);
    // The rectangle is 20 x 12 while the font cell is 20 high, so the text would reach about y =
    // 30 without clipping. DT_NOCLIP is not passed, so both the right and the bottom edge must cut
    // it.
    RECT r{10, 10, 30, 22};  // narrower and lower than the text
    DrawTextA(dc.Dc(), "WWWWWWWW", -1, &r, DT_SINGLELINE | DT_NOPREFIX);
    RECT ink{};
    ASSERT_TRUE(dc.InkBounds(ink));
    EXPECT_GE(ink.left, 10);
    EXPECT_LE(ink.right, 30);
    EXPECT_GE(ink.top, 10);
    EXPECT_LE(ink.bottom, 22);
}

TEST(GdiText, WindowsFaceNamesTakeTheInstalledFaces) {
    struct Case {
        const char* face;
        const char* family;
    };
    // The left name is asked for, the right one is what GetTextFaceA must report for the selected
    // font. An empty name has to end at a face as well.
    const Case cases[] = {{"Tohoma", "DejaVu Sans"},
                          {"Tahoma", "DejaVu Sans"},
                          {"MS Sans Serif", "DejaVu Sans"},
                          {"Dodum", "NanumGothic"},
                          {"", "DejaVu Sans"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.face);
        TextDc dc(8, 8, c.face, 12, 400);
        char name[LF_FACESIZE] = {};
        ASSERT_GT(GetTextFaceA(dc.Dc(), sizeof name, name), 0);
        EXPECT_STREQ(name, c.family);
    }
    TextDc dc(8, 8);
    char cut[4] = {};
    // The count includes the terminator: a buffer of 4 holds three characters of "DejaVu Sans" and
    // the zero, so 4 comes back with "Dej".
    EXPECT_EQ(GetTextFaceA(dc.Dc(), sizeof cut, cut), 4);
    EXPECT_STREQ(cut, "Dej");
}

TEST(GdiText, ExtentsGrowWithTheTextAndCellHeightFollowsTheSign) {
    TextDc dc(64, 32);
    SIZE mb{}, b{}, none{};
    ASSERT_TRUE(GetTextExtentPoint32A(dc.Dc(), "MB", 2, &mb));
    ASSERT_TRUE(GetTextExtentPoint32A(dc.Dc(), "B", 1, &b));
    ASSERT_TRUE(GetTextExtentPoint32A(dc.Dc(), "", 0, &none));
    EXPECT_GT(mb.cx, b.cx);
    EXPECT_GT(b.cx, 0);
    EXPECT_EQ(none.cx, 0);
    // Cell heights of 10 to 12 pass, which leaves room for rounding when the face is scaled to
    // whole pixels.
    EXPECT_NEAR(mb.cy, 11, 1) << "a positive height is the cell height";
    TextDc em(64, 32, "Tohoma", -11, 400);
    SIZE emSize{};
    ASSERT_TRUE(GetTextExtentPoint32A(em.Dc(), "B", 1, &emSize));
    EXPECT_GT(emSize.cy, 11) << "a negative height is the character height; the cell is taller";
    // Only the weight differs between these two, and four wide letters add up the small difference
    // in advance per letter.
    TextDc bold(64, 32, "Tohoma", 20, 700), regular(64, 32, "Tohoma", 20, 400);
    SIZE wb{}, wr{};
    ASSERT_TRUE(GetTextExtentPoint32A(bold.Dc(), "MMMM", 4, &wb));
    ASSERT_TRUE(GetTextExtentPoint32A(regular.Dc(), "MMMM", 4, &wr));
    EXPECT_GT(wb.cx, wr.cx) << "weight 700 takes the bold face";
}

TEST(GdiText, HangulInCodePage949DrawsThroughTheHangulFace) {
    TextDc dc(200, 32);
    const char* hangul = platform::Ansi(u8"\uD55C\uAE00 \uD328\uCE58");  // "Hangul patch"
    ASSERT_NE(hangul, nullptr);
    // Four syllables of two bytes each and a blank make 9 bytes in code page 949.
    ASSERT_GT(std::strlen(hangul), 4u);
    RECT r{0, 0, 200, 32};
    ASSERT_GT(DrawTextA(dc.Dc(), hangul, -1, &r, DT_SINGLELINE | DT_VCENTER), 0);
    RECT ink{};
    ASSERT_TRUE(dc.InkBounds(ink));
    SIZE size{};
    ASSERT_TRUE(GetTextExtentPoint32A(dc.Dc(), hangul, static_cast<int>(std::strlen(hangul)), &size));
    EXPECT_GT(size.cx, 20);
    EXPECT_GT(ink.right - ink.left, 15);
    // Two different syllables give two different pictures (the missing-glyph box would not).
    TextDc first(40, 32), second(40, 32);
    // Both converted texts are drawn after the second call, so the test needs the first pointer to
    // keep its text across that call.
    const char* han = platform::Ansi(u8"\uD55C");
    const char* geul = platform::Ansi(u8"\uAE00");
    // The length counts bytes, not characters: 2 is one Hangul syllable.
    ASSERT_TRUE(TextOutA(first.Dc(), 2, 2, han, 2));
    ASSERT_TRUE(TextOutA(second.Dc(), 2, 2, geul, 2));
    int differ = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 40; ++x) differ += GetPixel(first.Dc(), x, y) != GetPixel(second.Dc(), x, y);
    // Each differing pixel adds one to the sum. Two fallback boxes of the same shape would leave
    // it at 0.
    EXPECT_GT(differ, 10);
}

TEST(GdiText, ALeadByteAtTheEndDrawsTheBytesBeforeIt) {
    TextDc whole(120, 32), cut(120, 32);
    const std::string ab = "AB";
    const std::string abLead = ab + static_cast<char>(0xB0);  // a CP949 lead byte without its trail
    SIZE s1{}, s2{};
    ASSERT_TRUE(GetTextExtentPoint32A(whole.Dc(), ab.data(), 2, &s1));
    ASSERT_TRUE(GetTextExtentPoint32A(cut.Dc(), abLead.data(), 3, &s2));
    // The cell is filled in the paper colour, so an extra blank advance for the lone byte would be
    // invisible to the pixel comparison below. Comparing the widths catches it.
    EXPECT_EQ(s1.cx, s2.cx);
    ASSERT_TRUE(TextOutA(whole.Dc(), 2, 2, ab.data(), 2));
    ASSERT_TRUE(TextOutA(cut.Dc(), 2, 2, abLead.data(), 3));
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 120; ++x)
            ASSERT_EQ(GetPixel(whole.Dc(), x, y), GetPixel(cut.Dc(), x, y)) << x << "," << y;
}

TEST(GdiText, AlignmentPlacesTheTextInItsRectangle) {
    struct Case {
        UINT format;
        const char* name;
    };
    const Case cases[] = {{DT_CENTER, "centre"}, {DT_LEFT, "left"}, {DT_RIGHT, "right"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextDc dc(200, 40);
        SetBkMode(dc.Dc(), TRANSPARENT);
        RECT r{20, 0, 180, 40};
        SIZE size{};
        ASSERT_TRUE(GetTextExtentPoint32A(dc.Dc(), "Start", 5, &size));
        ASSERT_GT(DrawTextA(dc.Dc(), "Start", 5, &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | c.format), 0);
        RECT ink{};
        ASSERT_TRUE(dc.InkBounds(ink));
        // The ink lies inside the advance box; glyph side bearings put it a pixel or two inside.
        const int boxLeft = c.format == DT_CENTER  ? 20 + (160 - size.cx) / 2
                            : c.format == DT_RIGHT ? 180 - size.cx
                                                   : 20;
        EXPECT_NEAR(ink.left, boxLeft, 2);
        EXPECT_NEAR(ink.right, boxLeft + size.cx, 2);
        if (c.format == DT_CENTER) {
            // Dividing by 2.0 keeps half pixels. The rectangle spans 20 to 180 and 0 to 40, so its
            // middle is (100, 20); the vertical tolerance is wider because ink does not fill its
            // cell evenly from top to bottom.
            EXPECT_NEAR((ink.left + ink.right) / 2.0, 100.0, 1.0) << "the text's middle is the rectangle's";
            EXPECT_NEAR((ink.top + ink.bottom) / 2.0, 20.0, 3.0) << "DT_VCENTER";
        }
    }
}

TEST(GdiText, PrefixesAndLinesAndMeasuring) {
    TextDc dc(200, 80);
    RECT calc{0, 0, 0, 0};
    // With DT_CALCRECT nothing is drawn: the rectangle takes the measured size and the result is
    // the height. For a single line that is the cell height, the unit of the line counts below.
    const int one = DrawTextA(dc.Dc(), "A&&B", -1, &calc, DT_SINGLELINE | DT_CALCRECT);
    SIZE amp{};
    ASSERT_TRUE(GetTextExtentPoint32A(dc.Dc(), "A&B", 3, &amp));
    EXPECT_EQ(calc.right, amp.cx) << "&& measures as one &";
    RECT calc2{0, 0, 0, 0};
    const int two = DrawTextA(dc.Dc(), "first\r\nsecond", -1, &calc2, DT_CALCRECT);
    // This also shows that a carriage return and line feed together make one break; as two breaks
    // they would give three lines.
    EXPECT_EQ(two, 2 * one) << "two lines are twice the cell height";
    SIZE second{};
    ASSERT_TRUE(GetTextExtentPoint32A(dc.Dc(), "second", 6, &second));
    EXPECT_EQ(calc2.right, second.cx);
    SIZE twoWords{};
    ASSERT_TRUE(GetTextExtentPoint32A(dc.Dc(), "aaa bbb", 7, &twoWords));
    // One pixel wider than "aaa bbb", so two words fit and the third does not: the lines are "aaa
    // bbb" and "ccc". The measured right edge then shrinks from this width to that of the longer
    // line.
    RECT wrapped{0, 0, twoWords.cx + 1, 0};
    EXPECT_EQ(DrawTextA(dc.Dc(), "aaa bbb ccc", -1, &wrapped, DT_CALCRECT | DT_WORDBREAK), 2 * one)
        << "DT_WORDBREAK breaks at the last blank that keeps a line inside the rectangle";
    EXPECT_EQ(wrapped.right, twoWords.cx);
    RECT nothing{0, 0, 50, 20};
    EXPECT_EQ(DrawTextA(dc.Dc(), nullptr, 3, &nothing, 0), 0);
}

TEST(GdiText, OpaqueModeFillsTheTextCellWithTheBackground) {
    TextDc dc(100, 30);
    // The background must differ from the paper here, or the filled cell could not be seen.
    SetBkColor(dc.Dc(), RGB(0, 0, 200));
    ASSERT_TRUE(TextOutA(dc.Dc(), 5, 5, "i", 1));
    SIZE size{};
    ASSERT_TRUE(GetTextExtentPoint32A(dc.Dc(), "i", 1, &size));
    EXPECT_EQ(GetPixel(dc.Dc(), 5, 5), RGB(0, 0, 200)) << "top-left corner of the cell";
    // The cell starts at 5 and is size.cx wide, so its last column is 5 + size.cx - 1. With a
    // width of 4 it covers columns 5 to 8, and columns 4 and 9 must still be paper.
    EXPECT_EQ(GetPixel(dc.Dc(), 5 + size.cx - 1, 5 + size.cy - 1), RGB(0, 0, 200));
    EXPECT_EQ(GetPixel(dc.Dc(), 5 + size.cx, 5), kTextPaper);
    EXPECT_EQ(GetPixel(dc.Dc(), 4, 5), kTextPaper);
}

// What an enumeration callback saw.
struct EnumSeen {
    int calls = 0;
    // A copy rather than the callback's pointer, so that it can be read after the enumeration has
    // returned.
    LOGFONTA last{};
    DWORD type = 0;
    // What RecordFont returns: nonzero continues the enumeration, zero ends it.
    int answer = 1;
};

// The LPARAM carries the address of the test's EnumSeen, which must outlive the enumeration. The
// charset check uses EXPECT because gtest's ASSERT macros need a function returning void.
int RecordFont(const LOGFONTA* lf, const TEXTMETRICA* tm, DWORD type, LPARAM p) {
    auto* seen = reinterpret_cast<EnumSeen*>(p);
    ++seen->calls;
    seen->last = *lf;
    seen->type = type;
    EXPECT_EQ(tm->tmCharSet, lf->lfCharSet);
    return seen->answer;
}

LOGFONTA AskedFont(const char* face, BYTE charset) {
    LOGFONTA lf{};
    // At most 31 characters are copied into the zeroed structure, so a longer name is cut and
    // still terminated.
    std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    lf.lfCharSet = charset;
    return lf;
}

TEST(GdiText, EnumerationReportsInstalledStylesUnderTheAskedNameAndCharset) {
    kvtest::GdiTestSurface surface(4, 4, 0);
    struct Row {
        const char* face;
        BYTE charset;
        bool reported;
    };
    // Debian's fonts-nanum and fonts-dejavu-core are set up with the project; no Hangul face is
    // called "DejaVu Sans", and no face at all "Kv No Such Face".
    const Row rows[] = {
        {"Dodum", HANGUL_CHARSET, true},
        {"Dodum", ANSI_CHARSET, true},
        {"Tahoma", ANSI_CHARSET, true},
        {"DejaVu Sans", HANGUL_CHARSET, false},
        {"Kv No Such Face", ANSI_CHARSET, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.face) + " charset " + std::to_string(row.charset));
        LOGFONTA lf = AskedFont(row.face, row.charset);
        EnumSeen seen;
        // The result is the last callback's answer, and 1 is expected even for rows where the
        // callback never runs. Only the call count tells the two kinds of row apart.
        EXPECT_EQ(EnumFontFamiliesExA(surface.Dc(), &lf, RecordFont, reinterpret_cast<LPARAM>(&seen), 0), 1);
        if (!row.reported) {
            EXPECT_EQ(seen.calls, 0);
            continue;
        }
        ASSERT_GT(seen.calls, 0);
        // The font comes back under the name asked for, although GetTextFaceA reports
        // "NanumGothic" for a selected "Dodum".
        EXPECT_STREQ(seen.last.lfFaceName, row.face);
        EXPECT_EQ(seen.last.lfCharSet, row.charset);
        EXPECT_EQ(seen.type, TRUETYPE_FONTTYPE);
        EXPECT_GT(seen.last.lfHeight, 0);
    }
}

TEST(GdiText, EnumerationStopsAtTheFirstZeroAnswerAndRefusesBadArguments) {
    kvtest::GdiTestSurface surface(4, 4, 0);
    LOGFONTA lf = AskedFont("", DEFAULT_CHARSET);  // every family: more than one on any machine with fonts
    EnumSeen seen;
    seen.answer = 0;
    EXPECT_EQ(EnumFontFamiliesExA(surface.Dc(), &lf, RecordFont, reinterpret_cast<LPARAM>(&seen), 0), 0);
    EXPECT_EQ(seen.calls, 1);
    // The refusals must come before any callback: the LPARAM is 0 here, and RecordFont would write
    // through it.
    EXPECT_EQ(EnumFontFamiliesExA(nullptr, &lf, RecordFont, 0, 0), 0);
    EXPECT_EQ(EnumFontFamiliesExA(surface.Dc(), nullptr, RecordFont, 0, 0), 0);
    EXPECT_EQ(EnumFontFamiliesExA(surface.Dc(), &lf, nullptr, 0, 0), 0);
}

}  // namespace
