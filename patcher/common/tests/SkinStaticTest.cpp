// The skinned text panel: where its lines draw, what an index outside the lines does, the ten-line
// limit and the bounded copy of a line's text; and a picture of a small dialog with the bar and
// three status lines for a reader.
#include "SkinTestBar.h"
#include "SkinTestWindow.h"

#include "patcher/common/SkinProgressCtrl.h"
#include "patcher/common/SkinStatic.h"
#include "patcher/common/TransferStat.h"

#include <kv/testing/FakeClock.h>
#include <kv/testing/SaveDcPng.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace {

constexpr COLORREF kSkinInk = RGB(204, 204, 204);
// A COLORREF stores blue above green above red, but the three bytes are equal here, so the order
// does not matter. The tests set no background, so this is the colour the panel paints by default.
constexpr COLORREF kSkinPanel = 0x1B1B1B;
// Used twice: as plenty of text for the drawing test, and as the exact line the transfer figures
// must produce in the last test. Changing it means changing those figures as well.
constexpr const char* kSkinSampleLine = "- Now 1.26 MB / Total 3.00 MB [speed:120.50 KB/s, time left:15 sec]";

// The string constructor repeats a single char only, and a CP949 character takes two bytes.
std::string SkinRepeat(const std::string& piece, int nTimes) {
    std::string s;
    for (int i = 0; i < nTimes; ++i) s += piece;
    return s;
}

// The rectangle is relative to the panel, not to the parent window. The result is AddLine's own,
// which the line limit test needs.
bool AddUpdaterLine(CSkinStatic& panel, const RECT& rcLine, COLORREF crInk = kSkinInk) {
    return panel.AddLine("Tohoma", 11, 600, crInk, rcLine, DT_SINGLELINE);
}

// Ink is any pixel of the panel that is not its background; the parent's colour must never show.
TEST(SkinStatic, TextDrawsOnlyInsideItsLineRectangleAndTheControl) {
    struct Case {
        const char* szWhat;
        RECT rcLine;
    };
    // Each case has a different edge at work. The control is 15 pixels high, so it must cut off
    // the first line's 20; the second line is smaller than the control, so its own rectangle must
    // hold the text in.
    const Case cases[] = {
        {"the updater's line, taller than the control", RECT{0, 0, 450, 20}},
        {"a line inside the control", RECT{100, 2, 300, 13}},
    };
    const RECT kPlace{20, 230, 470, 245};
    for (const Case& c : cases) {
        CSkinTestParent parent(500, 300);
        ASSERT_TRUE(parent.IsCreated());
        CSkinStatic panel;
        ASSERT_TRUE(panel.Create(kPlace, parent.Wnd(), 0));
        ASSERT_TRUE(AddUpdaterLine(panel, c.rcLine));
        panel.SetLineText(0, kSkinSampleLine);
        parent.Wnd()->UpdateWindow();

        // The picture is taken from the parent, not the panel, so that drawing beyond the
        // control's edges would be seen.
        const CSkinPixels px(parent.Wnd()->m_hWnd);
        ASSERT_EQ(px.Width(), 500);
        int nInk = 0, nFullInk = 0;
        for (int y = 0; y < px.Height(); ++y)
            for (int x = 0; x < px.Width(); ++x) {
                const COLORREF p = px.At(x, y);
                const bool bInControl =
                    x >= kPlace.left && x < kPlace.right && y >= kPlace.top && y < kPlace.bottom;
                if (!bInControl) {
                    ASSERT_EQ(p, kSkinParentColor)
                        << c.szWhat << ": outside the control at " << x << "," << y;
                    continue;
                }
                ASSERT_NE(p, kSkinParentColor) << c.szWhat << ": unpainted at " << x << "," << y;
                if (p == kSkinPanel) continue;
                // Moves the point into the panel's coordinates, where the line rectangles are
                // given: the window's (120, 232) becomes (100, 2), the corner of the second case's
                // line.
                const int lx = x - kPlace.left, ly = y - kPlace.top;
                ASSERT_TRUE(lx >= c.rcLine.left && lx < c.rcLine.right && ly >= c.rcLine.top &&
                            ly < c.rcLine.bottom)
                    << c.szWhat << ": ink outside the line at " << lx << "," << ly;
                ++nInk;
                // The comparison adds 1 or 0. Smoothed letter edges mix ink and background, so
                // they count as ink but not as full ink.
                nFullInk += p == kSkinInk;
            }
        // Without these lower bounds a panel that draws no text would pass, since the loop only
        // complains about ink in the wrong place.
        EXPECT_GT(nInk, 100) << c.szWhat;
        EXPECT_GT(nFullInk, 20) << c.szWhat << ": the line's colour itself";
    }
}

TEST(SkinStatic, IndexOutsideTheLinesChangesNothing) {
    CSkinTestParent parent(500, 100);
    ASSERT_TRUE(parent.IsCreated());
    CSkinStatic panel;
    ASSERT_TRUE(panel.Create(RECT{20, 30, 470, 45}, parent.Wnd(), 0));
    ASSERT_TRUE(AddUpdaterLine(panel, RECT{0, 0, 450, 20}));
    panel.SetLineText(0, "* Downloading [42%]");
    SkinRepaint(panel);
    const CSkinPixels before(panel.m_hWnd);
    for (int nIndex : {1, 3, 9, 10, -1}) panel.SetLineText(nIndex, "* Completed ");
    SkinRepaint(panel);
    EXPECT_TRUE(CSkinPixels(panel.m_hWnd) == before);
    EXPECT_STREQ(panel.GetLineText(0), "* Downloading [42%]");
    // Reading a line that is not there gives an empty string and not null, so the result can be
    // used as text directly.
    EXPECT_STREQ(panel.GetLineText(3), "");
    // This is the counter-check: it proves that the picture comparison above can notice a changed
    // text.
    panel.SetLineText(0, "* Completed ");  // the one line there does change the picture
    SkinRepaint(panel);
    EXPECT_FALSE(CSkinPixels(panel.m_hWnd) == before);
}

TEST(SkinStatic, TheEleventhLineIsIgnored) {
    CSkinStatic panel;
    // The lines are strips of 15 pixels, the tenth from 135 to 150, and the refused one would
    // follow at 150. The panel has no window here; adding lines and setting their text does not
    // depend on one.
    for (int i = 0; i < CSkinStatic::kMaxLines; ++i)
        EXPECT_TRUE(AddUpdaterLine(panel, RECT{0, i * 15, 450, i * 15 + 15})) << "line " << i;
    EXPECT_FALSE(AddUpdaterLine(panel, RECT{0, 150, 450, 165}));
    EXPECT_EQ(panel.GetLineCount(), CSkinStatic::kMaxLines);
    panel.SetLineText(CSkinStatic::kMaxLines - 1, "last");
    panel.SetLineText(CSkinStatic::kMaxLines, "eleventh");
    EXPECT_STREQ(panel.GetLineText(CSkinStatic::kMaxLines - 1), "last");
    EXPECT_STREQ(panel.GetLineText(CSkinStatic::kMaxLines), "");
}

// Entry names from archives reach the lines in CP949: a long one is cut before a character that
// does not fit whole.
TEST(SkinStatic, LineTextIsCutAt1023BytesBetweenCharacters) {
    const std::string kHangul = "\xB0\xA1";  // one two-byte character
    struct Case {
        const char* szWhat;
        std::string text;
        std::string expect;
    };
    // After 1021 single bytes a pair ends exactly at 1023 and stays. After 1022 it would need byte
    // 1024, so both of its bytes go and 1022 remain. Of 600 pairs, 511 fit, which is 1022 bytes:
    // the last free byte stays unused rather than holding half a character.
    const Case cases[] = {
        {"short", "entry.pak", "entry.pak"},
        {"exactly 1023 bytes", std::string(1023, 'a'), std::string(1023, 'a')},
        {"longer, single bytes", std::string(2000, 'b'), std::string(1023, 'b')},
        {"a pair ending at byte 1023", std::string(1021, 'c') + kHangul + "x",
         std::string(1021, 'c') + kHangul},
        {"a pair across byte 1023", std::string(1022, 'd') + kHangul, std::string(1022, 'd')},
        {"pairs only", SkinRepeat(kHangul, 600), SkinRepeat(kHangul, 511)},
    };
    for (const Case& c : cases) {
        CSkinStatic panel;
        ASSERT_TRUE(AddUpdaterLine(panel, RECT{0, 0, 450, 20}));
        panel.SetLineText(0, c.text.c_str());
        EXPECT_EQ(std::string(panel.GetLineText(0)), c.expect) << c.szWhat;
    }
    CSkinStatic panel;
    ASSERT_TRUE(AddUpdaterLine(panel, RECT{0, 0, 450, 20}));
    panel.SetLineText(0, "x");
    // A null text empties the line; the "x" set before shows that it is not simply ignored.
    panel.SetLineText(0, nullptr);
    EXPECT_STREQ(panel.GetLineText(0), "");
}

// A 500 x 80 window as a download at 42 % shows it, figures from a transfer record, left as a
// picture in test-output/patcher/.
TEST(SkinStatic, DialogWithBarAndThreeLinesIsLeftAsPng) {
    platform::testing::FakeClock clock(uint64_t{5000} * 1000000u);
    CTransferStat transfer;
    // The figures are chosen to give the sample line. The total is 3 x 1048576 bytes, and 1321206
    // bytes are 1.26 MB. Over 10.707 seconds that is about 123396 bytes, or 120.50 KB, a second,
    // and the remaining 1824522 bytes need about 14.8 seconds, shown as 15.
    transfer.Begin(3145728);
    // The clock has to move between Begin and Update, because the speed is worked out from the
    // time that passed.
    clock.AdvanceMs(10707);
    // This is the smallest count that gives 42 %: one byte less would be cut down to 41.
    transfer.Update(1321206);

    CSkinTestParent parent(500, 80);
    ASSERT_TRUE(parent.IsCreated());
    CSkinProgressCtrl bar;
    ASSERT_TRUE(bar.Create(RECT{20, 58, 480, 71}, parent.Wnd(), 0));
    ASSERT_TRUE(bar.SetBitmap(kSkinBarId));
    bar.SetBkColor(64, 64, 64);
    // The range comes first, since setting it starts the bar again at 0 and would discard a
    // position set earlier.
    bar.SetRange(0, transfer.m_nTotalBytes);
    bar.SetPos(transfer.m_nDoneBytes);
    CSkinStatic lines[3];
    const COLORREF inks[3] = {kSkinInk, kSkinInk, RGB(204, 204, 108)};
    // The lines start at 6, 22 and 38 and are 15 pixels high, so the last ends at 53, above the
    // bar's top at 58.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(lines[i].Create(RECT{20, 6 + i * 16, 480, 21 + i * 16}, parent.Wnd(), 0));
        ASSERT_TRUE(AddUpdaterLine(lines[i], RECT{0, 0, 450, 20}, inks[i]));
    }
    const std::string line1 = std::string("* Downloading [") + bar.GetText().GetString() + "]";
    const std::string done = transfer.GetDoneText();
    const std::string line2 = "- Now " + done + " / Total " + transfer.GetTotalText() +
                              " [speed:" + transfer.m_szSpeed + ", time left:" + transfer.GetTimeLeftText() +
                              "]";
    lines[0].SetLineText(0, line1.c_str());
    lines[1].SetLineText(0, line2.c_str());
    lines[2].SetLineText(0, "- Progressing [Now 2 / Total 3]");
    EXPECT_EQ(line1, "* Downloading [42%]");
    EXPECT_EQ(line2, kSkinSampleLine);
    // Paints at once; the window's pixels are read directly below, with no message loop in between
    // to do it.
    parent.Wnd()->UpdateWindow();

    // The path depends on the folder the tests are started from.
    const std::filesystem::path out =
        std::filesystem::current_path() / "test-output" / "patcher" / "skin-controls.png";
    const HDC dc = ::GetDC(parent.Wnd()->m_hWnd);
    ASSERT_NE(dc, nullptr);
    EXPECT_TRUE(platform::testing::SaveDcPng(dc, out.string()));
    ::ReleaseDC(parent.Wnd()->m_hWnd, dc);
    EXPECT_GT(std::filesystem::file_size(out), 1000u);
    const CSkinPixels px(parent.Wnd()->m_hWnd);
    EXPECT_EQ(px.At(21, 64), SkinBarColumnColorref(0)) << "the bar's first column";
    // The bar starts at 20 and its frame takes that column, so the bitmap begins at 21. 42 % of
    // the width of 460 is 193 columns, 21 to 213, which makes 214 the first column of background.
    EXPECT_EQ(px.At(21 + 42 * 460 / 100, 64), RGB(64, 64, 64)) << "the bar ends at 42 %";
}

}  // namespace
