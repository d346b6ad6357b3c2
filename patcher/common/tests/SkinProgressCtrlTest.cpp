// The skinned progress bar: the percentage and its text for every range and position a transfer
// can report (empty files, wrapped and 64-bit sizes), and the bar as it is painted through the
// back buffer, read back from the window.
#include "SkinTestBar.h"
#include "SkinTestWindow.h"

#include "patcher/common/SkinProgressCtrl.h"
#include "patcher/common/SkinStatic.h"
#include "patcher/common/TransferStat.h"

#include <kv/testing/FakeClock.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <limits>
#include <string>
#include <thread>

namespace {

TEST(SkinProgressCtrl, PercentAndTextFollowRangeAndPosition) {
    constexpr int64_t kNone = std::numeric_limits<int64_t>::min();  // the call is not made
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    constexpr int64_t kSixGiB = int64_t{6} << 30;
    struct Case {
        const char* szWhat;
        int64_t nRange;  // SetRange(0, nRange) first
        int64_t nPos;    // then SetPos(nPos, nNewTotal)
        int64_t nNewTotal;
        bool bComplete;  // then SetComplete
        int nPercent;
        const char* szText;
    };
    const Case cases[] = {
        {"construction", kNone, kNone, 0, false, 0, "0%"},
        {"42 of 100", kNone, 42, 0, false, 42, "42%"},
        {"truncated, not rounded", 3, 2, 0, false, 66, "66%"},
        {"beyond the total", 100, 150, 0, false, 100, "100%"},
        {"new total 0 keeps the range's", 200, 50, 0, false, 25, "25%"},
        {"new total replaces the range's", 200, 50, 1000, false, 5, "5%"},
        {"empty file: range 0, position 0", 0, 0, 0, false, 0, "0%"},
        {"empty file: range 0, a position", 0, 10, 0, false, 0, "0%"},
        {"negative total (wrapped size)", -100, 50, 0, false, 0, "0%"},
        {"negative new total", 100, 50, -1, false, 0, "0%"},
        {"negative position", kNone, -5, 0, false, 0, "0%"},
        {"largest position of a total of 1", 1, kMax, 0, false, 100, "100%"},
        {"64-bit total above 2^32", kNone, int64_t{1} << 32, kSixGiB, false, 66, "66%"},
        {"64-bit position and range", int64_t{1} << 34, int64_t{1} << 33, 0, false, 50, "50%"},
        {"range alone", 500, kNone, 0, false, 0, "0%"},
        {"complete keeps the percentage", kNone, 40, 0, true, 40, "100%"},
        {"complete of an empty file", 0, 0, 0, true, 0, "100%"},
    };
    for (const Case& c : cases) {
        CSkinProgressCtrl ctrl;
        if (c.nRange != kNone) ctrl.SetRange(0, c.nRange);
        if (c.nPos != kNone) {
            EXPECT_EQ(ctrl.SetPos(c.nPos, c.nNewTotal), 0) << c.szWhat;
        }
        if (c.bComplete) ctrl.SetComplete();
        EXPECT_EQ(ctrl.GetPercent(), c.nPercent) << c.szWhat;
        EXPECT_EQ(std::string(ctrl.GetText()), c.szText) << c.szWhat;
    }
    CSkinProgressCtrl ctrl;  // a new range starts the bar again
    ctrl.SetPos(70);
    ctrl.SetRange(0, 500);
    EXPECT_EQ(ctrl.GetPercent(), 0);
    EXPECT_EQ(std::string(ctrl.GetText()), "0%");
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

std::atomic<int> s_skinWrongThreadCalls{0};

void CountSkinWrongThreadCall(const char*, const char*, int) {
    ++s_skinWrongThreadCalls;
}

// The worker thread must reach the controls and the figures only through the dialog's messages.
TEST(SkinProgressCtrl, CallsFromAnotherThreadAreReported) {
    platform::testing::FakeClock clock;
    CSkinProgressCtrl bar;
    CSkinStatic panel;
    CTransferStat stat;
    ASSERT_TRUE(panel.AddLine("Tohoma", 11, 600, RGB(204, 204, 204), RECT{0, 0, 450, 20}, DT_SINGLELINE));
    platform::SetThreadRoleFailureHandler(&CountSkinWrongThreadCall);
    s_skinWrongThreadCalls = 0;
    std::thread([&] {
        bar.SetPos(10);
        panel.SetLineText(0, "worker");
        stat.Update(10);  // with the speed it updates: two calls
    }).join();
    const int nOnTheDialogsThread = [&] {
        const int nBefore = s_skinWrongThreadCalls.load();
        bar.SetPos(20);
        panel.SetLineText(0, "dialog");
        stat.Update(20);
        return s_skinWrongThreadCalls.load() - nBefore;
    }();
    platform::SetThreadRoleFailureHandler(nullptr);
#if defined(KV_VALIDATE) && KV_VALIDATE
    EXPECT_EQ(s_skinWrongThreadCalls.load(), 4);
#endif
    EXPECT_EQ(nOnTheDialogsThread, 0);
}

}  // namespace
