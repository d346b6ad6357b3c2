// A player's quick clicks on the demo map: WinMain in-process on llvmpipe (offscreen SDL) with
// KV_TRAINING_MAP naming the demo map, driven only by SDL events a desktop would send and judged
// only by the frames the player sees. Once the start-up picture is closed with Escape, the
// soldier's arms show, the view has settled and the round's opening has given the crosshair back,
// the player clicks the left button ten times, each press and its release a moment apart, well
// within one frame (both reach the program before it draws again), and waits between the clicks
// for the carbine to be ready again. Each click must fire one round: the magazine count on the
// weapon panel falls by one after each, from the full 30 to 20, which the frames show without
// knowing the digits' shapes: the units digit changes after every click, never shows the full
// magazine's 0 before the tenth click and shows it again after it, and the tens digit reads as
// after the first click (2) once the tenth has fired. A click that fired nothing leaves the
// units digit as it was; one that fired two rounds leaves the count below 20 after the tenth.
#include "game/client/tests/ClientRunFixture.h"
#include "game/client/tests/FramePixels.h"
#include "tools/kvcontent/ContentRows.h"

#include <kv/testing/SdlEventInjector.h>
#include <kv/testing/WaitFactor.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace hands_play {

using Clock = std::chrono::steady_clock;

struct Frame {
    std::vector<std::uint32_t> px;
    UINT nWidth = 0;
    UINT nHeight = 0;
    [[nodiscard]] bool Valid() const {
        return !px.empty() && px.size() == static_cast<std::size_t>(nWidth) * nHeight;
    }
};

// A part of the frame, in fractions of its width and height.
struct Area {
    float x0, x1, y0, y1;
};

// The weapon panel's magazine count: three digit cells of 23 x 30 from 111, 685 of the 1024 x 768
// screen (hundreds, tens, units; a leading zero is left blank).
constexpr Area kTensDigit{134.0f / 1024, 157.0f / 1024, 685.0f / 768, 715.0f / 768};
constexpr Area kUnitsDigit{157.0f / 1024, 180.0f / 1024, 685.0f / 768, 715.0f / 768};
// Left of the middle of the screen: the start-up picture's band beside the line under the game's
// name, in the picture's own blue while it is shown.
constexpr Area kPictureMiddle{316.0f / 1024, 348.0f / 1024, 368.0f / 768, 400.0f / 768};
// The hands and the weapon, low on the right of the middle.
constexpr Area kHeldWeapon{0.4f, 0.9f, 0.55f, 1.0f};
// The upper stroke of the crosshair, hidden while the round's opening turns the view.
constexpr Area kCrosshairStroke{512.0f / 1024, 513.0f / 1024, 357.0f / 768, 365.0f / 768};

constexpr int kClicks = 10;
// A digit cell whose pixels differ in more than this many places shows another digit.
constexpr int kDigitChanged = 8;
constexpr int kDigitSame = 2;

constexpr std::chrono::milliseconds kLookInterval{250};  // how often the waiting player looks
constexpr std::chrono::milliseconds kFrameGap{30};       // between looks while watching the count
constexpr std::chrono::milliseconds kStillGap{250};
constexpr long kStillPasses = 3;
constexpr int kSettledLooks = 4;
// After a round has left, the player waits this long before his next click: the carbine's cycle.
constexpr std::chrono::milliseconds kClickGap{400};
constexpr std::chrono::seconds kArriveLimit{150};
constexpr std::chrono::seconds kSettleLimit{30};
constexpr std::chrono::seconds kShotLimit{5};  // a click until the count falls

int Red(std::uint32_t c) {
    return static_cast<int>((c >> 16) & 0xFF);
}
int Green(std::uint32_t c) {
    return static_cast<int>((c >> 8) & 0xFF);
}
int Blue(std::uint32_t c) {
    return static_cast<int>(c & 0xFF);
}

template <class Pred>
int CountWhere(const Frame& f, const Area& a, Pred pred) {
    if (!f.Valid()) return 0;
    const auto x0 = static_cast<UINT>(a.x0 * static_cast<float>(f.nWidth));
    const auto x1 = static_cast<UINT>(a.x1 * static_cast<float>(f.nWidth));
    const auto y0 = static_cast<UINT>(a.y0 * static_cast<float>(f.nHeight));
    const auto y1 = static_cast<UINT>(a.y1 * static_cast<float>(f.nHeight));
    int n = 0;
    for (UINT y = y0; y < y1 && y < f.nHeight; ++y)
        for (UINT x = x0; x < x1 && x < f.nWidth; ++x)
            n += pred(f.px[static_cast<std::size_t>(y) * f.nWidth + x]) ? 1 : 0;
    return n;
}

int AreaPixels(const Frame& f, const Area& a) {
    return CountWhere(f, a, [](std::uint32_t) { return true; });
}

// Team A's sleeves, the blue of its soldiers (blue well above red and green), under the map's sun.
bool ArmsColoured(std::uint32_t c) {
    const int r = Red(c), g = Green(c), b = Blue(c);
    return b > 90 && b > r + 60 && b > g + 30;
}

// The English start-up picture's own blue (0x305878), not the lobby's light sky behind it.
bool StartUpBlue(std::uint32_t c) {
    return Red(c) < 80 && Green(c) >= 60 && Green(c) < 120 && Blue(c) >= 90 && Blue(c) < 160;
}

bool Pale(std::uint32_t c) {
    return std::min({Red(c), Green(c), Blue(c)}) >= 180;
}

// Pixels of the area whose colour differs between the frames by more than 40 on some channel; -1
// when the frames do not compare.
int CountChanged(const Frame& a, const Frame& b, const Area& area) {
    const auto at = [](float fPart, UINT nSide) { return static_cast<LONG>(fPart * static_cast<float>(nSide)); };
    const RECT rc{at(area.x0, a.nWidth), at(area.y0, a.nHeight), at(area.x1, a.nWidth), at(area.y1, a.nHeight)};
    return client_test::CountChangedPixels({a.px, a.nWidth, a.nHeight}, {b.px, b.nWidth, b.nHeight}, rc, 40);
}

bool SameDigit(const Frame& a, const Frame& b, const Area& cell) {
    const int n = CountChanged(a, b, cell);
    return n >= 0 && n <= kDigitSame;
}
bool OtherDigit(const Frame& a, const Frame& b, const Area& cell) {
    return CountChanged(a, b, cell) > kDigitChanged;
}

// What the player saw, kept by the main thread's poller and judged once WinMain has returned.
struct ClicksPlay {
    enum Step { kArriving, kSettling, kClicking, kWaiting, kDone };
    Step nStep = kArriving;
    Clock::time_point stepStart;
    Clock::time_point lastLook;
    long nPasses = 0;
    std::unique_ptr<platform::testing::SdlEventInjector> pInput;
    Frame restLook;
    Clock::time_point restLookAt;
    long nRestLookPass = 0;
    int nStillLooks = 0;
    bool bPictureClosed = false;
    bool bTimedOut = false;
    Frame last;
    // counts[0]: the full magazine before the first click; counts[k]: once the k-th click's round
    // has left (or the wait for it gave up).
    std::vector<Frame> counts;
    std::vector<int> gaveUp;  // the clicks after which the count never changed
};
ClicksPlay s_clicks;

Frame Look() {
    Frame f;
    f.px = client_test::ReadClientBackBuffer(&f.nWidth, &f.nHeight);
    return f;
}

void Next(ClicksPlay& s, ClicksPlay::Step nStep) {
    s.nStep = nStep;
    s.stepStart = Clock::now();
    s.restLook = Frame{};
}

bool Since(const ClicksPlay& s, Clock::duration d) {
    return Clock::now() - s.stepStart >= d;
}

bool LookNow(ClicksPlay& s, Clock::duration interval) {
    const Clock::time_point now = Clock::now();
    if (now - s.lastLook < interval) return false;
    s.lastLook = now;
    return true;
}

bool ArmsInView(const Frame& f) {
    return CountWhere(f, kHeldWeapon, ArmsColoured) * 50 >= AreaPixels(f, kHeldWeapon);
}

// A quick click: the press and the release reach the program together, before its next frame.
void QuickClick(ClicksPlay& s) {
    s.pInput->MouseButton(0, true);
    s.pInput->MouseButton(0, false);
}

void EndPlay(ClicksPlay& s) {
    if (s.pInput != nullptr) s.pInput->Close();  // the window's close button
    Next(s, ClicksPlay::kDone);
}

void ClicksPoller() {
    ClicksPlay& s = s_clicks;
    if (s.nStep == ClicksPlay::kDone || g_hMainWnd == nullptr || g_pGameApp == nullptr ||
        g_pGameApp->m_pd3dDevice == nullptr)
        return;
    ++s.nPasses;
    if (s.pInput == nullptr) {
        s.pInput = std::make_unique<platform::testing::SdlEventInjector>(g_hMainWnd);
        s.pInput->Focus(true);
        Next(s, ClicksPlay::kArriving);
    }
    const bool bArriving = s.nStep == ClicksPlay::kArriving || s.nStep == ClicksPlay::kSettling;
    if (bArriving &&
        Since(s, platform::testing::Scaled(s.nStep == ClicksPlay::kArriving ? kArriveLimit : kSettleLimit))) {
        s.bTimedOut = true;
        EndPlay(s);
        return;
    }
    switch (s.nStep) {
        case ClicksPlay::kArriving: {
            if (!LookNow(s, kLookInterval)) return;
            s.last = Look();
            if (!s.bPictureClosed) {
                if (CountWhere(s.last, kPictureMiddle, StartUpBlue) * 10 < AreaPixels(s.last, kPictureMiddle) * 9)
                    return;
                s.pInput->KeyDown(VK_ESCAPE);
                s.pInput->KeyUp(VK_ESCAPE);
                s.bPictureClosed = true;
                return;
            }
            if (ArmsInView(s.last)) Next(s, ClicksPlay::kSettling);
            return;
        }
        case ClicksPlay::kSettling: {
            // Settled once several looks in a row, each a moment and a few frames after the last,
            // show the arms and the weapon nearly alike, and the crosshair is back.
            const Clock::time_point now = Clock::now();
            if (s.restLook.Valid() && (now - s.restLookAt < kStillGap || s.nPasses - s.nRestLookPass < kStillPasses))
                return;
            Frame f = Look();
            const int nChanged = s.restLook.Valid() ? CountChanged(s.restLook, f, kHeldWeapon) : -1;
            const bool bStill = nChanged >= 0 && nChanged * 100 <= AreaPixels(f, kHeldWeapon) * 15;
            s.restLook = f;
            s.restLookAt = now;
            s.nRestLookPass = s.nPasses;
            s.nStillLooks = bStill ? s.nStillLooks + 1 : 0;
            s.last = std::move(f);
            if (s.nStillLooks < kSettledLooks) return;
            if (CountWhere(s.last, kCrosshairStroke, Pale) * 10 < AreaPixels(s.last, kCrosshairStroke) * 8) return;
            s.counts.push_back(s.last);
            QuickClick(s);
            Next(s, ClicksPlay::kClicking);
            return;
        }
        case ClicksPlay::kClicking: {
            // The player watches the count until it falls, or gives the click up.
            if (!LookNow(s, kFrameGap)) return;
            Frame f = Look();
            const bool bFell = OtherDigit(s.counts.back(), f, kUnitsDigit);
            const bool bGiveUp = Since(s, platform::testing::Scaled(kShotLimit));
            if (!bFell && !bGiveUp) return;
            if (!bFell) s.gaveUp.push_back(static_cast<int>(s.counts.size()));
            s.counts.push_back(std::move(f));
            Next(s, ClicksPlay::kWaiting);
            return;
        }
        case ClicksPlay::kWaiting:
            if (!Since(s, kClickGap)) return;
            if (static_cast<int>(s.counts.size()) > kClicks) {
                // A last look a moment later: the count stays where the tenth round left it.
                s.last = Look();
                EndPlay(s);
                return;
            }
            QuickClick(s);
            Next(s, ClicksPlay::kClicking);
            return;
        default:
            return;
    }
}

class ClientPlayHandsTest : public client_test::ClientInstallTest {
protected:
    void SetUp() override {
        ClientInstallTest::SetUp();
        s_clicks = ClicksPlay{};
        ASSERT_EQ(::setenv("KV_TRAINING_MAP", kvcontent::kDemoMapName, 1), 0);
    }
    void TearDown() override {
        s_clicks.pInput.reset();
        ::unsetenv("KV_TRAINING_MAP");
        ClientInstallTest::TearDown();
    }
    static void Write(const char* szName, const Frame& f) {
        ASSERT_TRUE(f.Valid()) << szName << " was not seen";
        WriteFrame(szName, f.nWidth, f.nHeight, f.px, "hands");
    }
};

TEST_F(ClientPlayHandsTest, PlayQuickClicksFireARoundEach) {
    int nResult = -1;
    const std::string strLog = RunClient(&ClicksPoller, &nResult, std::chrono::seconds(150));
    EXPECT_EQ(nResult, 0);
    ClicksPlay& s = s_clicks;
    if (s.bTimedOut && s.last.Valid()) Write("clicks-timed-out.png", s.last);
    ASSERT_FALSE(s.bTimedOut) << "the soldier never came in or the view never settled\n" << strLog;
    ASSERT_EQ(s.nStep, ClicksPlay::kDone) << strLog;
    ASSERT_EQ(static_cast<int>(s.counts.size()), kClicks + 1);
    Write("clicks-full.png", s.counts[0]);
    Write("clicks-after-5.png", s.counts[5]);
    Write("clicks-after-10.png", s.counts[kClicks]);
    Write("clicks-later.png", s.last);

    std::string strLost;
    for (const int k : s.gaveUp) strLost += " " + std::to_string(k);
    EXPECT_TRUE(s.gaveUp.empty()) << "clicks that fired nothing:" << strLost;
    // Each click took one round off the count: the units digit changed after every one, and came
    // round to the full magazine's 0 only with the tenth.
    for (int k = 1; k <= kClicks; ++k) {
        EXPECT_TRUE(OtherDigit(s.counts[k - 1], s.counts[k], kUnitsDigit)) << "click " << k << " fired nothing";
        if (k < kClicks) {
            EXPECT_TRUE(OtherDigit(s.counts[0], s.counts[k], kUnitsDigit)) << "click " << k << ": back at 0";
        }
    }
    EXPECT_TRUE(SameDigit(s.counts[0], s.counts[kClicks], kUnitsDigit)) << "ten clicks did not fire ten rounds";
    // 30 less one is 29: the tens digit fell with the first round, and 20 keeps it.
    EXPECT_TRUE(OtherDigit(s.counts[0], s.counts[1], kTensDigit)) << "the first round did not leave 29";
    EXPECT_TRUE(SameDigit(s.counts[1], s.counts[kClicks], kTensDigit)) << "ten clicks did not leave 20";
    // Nothing more fired once the clicks had stopped.
    EXPECT_TRUE(SameDigit(s.counts[kClicks], s.last, kUnitsDigit)) << "the count fell on its own";
}

}  // namespace hands_play
