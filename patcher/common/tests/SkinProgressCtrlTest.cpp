// The skinned progress bar: the percentage and its text for every range and position a transfer
// can report (empty files, wrapped and 64-bit sizes), and the bar as it is painted through the
// back buffer, read back from the window.
#include "SkinTestBar.h"
#include "SkinTestWindow.h"

#include "patcher/common/SkinProgressCtrl.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>

namespace {

TEST(SkinProgressCtrl, PercentAndTextFollowRangeAndPosition) {
    struct Case {
        const char* szWhat;
        std::function<void(CSkinProgressCtrl&)> feed;
        int nPercent;
        const char* szText;
    };
    const int64_t kSixGiB = int64_t{6} << 30;
    const Case cases[] = {
        {"construction", [](CSkinProgressCtrl&) {}, 0, "0%"},
        {"42 of 100", [](CSkinProgressCtrl& c) { c.SetPos(42); }, 42, "42%"},
        {"truncated, not rounded", [](CSkinProgressCtrl& c) { c.SetRange(0, 3); c.SetPos(2); }, 66, "66%"},
        {"beyond the total", [](CSkinProgressCtrl& c) { c.SetRange(0, 100); c.SetPos(150); }, 100, "100%"},
        {"new total 0 keeps the range's",
         [](CSkinProgressCtrl& c) { c.SetRange(0, 200); c.SetPos(50, 0); }, 25, "25%"},
        {"new total replaces the range's",
         [](CSkinProgressCtrl& c) { c.SetRange(0, 200); c.SetPos(50, 1000); }, 5, "5%"},
        {"empty file: range 0, position 0", [](CSkinProgressCtrl& c) { c.SetRange(0, 0); c.SetPos(0, 0); }, 0, "0%"},
        {"empty file: range 0, a position", [](CSkinProgressCtrl& c) { c.SetRange(0, 0); c.SetPos(10); }, 0, "0%"},
        {"negative total (wrapped size)", [](CSkinProgressCtrl& c) { c.SetRange(0, -100); c.SetPos(50); }, 0, "0%"},
        {"negative position", [](CSkinProgressCtrl& c) { c.SetPos(-5); }, 0, "0%"},
        {"largest position of a total of 1",
         [](CSkinProgressCtrl& c) { c.SetRange(0, 1); c.SetPos(std::numeric_limits<int64_t>::max()); }, 100,
         "100%"},
        {"64-bit total above 2^32", [&](CSkinProgressCtrl& c) { c.SetPos(int64_t{1} << 32, kSixGiB); }, 66, "66%"},
        {"64-bit position and range", [](CSkinProgressCtrl& c) { c.SetRange(0, int64_t{1} << 34); c.SetPos(int64_t{1} << 33); },
         50, "50%"},
        {"range resets the position", [](CSkinProgressCtrl& c) { c.SetPos(70); c.SetRange(0, 500); }, 0, "0%"},
        {"complete keeps the percentage", [](CSkinProgressCtrl& c) { c.SetPos(40); c.SetComplete(); }, 40, "100%"},
        {"complete of an empty file", [](CSkinProgressCtrl& c) { c.SetRange(0, 0); c.SetPos(0); c.SetComplete(); },
         0, "100%"},
    };
    for (const Case& c : cases) {
        CSkinProgressCtrl ctrl;
        c.feed(ctrl);
        EXPECT_EQ(ctrl.GetPercent(), c.nPercent) << c.szWhat;
        EXPECT_EQ(std::string(ctrl.GetText()), c.szText) << c.szWhat;
    }
}

// A bar of the updater's size (415 x 15), with its background colour.
class SkinProgressPaint : public ::testing::Test {
protected:
    static constexpr int kBarW = 415;
    static constexpr int kBarH = 15;
    static constexpr COLORREF kBk = RGB(64, 64, 64);

    void SetUp() override {
        ASSERT_TRUE(m_parent.IsCreated());
        ASSERT_TRUE(m_bar.Create(RECT{60, 30, 60 + kBarW, 30 + kBarH}, m_parent.Wnd(), 0));
        m_bar.SetBkColor(64, 64, 64);
    }
    CSkinPixels PaintBar() {
        SkinRepaint(m_bar);
        return CSkinPixels(m_bar.m_hWnd);
    }
    // The right end (exclusive) of the bar on the middle row: the first column from 1 that does
    // not show the bar. Pixels from 1 to there must be the bitmap's columns 0, 1, ...
    static int CopiedBarEnd(const CSkinPixels& px, std::string& mismatch) {
        const int y = kBarH / 2;
        int x = 1;
        while (x < px.Width() && px.At(x, y) == SkinBarColumnColorref(x - 1)) ++x;
        for (int xb = x; xb < px.Width(); ++xb)
            if (px.At(xb, y) != kBk && px.At(xb, y) != RGB(0, 0, 0))
                mismatch = "column " + std::to_string(xb) + " is neither bar, background nor frame";
        return x;
    }

    CSkinTestParent m_parent{500, 80};
    CSkinProgressCtrl m_bar;
};

TEST_F(SkinProgressPaint, BitmapBarCopiesThePercentOfTheWidthInsideABlackFrame) {
    ASSERT_TRUE(m_bar.SetBitmap(kSkinBarId));
    struct Case {
        int64_t nPos;
        int nEnd;  // exclusive, on the control
    };
    const Case cases[] = {
        {0, 1},
        {42, 1 + 42 * kBarW / 100},
        {100, kBarW - 1},  // one pixel short: the last column is the frame
        {250, kBarW - 1},
    };
    for (const Case& c : cases) {
        m_bar.SetPos(c.nPos);
        const CSkinPixels px = PaintBar();
        ASSERT_EQ(px.Width(), kBarW);
        ASSERT_EQ(px.Height(), kBarH);
        std::string mismatch;
        EXPECT_EQ(CopiedBarEnd(px, mismatch), c.nEnd) << "position " << c.nPos;
        EXPECT_EQ(mismatch, "") << "position " << c.nPos;
        for (int y = 1; y < kBarH - 1; ++y)  // every row of the bar starts with the bitmap's
            if (c.nEnd > 1) {
                EXPECT_EQ(px.At(1, y), SkinBarColumnColorref(0)) << "row " << y;
            }
        for (int x = 0; x < kBarW; ++x) {
            EXPECT_EQ(px.At(x, 0), RGB(0, 0, 0)) << "top frame, column " << x;
            EXPECT_EQ(px.At(x, kBarH - 1), RGB(0, 0, 0)) << "bottom frame, column " << x;
        }
        for (int y = 0; y < kBarH; ++y) {
            EXPECT_EQ(px.At(0, y), RGB(0, 0, 0)) << "left frame, row " << y;
            EXPECT_EQ(px.At(kBarW - 1, y), RGB(0, 0, 0)) << "right frame, row " << y;
        }
        if (c.nEnd < kBarW - 1) {
            EXPECT_EQ(px.At(kBarW - 2, kBarH / 2), kBk) << "position " << c.nPos;
        }
    }
}

TEST_F(SkinProgressPaint, CompleteChangesTheTextButNotTheBar) {
    ASSERT_TRUE(m_bar.SetBitmap(kSkinBarId));
    m_bar.SetPos(40);
    const CSkinPixels before = PaintBar();
    m_bar.SetComplete();
    const CSkinPixels after = PaintBar();
    std::string mismatch;
    EXPECT_EQ(CopiedBarEnd(after, mismatch), 1 + 40 * kBarW / 100);
    EXPECT_TRUE(before == after);
    EXPECT_EQ(std::string(m_bar.GetText()), "100%");
}

TEST_F(SkinProgressPaint, WithoutABitmapThePenAndBrushDrawTheBar) {
    const COLORREF kFrame = RGB(0, 0, 0);
    const COLORREF kFill = RGB(128, 128, 128);
    struct Case {
        const char* szWhat;
        bool bLoadFirst;
    };
    // A failed load after a good one must not leave the bar drawing from the bitmap that is gone.
    for (const Case& c : {Case{"never loaded", false}, Case{"loaded, then a failed load", true}}) {
        if (c.bLoadFirst) {
            ASSERT_TRUE(m_bar.SetBitmap(kSkinBarId)) << c.szWhat;
        }
        EXPECT_FALSE(m_bar.SetBitmap(4242)) << c.szWhat;
        m_bar.SetPos(42);
        const CSkinPixels px = PaintBar();
        const int nEnd = 1 + 42 * kBarW / 100;
        const int yMid = kBarH / 2;
        // The 2-pixel pen frames the bar rectangle (1, 1) to (nEnd, kBarH - 1) from inside.
        EXPECT_EQ(px.At(1, yMid), kFrame) << c.szWhat;
        EXPECT_EQ(px.At(2, yMid), kFrame) << c.szWhat;
        EXPECT_EQ(px.At(nEnd - 1, yMid), kFrame) << c.szWhat;
        EXPECT_EQ(px.At(nEnd / 2, 2), kFrame) << c.szWhat;
        for (int x = 3; x < nEnd - 2; ++x) ASSERT_EQ(px.At(x, yMid), kFill) << c.szWhat << ", column " << x;
        EXPECT_EQ(px.At(nEnd + 1, yMid), kBk) << c.szWhat;
        EXPECT_EQ(px.At(0, yMid), RGB(0, 0, 0)) << c.szWhat;
    }
}

TEST_F(SkinProgressPaint, BackgroundComponentsAreTakenAsEightBits) {
    m_bar.SetBkColor(256 + 17, 512 + 34, -256 + 51);
    m_bar.SetPos(0);
    EXPECT_EQ(PaintBar().At(kBarW - 2, kBarH / 2), RGB(17, 34, 51));
}

}  // namespace
