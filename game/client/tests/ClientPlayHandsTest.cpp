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
// Tapping, he clicks a third of a second after his last click (once its round has left): each tap
// fires too, though the desktop takes every second tap for a double click's second press.
// The player also walks into the demo car, and drives it (see CarPlay): walking into its side
// stops him there, outside it; a 3-second drive flat out ends with the car at rest on its wheels
// farther on, as the radar's picture of the level shows, and F puts him on his feet beside it.
// And he dies and comes back (see ReturnPlay): the weapon panel and his hands show the same weapon,
// and his first click acts.
#include "game/client/tests/ClientRunFixture.h"
#include "game/client/tests/FramePixels.h"
#include "game/client/tests/SpawnMapMarks.h"
#include "tools/kvcontent/ContentRows.h"

#include <kv/testing/SdlEventInjector.h>
#include <kv/testing/WaitFactor.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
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
// Tapping, he presses again this long after his last press (once its round has left): a held
// trigger fires a round each tenth of a second and a half, so the carbine is ready long before.
constexpr std::chrono::milliseconds kTapEvery{300};
// The desktop's double click as SDL counts it (its default time and radius): a press within this
// time of the last one, at the same spot, is the next of a run of clicks (the event's clicks 2, 3
// ...), and the window layer makes an even one a double-click message, as a desktop does for a
// window class that asks for them.
constexpr std::chrono::milliseconds kDoubleClickTime{500};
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
    const auto at = [](float fPart, UINT nSide) {
        return static_cast<LONG>(fPart * static_cast<float>(nSide));
    };
    const RECT rc{at(area.x0, a.nWidth), at(area.y0, a.nHeight), at(area.x1, a.nWidth),
                  at(area.y1, a.nHeight)};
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
// The player's way into the round, as every case here plays it: he closes the start-up picture
// with Escape, waits for his soldier's arms and for the view to settle (several looks in a row, each
// a moment and a few frames after the last, show the arms and the weapon nearly alike) with the
// crosshair back.
struct Arrival {
    Frame restLook;
    Clock::time_point restLookAt;
    long nRestLookPass = 0;
    int nStillLooks = 0;
    bool bPictureClosed = false;
    bool bArmsSeen = false;
};

struct ClicksPlay {
    enum Step { kArriving, kClicking, kWaiting, kDone };
    bool bTapping = false;  // the next press kTapEvery after the last one, not kClickGap after its round
    Step nStep = kArriving;
    Clock::time_point stepStart;
    Clock::time_point lastLook;
    long nPasses = 0;
    std::unique_ptr<platform::testing::SdlEventInjector> pInput;
    Arrival arrival;
    bool bTimedOut = false;
    Frame last;
    // counts[0]: the full magazine before the first click; counts[k]: once the k-th click's round
    // has left (or the wait for it gave up).
    std::vector<Frame> counts;
    std::vector<int> gaveUp;  // the clicks after which the count never changed
    Clock::time_point lastPress;
    int nClickRun = 0;                   // the clicks count SDL gave the last press
    std::vector<long long> pressGapsMs;  // from each press to the next
    int nDoubleClicks = 0;               // presses that came as the second of a double click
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
}

bool Since(Clock::time_point start, Clock::duration d) {
    return Clock::now() - start >= d;
}
bool Since(const ClicksPlay& s, Clock::duration d) {
    return Since(s.stepStart, d);
}

bool LookNow(Clock::time_point& lastLook, Clock::duration interval) {
    const Clock::time_point now = Clock::now();
    if (now - lastLook < interval) return false;
    lastLook = now;
    return true;
}
bool LookNow(ClicksPlay& s, Clock::duration interval) {
    return LookNow(s.lastLook, interval);
}

bool ArmsInView(const Frame& f) {
    return CountWhere(f, kHeldWeapon, ArmsColoured) * 50 >= AreaPixels(f, kHeldWeapon);
}

// One look on the way in (from a poller, every pass): true once the view has settled with the arms
// and the crosshair in it; `last` keeps the frame of the last look.
bool Arrive(Arrival& a, platform::testing::SdlEventInjector& input, long nPasses, Clock::time_point& lastLook,
            Frame& last) {
    if (!a.bArmsSeen) {
        if (!LookNow(lastLook, kLookInterval)) return false;
        last = Look();
        if (!a.bPictureClosed) {
            if (CountWhere(last, kPictureMiddle, StartUpBlue) * 10 < AreaPixels(last, kPictureMiddle) * 9)
                return false;
            input.KeyDown(VK_ESCAPE);
            input.KeyUp(VK_ESCAPE);
            a.bPictureClosed = true;
            return false;
        }
        a.bArmsSeen = ArmsInView(last);
        return false;
    }
    const Clock::time_point now = Clock::now();
    if (a.restLook.Valid() && (now - a.restLookAt < kStillGap || nPasses - a.nRestLookPass < kStillPasses))
        return false;
    Frame f = Look();
    const int nChanged = a.restLook.Valid() ? CountChanged(a.restLook, f, kHeldWeapon) : -1;
    const bool bStill = nChanged >= 0 && nChanged * 100 <= AreaPixels(f, kHeldWeapon) * 15;
    a.restLook = f;
    a.restLookAt = now;
    a.nRestLookPass = nPasses;
    a.nStillLooks = bStill ? a.nStillLooks + 1 : 0;
    last = std::move(f);
    return a.nStillLooks >= kSettledLooks &&
           CountWhere(last, kCrosshairStroke, Pale) * 10 >= AreaPixels(last, kCrosshairStroke) * 8;
}

// A quick click: the press and the release reach the program together, before its next frame. The
// press carries the clicks count the desktop's SDL gives it: one more than the last press's when it
// comes within the double-click time of it (the pointer stays where it is), else 1.
void QuickClick(ClicksPlay& s) {
    const Clock::time_point now = Clock::now();
    const bool bFirst = s.lastPress == Clock::time_point{};
    if (!bFirst) {
        s.pressGapsMs.push_back(
            std::chrono::duration_cast<std::chrono::milliseconds>(now - s.lastPress).count());
    }
    s.nClickRun = !bFirst && now - s.lastPress < kDoubleClickTime ? s.nClickRun + 1 : 1;
    s.lastPress = now;
    if (s.nClickRun % 2 == 0) ++s.nDoubleClicks;
    s.pInput->MouseButton(0, true, s.nClickRun);
    s.pInput->MouseButton(0, false, s.nClickRun);
}

void EndPlay(ClicksPlay& s) {
    if (s.pInput != nullptr) s.pInput->Close();  // the window's close button
    Next(s, ClicksPlay::kDone);
}

// The start of a poller's pass: false until the window and the device are up, and once the play is
// done; the first pass puts the player's hands on the window (*pbFirst).
bool BeginPass(std::unique_ptr<platform::testing::SdlEventInjector>& pInput, long& nPasses, bool bDone,
               bool* pbFirst) {
    *pbFirst = false;
    if (bDone || g_hMainWnd == nullptr || g_pGameApp == nullptr || g_pGameApp->m_pd3dDevice == nullptr)
        return false;
    ++nPasses;
    if (pInput == nullptr) {
        pInput = std::make_unique<platform::testing::SdlEventInjector>(g_hMainWnd);
        pInput->Focus(true);
        *pbFirst = true;
    }
    return true;
}

void ClicksPoller() {
    ClicksPlay& s = s_clicks;
    bool bFirst = false;
    if (!BeginPass(s.pInput, s.nPasses, s.nStep == ClicksPlay::kDone, &bFirst)) return;
    if (bFirst) Next(s, ClicksPlay::kArriving);
    if (s.nStep == ClicksPlay::kArriving &&
        Since(s, platform::testing::Scaled(s.arrival.bArmsSeen ? kSettleLimit : kArriveLimit))) {
        s.bTimedOut = true;
        EndPlay(s);
        return;
    }
    switch (s.nStep) {
        case ClicksPlay::kArriving: {
            const bool bArmsSeen = s.arrival.bArmsSeen;
            const bool bSettled = Arrive(s.arrival, *s.pInput, s.nPasses, s.lastLook, s.last);
            if (!bArmsSeen && s.arrival.bArmsSeen) s.stepStart = Clock::now();  // the settling's own bound
            if (!bSettled) return;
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
            if (s.bTapping ? !Since(s.lastPress, kTapEvery) : !Since(s, kClickGap)) return;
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

// The demo car, played two ways. The player turns to the car (it stands on his right as the round's
// opening leaves him facing the crate), keeping its paint in the middle of his view, and walks up
// to it with W. Walking into it, he stops there, lifts his eyes until the hull's top edge lies low in
// his view and holds W for 3 s more, turning to keep the car ahead (he slides along its side): he
// stays outside it, and his looks at 2, 2.5 and 3 s show the car before him with the hull's top edge
// and the world over it (from inside the body its walls and roof would stand over his head).
// Driving it, he lets go of W at the car, puts the crosshair on the paint and presses F; in the
// driver's seat, once the view has come to rest, he holds W for 3 s (and on until the radar shows
// the car some metres on), lets go, waits until the view stands still again and presses F to get
// out; on his feet he turns to the car.
using client_test::CarPaint;

// The world between the display's top and its panels.
constexpr Area kWorldView{0.0f, 1.0f, 100.0f / 768, 640.0f / 768};
// Inside the crosshair's strokes: what the player aims at.
constexpr Area kCrosshairMiddle{492.0f / 1024, 532.0f / 1024, 364.0f / 768, 404.0f / 768};
// The middle half of the view, above his hands: at the car's side its paint fills this (as a hundredth).
constexpr Area kViewMiddle{256.0f / 1024, 768.0f / 1024, 200.0f / 768, 480.0f / 768};
constexpr int kCarFillsTheMiddle = 60;
// The ridden vehicle's panel above the weapon's, and the driver's view from behind the car right of
// the panels.
constexpr Area kVehiclePanel{40.0f / 1024, 245.0f / 1024, 410.0f / 768, 470.0f / 768};
constexpr Area kDriverView{260.0f / 1024, 1.0f, 300.0f / 768, 1.0f};
// The radar in the top right corner: its middle and the radius its picture shows clearly within
// (on the 1024 x 768 screen); a unit moved shifts the picture by a quarter pixel.
constexpr int kRadarX = 896, kRadarY = 128, kRadarClear = 88;
constexpr float kRadarPixelsPerUnit = 0.25f;

constexpr std::chrono::milliseconds kTurnLook{150};
constexpr std::chrono::seconds kHeld{3};  // W held: into the car's side, or driving it
// Driving, he holds W for the 3 s and on until the radar shows the car some metres from where it
// stood: on a machine too slow for the frame rate the physics drops frames over a fifth of a
// second, and the car moves only in the others. (At the client's frame rates 3 s carry it some 300
// units, onto the bank at the map's edge, about 220 units ahead.)
constexpr float kDriveOut = 120.0f;
constexpr std::chrono::milliseconds kRadarLook{500};
constexpr std::chrono::milliseconds kStillLookGap{1000};
constexpr std::chrono::seconds kCarStepLimit{40};

bool DarkPanel(std::uint32_t c) {
    return Red(c) < 80 && Green(c) < 90 && Blue(c) < 100;
}

int PercentWhere(const Frame& f, const Area& a, bool (*pred)(std::uint32_t)) {
    const int n = AreaPixels(f, a);
    return n == 0 ? 0 : CountWhere(f, a, pred) * 100 / n;
}

// Where the car's paint shows in the world's part of the view: its middle, as an offset from the
// view's middle in pixels; false when hardly any shows.
bool CarOffset(const Frame& f, int* pnX, int* pnY) {
    if (!f.Valid()) return false;
    const int w = static_cast<int>(f.nWidth), h = static_cast<int>(f.nHeight);
    long nSumX = 0, nSumY = 0, nCount = 0;
    for (int y = h * 100 / 768; y < h * 640 / 768; y += 4)
        for (int x = 0; x < w; x += 4)
            if (CarPaint(f.px[static_cast<std::size_t>(y) * f.nWidth + x])) {
                nSumX += x;
                nSumY += y;
                ++nCount;
            }
    if (nCount < 20) return false;
    *pnX = static_cast<int>(nSumX / nCount) - w / 2;
    *pnY = static_cast<int>(nSumY / nCount) - h / 2;
    return true;
}

// The paint's extent in the view: the columns and the rows that hold a run of it (a few stray
// pixels of orange elsewhere count for nothing).
struct PaintExtent {
    int nColumns = 0, nRows = 0;
};
PaintExtent CarPaintExtent(const Frame& f) {
    PaintExtent e;
    if (!f.Valid()) return e;
    const int w = static_cast<int>(f.nWidth), h = static_cast<int>(f.nHeight);
    const int y0 = h * 100 / 768, y1 = h * 640 / 768;
    std::vector<int> columns(static_cast<std::size_t>(w), 0), rows(static_cast<std::size_t>(h), 0);
    for (int y = y0; y < y1; ++y)
        for (int x = 0; x < w; ++x)
            if (CarPaint(f.px[static_cast<std::size_t>(y) * f.nWidth + x])) {
                ++columns[static_cast<std::size_t>(x)];
                ++rows[static_cast<std::size_t>(y)];
            }
    e.nColumns =
        static_cast<int>(std::count_if(columns.begin(), columns.end(), [](int n) { return n >= 4; }));
    e.nRows = static_cast<int>(std::count_if(rows.begin(), rows.end(), [](int n) { return n >= 4; }));
    return e;
}

struct CarPlay {
    enum Step {
        kArriving,
        kFacing,
        kWalking,
        kLookingUp,
        kPushing,
        kAiming,
        kEntering,
        kParking,
        kDriving,
        kRolling,
        kLeaving,
        kTurningToTheCar,
        kDone
    };
    bool bDrive = false;     // drives the car; else walks into it
    bool bHoldOnly = false;  // walking into it: W held from the first aim on, without turning
    Step nStep = kArriving;
    const char* szStoppedAt = "";  // the step a bound ended
    Clock::time_point stepStart;
    Clock::time_point lastLook;
    long nPasses = 0;
    long nTurnedAtPass = 0;
    std::unique_ptr<platform::testing::SdlEventInjector> pInput;
    Arrival arrival;
    Frame last;
    std::vector<Frame> pushLooks;  // walking into the car: at 2, 2.5 and 3 s of it
    std::vector<Frame> heldLooks;  // W held without turning: 2, 3, 4 and 5 s after he came to the car
    bool bAtTheCar = false;
    Clock::time_point atTheCarSince;
    Frame atTheCar, parked, released, stopped, out;
    Clock::time_point lastRadarLook, lastStillLook;
    Frame stillLook;
    int nStillLooks = 0;
};
CarPlay s_car;

const char* CarStepName(CarPlay::Step n) {
    static constexpr const char* kNames[] = {
        "arriving", "facing",  "walking", "looking up",         "pushing", "aiming", "entering", "parking",
        "driving",  "rolling", "leaving", "turning to the car", "done"};
    return kNames[n];
}

void NextCar(CarPlay& s, CarPlay::Step nStep) {
    s.nStep = nStep;
    s.stepStart = Clock::now();
    s.nStillLooks = 0;
}

void EndCar(CarPlay& s) {
    if (s.pInput != nullptr) {
        s.pInput->KeyUp('W');
        s.pInput->Close();
    }
    NextCar(s, CarPlay::kDone);
}

// A turn of the view with the mouse, once the frames after the last one have been drawn, so that
// he judges every turn on what it showed.
void TurnTowards(CarPlay& s, const Frame& f, int dx, int dy) {
    if (s.nPasses - s.nTurnedAtPass < 5 || (dx == 0 && dy == 0)) return;
    s.pInput->MouseMove(static_cast<int>(f.nWidth) / 2 + dx, static_cast<int>(f.nHeight) / 2 + dy, dx, dy);
    s.nTurnedAtPass = s.nPasses;
}
int AimStep(int nOffset) {
    if (std::abs(nOffset) <= 8) return 0;
    return nOffset / 6 != 0 ? nOffset / 6 : (nOffset < 0 ? -2 : 2);
}
// Keeps the car in the middle of the view (across only, when bLevel: his eyes stay where he set
// them); where it shows nowhere he looks round to his right. Walking into the car at a slant he
// slides along its side: turning after its middle brings him round to face the side squarely.
void KeepTheCarAhead(CarPlay& s, const Frame& f, bool bLevel = false) {
    int nX = 0, nY = 0;
    if (CarOffset(f, &nX, &nY))
        TurnTowards(s, f, bLevel ? 2 * AimStep(nX) : AimStep(nX), bLevel ? 0 : AimStep(nY));
    else
        TurnTowards(s, f, 120, 0);
}
// The row of the hull's top edge in the column at the share fX of the view's width: the first row
// from the world view's top where a run of the car's paint starts; -1 where none shows.
int PaintTopRow(const Frame& f, float fX) {
    if (!f.Valid()) return -1;
    const int h = static_cast<int>(f.nHeight), x = static_cast<int>(fX * static_cast<float>(f.nWidth));
    for (int y = h * 100 / 768; y + 4 < h * 640 / 768; ++y) {
        int nRun = 0;
        for (int k = 0; k < 4; ++k)
            nRun += CarPaint(f.px[static_cast<std::size_t>(y + k) * f.nWidth + x]) ? 1 : 0;
        if (nRun == 4) return y;
    }
    return -1;
}

// The row of the hull's top edge ahead of him, read across the middle of the view (nine columns from
// three tenths to seven tenths of its width, so that a name tag, the crosshair or a stripe of the
// paint in one column does not decide it): the median of the columns that show an edge, -1 when
// fewer than five do.
int HullTopRow(const Frame& f) {
    std::vector<int> rows;
    for (int k = 0; k <= 8; ++k) {
        const int nRow = PaintTopRow(f, 0.30f + 0.05f * static_cast<float>(k));
        if (nRow >= 0) rows.push_back(nRow);
    }
    if (rows.size() < 5) return -1;
    std::sort(rows.begin(), rows.end());
    return rows[rows.size() / 2];
}

// Whether the view stood still since the look before: the driver's view changes in a few hundred
// pixels at most (the wheels, the water) where a rolling car changes thousands.
bool StillSince(const Frame& a, const Frame& b) {
    const int n = CountChanged(a, b, kDriverView);
    return n >= 0 && n <= 250;
}

// How far the radar's picture of the level moved between two looks: the units the viewed vehicle
// went, as the crow flies.
client_test::CRadarShift RadarShift(const Frame& a, const Frame& b) {
    return client_test::FindRadarShift({a.px, a.nWidth, a.nHeight}, {b.px, b.nWidth, b.nHeight},
                                       kRadarX * static_cast<int>(a.nWidth) / 1024,
                                       kRadarY * static_cast<int>(a.nHeight) / 768, kRadarClear, 120);
}
float RadarDistance(const Frame& a, const Frame& b) {
    const client_test::CRadarShift shift = RadarShift(a, b);
    return std::hypot(static_cast<float>(shift.dx), static_cast<float>(shift.dy)) / kRadarPixelsPerUnit;
}

void CarPoller() {
    CarPlay& s = s_car;
    bool bFirst = false;
    if (!BeginPass(s.pInput, s.nPasses, s.nStep == CarPlay::kDone, &bFirst)) return;
    if (bFirst) NextCar(s, CarPlay::kArriving);
    const auto limit = s.nStep == CarPlay::kArriving ? kArriveLimit : kCarStepLimit;
    if (Since(s.stepStart, platform::testing::Scaled(limit))) {
        s.szStoppedAt = CarStepName(s.nStep);
        EndCar(s);
        return;
    }
    if (s.nStep == CarPlay::kArriving) {
        if (Arrive(s.arrival, *s.pInput, s.nPasses, s.lastLook, s.last)) NextCar(s, CarPlay::kFacing);
        return;
    }
    if (!LookNow(s.lastLook, kTurnLook)) return;
    Frame f = Look();
    switch (s.nStep) {
        case CarPlay::kFacing: {
            int nX = 0, nY = 0;
            if (CarOffset(f, &nX, &nY) && std::abs(nX) < 40 && std::abs(nY) < 60) {
                s.pInput->KeyDown('W');
                NextCar(s, CarPlay::kWalking);
            } else {
                KeepTheCarAhead(s, f);
            }
            break;
        }
        case CarPlay::kWalking:
            if (s.bHoldOnly) {
                // No turn and no let-go: once the car's paint first fills the middle of his view, a
                // look 2, 3, 4 and 5 s later (a loaded machine's dropped frames slow the walk, not
                // what it comes to).
                if (s.heldLooks.empty() && !s.bAtTheCar) {
                    if (PercentWhere(f, kViewMiddle, CarPaint) >= kCarFillsTheMiddle) {
                        s.bAtTheCar = true;
                        s.atTheCar = f;
                        s.atTheCarSince = Clock::now();
                    }
                    break;
                }
                const auto since = Clock::now() - s.atTheCarSince;
                if (since >= std::chrono::seconds(2 + static_cast<int>(s.heldLooks.size())))
                    s.heldLooks.push_back(f);
                if (s.heldLooks.size() >= 4) {
                    s.last = f;
                    EndCar(s);
                }
                break;
            }
            // At the car once its paint fills a good part of his view.
            if (PercentWhere(f, kWorldView, CarPaint) >= 18) {
                s.atTheCar = f;
                s.pInput->KeyUp('W');
                NextCar(s, s.bDrive ? CarPlay::kAiming : CarPlay::kLookingUp);
            } else {
                KeepTheCarAhead(s, f);
            }
            break;
        case CarPlay::kLookingUp: {
            // Up until the top edge lies low in his view: walking up to the side raises it.
            const int nEdge = HullTopRow(f);
            if (nEdge >= static_cast<int>(f.nHeight) * 480 / 768 && s.nPasses - s.nTurnedAtPass >= 5) {
                s.pInput->KeyDown('W');
                NextCar(s, CarPlay::kPushing);
            } else {
                TurnTowards(s, f, 0, nEdge < 0 ? 10 : -10);
            }
            break;
        }
        case CarPlay::kPushing: {
            // Still holding W into the car's side; a look at 2, 2.5 and 3 s.
            const auto held = Clock::now() - s.stepStart;
            const auto nextLook =
                std::chrono::milliseconds(2000 + 500 * static_cast<int>(s.pushLooks.size()));
            if (held >= nextLook) s.pushLooks.push_back(f);
            if (s.pushLooks.size() >= 3) {
                s.last = f;
                EndCar(s);
            } else {
                KeepTheCarAhead(s, f, true);
            }
            break;
        }
        case CarPlay::kAiming:
            if (CountWhere(f, kCrosshairMiddle, CarPaint) * 10 >= AreaPixels(f, kCrosshairMiddle) * 6) {
                s.pInput->KeyDown('F');
                s.pInput->KeyUp('F');
                NextCar(s, CarPlay::kEntering);
            } else {
                KeepTheCarAhead(s, f);
            }
            break;
        case CarPlay::kEntering:
            // In the driver's seat: the vehicle's panel shows above the weapon's.
            if (PercentWhere(f, kVehiclePanel, DarkPanel) >= 70) NextCar(s, CarPlay::kParking);
            break;
        case CarPlay::kParking:
        case CarPlay::kRolling:
            // Until the car has stood still for three looks in a row, a second apart (a loaded
            // machine's long frames move nothing, and many in a row would pass for a car at rest):
            // the view behind it, or once it has driven, the radar's picture of the level (the
            // camera sways and the wheels turn while the car creeps to a stop).
            if (!LookNow(s.lastStillLook, kStillLookGap)) break;
            s.nStillLooks = (s.nStep == CarPlay::kParking ? StillSince(s.stillLook, f)
                                                          : RadarDistance(s.stillLook, f) <= 4.0f)
                                ? s.nStillLooks + 1
                                : 0;
            s.stillLook = f;
            if (s.nStillLooks >= 3) {
                if (s.nStep == CarPlay::kParking) {
                    s.parked = f;
                    s.pInput->KeyDown('W');
                    NextCar(s, CarPlay::kDriving);
                } else {
                    s.stopped = f;
                    s.pInput->KeyDown('F');
                    s.pInput->KeyUp('F');
                    NextCar(s, CarPlay::kLeaving);
                }
            }
            break;
        case CarPlay::kDriving:
            if (Since(s.stepStart, kHeld) && LookNow(s.lastRadarLook, kRadarLook) &&
                RadarDistance(s.parked, f) >= kDriveOut) {
                s.pInput->KeyUp('W');
                s.released = f;
                NextCar(s, CarPlay::kRolling);
            }
            break;
        case CarPlay::kLeaving:
            // On his feet again: the vehicle's panel gone, his arms and weapon in view, and the view
            // settled for three looks.
            s.nStillLooks =
                PercentWhere(f, kVehiclePanel, DarkPanel) < 30 && ArmsInView(f) &&
                        CountChanged(s.last, f, kHeldWeapon) * 100 <= AreaPixels(f, kHeldWeapon) * 15
                    ? s.nStillLooks + 1
                    : 0;
            if (s.nStillLooks >= 3) NextCar(s, CarPlay::kTurningToTheCar);
            break;
        case CarPlay::kTurningToTheCar: {
            // He turns until the car stands in the middle of his view.
            int nX = 0, nY = 0;
            if (CarOffset(f, &nX, &nY) && std::abs(nX) < 60 && s.nPasses - s.nTurnedAtPass >= 5) {
                s.out = f;
                EndCar(s);
            } else {
                KeepTheCarAhead(s, f, true);
            }
            break;
        }
        default:
            break;
    }
    s.last = std::move(f);
}

// A return after a death, played the way the player does it: with the carbine in hand (2) and the
// knife (1) tried once, so that he knows both on the weapon panel and in his hands, he takes the
// carbine again and presses F4; on the spawn map he clicks his side's mark and the SPAWN button,
// and once he is back, his arms in view and the view settled, he clicks once.
// The weapon panel's name of the weapon in hand (at 110, 668 of the 1024 x 768 screen).
constexpr Area kWeaponName{110.0f / 1024, 211.0f / 1024, 660.0f / 768, 685.0f / 768};
constexpr std::chrono::milliseconds kReturnLook{100};
constexpr std::chrono::seconds kReturnStepLimit{40};
constexpr std::chrono::milliseconds kAfterClick{1500};  // he watches his hands this long after his click

struct ReturnPlay {
    enum Step { kArriving, kKnife, kCarbine, kDying, kChoosing, kComingBack, kClicked, kDone };
    Step nStep = kArriving;
    const char* szStoppedAt = "";
    Clock::time_point stepStart;
    Clock::time_point lastLook;
    long nPasses = 0;
    std::unique_ptr<platform::testing::SdlEventInjector> pInput;
    Arrival arrival;
    Frame last;
    Frame before;  // the look the step started from
    Frame prevLook;
    int nStillLooks = 0;
    Frame carbine, knife, back;  // settled looks with the carbine, the knife, and once he is back
    std::vector<Frame> afterClick;
};
ReturnPlay s_return;

const char* ReturnStepName(ReturnPlay::Step n) {
    static constexpr const char* kNames[] = {"arriving", "taking the knife", "taking the carbine", "dying",
                                             "choosing", "coming back",      "clicking",           "done"};
    return kNames[n];
}

void NextReturn(ReturnPlay& s, ReturnPlay::Step nStep, const Frame& f) {
    s.nStep = nStep;
    s.stepStart = Clock::now();
    s.before = f;
    s.nStillLooks = 0;
}

void EndReturn(ReturnPlay& s) {
    if (s.pInput != nullptr) s.pInput->Close();
    s.nStep = ReturnPlay::kDone;
}

void PressKey(ReturnPlay& s, int vk) {
    s.pInput->KeyDown(vk);
    s.pInput->KeyUp(vk);
}

// The panel names another weapon than on the look the step started from.
bool NameChanged(const Frame& before, const Frame& f) {
    return CountChanged(before, f, kWeaponName) > 40;
}

// His hands stood still over the last few looks (the weapon change's motion is over).
bool HandsSettled(ReturnPlay& s, const Frame& f) {
    const bool bStill = s.prevLook.Valid() && ArmsInView(f) &&
                        CountChanged(s.prevLook, f, kHeldWeapon) * 100 <= AreaPixels(f, kHeldWeapon) * 3;
    s.nStillLooks = bStill ? s.nStillLooks + 1 : 0;
    s.prevLook = f;
    return s.nStillLooks >= 5;
}

// The black metal of the held weapon's area above the panels: the carbine's receiver, magazine and
// stock fill much of it, the knife's grip little of it. Counted over the area rather than matched
// pixel by pixel: the arms' idle sway moves the weapon by several pixels between two looks, which
// leaves the edges of a weapon seen at its true width unlike either look.
int BlackMetalInHands(const Frame& f) {
    if (!f.Valid()) return -1;
    const auto x0 = static_cast<UINT>(kHeldWeapon.x0 * static_cast<float>(f.nWidth));
    const auto x1 = static_cast<UINT>(kHeldWeapon.x1 * static_cast<float>(f.nWidth));
    const auto y0 = static_cast<UINT>(kHeldWeapon.y0 * static_cast<float>(f.nHeight));
    const auto y1 = static_cast<UINT>(640.0f / 768.0f * static_cast<float>(f.nHeight));  // above the panels
    int n = 0;
    for (UINT y = y0; y < y1; ++y)
        for (UINT x = x0; x < x1; ++x) {
            const std::uint32_t c = f.px[static_cast<std::size_t>(y) * f.nWidth + x];
            const int nMost = std::max({Red(c), Green(c), Blue(c)}),
                      nLeast = std::min({Red(c), Green(c), Blue(c)});
            n += nMost < 90 && nMost - nLeast < 16 && Red(c) + Green(c) + Blue(c) > 20 ? 1 : 0;
        }
    return n;
}

void ReturnPoller() {
    ReturnPlay& s = s_return;
    bool bFirst = false;
    if (!BeginPass(s.pInput, s.nPasses, s.nStep == ReturnPlay::kDone, &bFirst)) return;
    if (bFirst) s.stepStart = Clock::now();
    if (Since(s.stepStart,
              platform::testing::Scaled(s.nStep == ReturnPlay::kArriving ? std::chrono::seconds(150)
                                                                         : kReturnStepLimit))) {
        s.szStoppedAt = ReturnStepName(s.nStep);
        EndReturn(s);
        return;
    }
    if (s.nStep == ReturnPlay::kArriving) {
        if (!Arrive(s.arrival, *s.pInput, s.nPasses, s.lastLook, s.last)) return;
        // The training soldier comes in with the carbine: he tries the knife first.
        s.carbine = s.last;
        PressKey(s, '1');
        NextReturn(s, ReturnPlay::kKnife, s.last);
        return;
    }
    if (!LookNow(s.lastLook, kReturnLook)) return;
    Frame f = Look();
    switch (s.nStep) {
        case ReturnPlay::kKnife:
            if (NameChanged(s.before, f) && HandsSettled(s, f)) {
                s.knife = f;
                PressKey(s, '2');
                NextReturn(s, ReturnPlay::kCarbine, f);
            }
            break;
        case ReturnPlay::kCarbine:
            if (NameChanged(s.before, f) && HandsSettled(s, f)) {
                s.carbine = f;
                PressKey(s, VK_F4);
                NextReturn(s, ReturnPlay::kDying, f);
            }
            break;
        case ReturnPlay::kDying:
            if (client_test::SpawnMapShown({f.px, f.nWidth, f.nHeight})) {
                const int w = static_cast<int>(f.nWidth), h = static_cast<int>(f.nHeight);
                s.pInput->MouseMove(client_test::kSpawnMapMarkAX * w / 1024,
                                    client_test::kSpawnMapMarkAY * h / 768, 0, 0);
                s.pInput->MouseButton(0, true);
                s.pInput->MouseButton(0, false);
                NextReturn(s, ReturnPlay::kChoosing, f);
            }
            break;
        case ReturnPlay::kChoosing:
            if (Since(s.stepStart, std::chrono::milliseconds(600))) {
                const int w = static_cast<int>(f.nWidth), h = static_cast<int>(f.nHeight);
                s.pInput->MouseMove(client_test::kSpawnMapButtonX * w / 1024,
                                    client_test::kSpawnMapButtonY * h / 768, 0, 0);
                s.pInput->MouseButton(0, true);
                s.pInput->MouseButton(0, false);
                NextReturn(s, ReturnPlay::kComingBack, f);
            }
            break;
        case ReturnPlay::kComingBack:
            // The SPAWN button goes once it is clicked, while the map stays up until the next wave
            // brings him in: he is back once the map's overview has gone from the view.
            if (!client_test::SpawnMapGrass({f.px, f.nWidth, f.nHeight}) && HandsSettled(s, f)) {
                s.back = f;
                s.pInput->MouseButton(0, true);
                s.pInput->MouseButton(0, false);
                NextReturn(s, ReturnPlay::kClicked, f);
            }
            break;
        case ReturnPlay::kClicked:
            s.afterClick.push_back(f);
            if (Since(s.stepStart, kAfterClick)) EndReturn(s);
            break;
        default:
            break;
    }
    s.last = std::move(f);
}

class ClientPlayHandsTest : public client_test::ClientInstallTest {
protected:
    void SetUp() override {
        ClientInstallTest::SetUp();
        s_clicks = ClicksPlay{};
        s_car = CarPlay{};
        s_return = ReturnPlay{};
        ASSERT_EQ(::setenv("KV_TRAINING_MAP", kvcontent::kDemoMapName, 1), 0);
    }
    void TearDown() override {
        s_clicks.pInput.reset();
        s_car.pInput.reset();
        s_return.pInput.reset();
        ::unsetenv("KV_TRAINING_MAP");
        ClientInstallTest::TearDown();
    }
    static void Write(const char* szName, const Frame& f) {
        ASSERT_TRUE(f.Valid()) << szName << " was not seen";
        WriteFrame(szName, f.nWidth, f.nHeight, f.px, "hands");
    }
};

// The frames of a run of clicks, judged: each click fired one round (the units digit changed after
// every one and came round to the full magazine's 0 only with the tenth), 30 less ten is 20 (the tens
// digit fell with the first round and kept its 2) and nothing fired once the clicks had stopped.
void ExpectARoundEachClick(const ClicksPlay& s) {
    std::string strLost;
    for (const int k : s.gaveUp) strLost += " " + std::to_string(k);
    std::string strGaps;
    for (const long long n : s.pressGapsMs) strGaps += " " + std::to_string(n);
    EXPECT_TRUE(s.gaveUp.empty()) << "clicks that fired nothing:" << strLost
                                  << " (ms between the presses:" << strGaps << "; " << s.nDoubleClicks
                                  << " came as a double click's second press)";
    for (int k = 1; k <= kClicks; ++k) {
        EXPECT_TRUE(OtherDigit(s.counts[static_cast<std::size_t>(k - 1)],
                               s.counts[static_cast<std::size_t>(k)], kUnitsDigit))
            << "click " << k << " fired nothing";
        if (k < kClicks) {
            EXPECT_TRUE(OtherDigit(s.counts[0], s.counts[static_cast<std::size_t>(k)], kUnitsDigit))
                << "click " << k << ": back at 0";
        }
    }
    EXPECT_TRUE(SameDigit(s.counts[0], s.counts[kClicks], kUnitsDigit))
        << "ten clicks did not fire ten rounds";
    EXPECT_TRUE(OtherDigit(s.counts[0], s.counts[1], kTensDigit)) << "the first round did not leave 29";
    EXPECT_TRUE(SameDigit(s.counts[1], s.counts[kClicks], kTensDigit)) << "ten clicks did not leave 20";
    EXPECT_TRUE(SameDigit(s.counts[kClicks], s.last, kUnitsDigit)) << "the count fell on its own";
}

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
    ExpectARoundEachClick(s);
}

// Tapping the trigger: ten quick clicks, each a third of a second after the one before (once the
// round of the one before has left, which the carbine's cycle allows well within that time). The
// second of two taps this close is a double click to the desktop; it pulls the trigger all the same.
TEST_F(ClientPlayHandsTest, PlayTapsAThirdOfASecondApartFireARoundEach) {
    s_clicks.bTapping = true;
    int nResult = -1;
    const std::string strLog = RunClient(&ClicksPoller, &nResult, std::chrono::seconds(150));
    EXPECT_EQ(nResult, 0);
    ClicksPlay& s = s_clicks;
    if (s.bTimedOut && s.last.Valid()) Write("taps-timed-out.png", s.last);
    ASSERT_FALSE(s.bTimedOut) << "the soldier never came in or the view never settled\n" << strLog;
    ASSERT_EQ(s.nStep, ClicksPlay::kDone) << strLog;
    ASSERT_EQ(static_cast<int>(s.counts.size()), kClicks + 1);
    Write("taps-full.png", s.counts[0]);
    Write("taps-after-5.png", s.counts[5]);
    Write("taps-after-10.png", s.counts[kClicks]);
    ExpectARoundEachClick(s);
}

// Of a view of the car from outside on foot: his arms and weapon show, and across the middle of the
// view the hull's top edge stands with the world over it (from inside the body its walls and roof would
// stand over his head, the paint up to the view's top).
void ExpectOutsideTheCar(const Frame& f, const char* szWhen) {
    EXPECT_TRUE(ArmsInView(f)) << szWhen << ": his arms and weapon are not in view";
    EXPECT_GT(HullTopRow(f), static_cast<int>(f.nHeight) * 110 / 768)
        << szWhen << ": no top edge of the hull with the world over it ahead of him";
}

TEST_F(ClientPlayHandsTest, PlayWalkingIntoTheCarStopsAtItsSide) {
    int nResult = -1;
    const std::string strLog = RunClient(&CarPoller, &nResult, std::chrono::seconds(150));
    EXPECT_EQ(nResult, 0);
    CarPlay& s = s_car;
    if (s.last.Valid()) Write("walk-into-car-last.png", s.last);
    ASSERT_STREQ(s.szStoppedAt, "") << "the play stopped while " << s.szStoppedAt << "\n" << strLog;
    ASSERT_EQ(s.pushLooks.size(), 3u);
    Write("walk-into-car-at-it.png", s.atTheCar);
    const char* const kNames[] = {"walk-into-car-2s.png", "walk-into-car-2.5s.png", "walk-into-car-3s.png"};
    const char* const kWhen[] = {"2 s into its side", "2.5 s into its side", "3 s into its side"};
    for (std::size_t i = 0; i < 3; ++i) {
        const Frame& f = s.pushLooks[i];
        Write(kNames[i], f);
        ExpectOutsideTheCar(f, kWhen[i]);
        // Right at it: the car's paint takes up a good part of his view.
        EXPECT_GE(PercentWhere(f, kWorldView, CarPaint), 10) << kWhen[i] << ": the car is not before him";
    }
}

// As the car's side is walked up to from the training spawn: turned once with the mouse until the car
// stands in the middle of his view, he holds W, one press with its repeats, and never turns. He meets
// the side at a slant and slides along it into the front wheel, which holds him (walked through, it
// let him on along the side, round the car's front and out over the field beyond). Once the car's
// paint has filled the middle of his view, it still does 2, 3, 4 and 5 s later.

TEST_F(ClientPlayHandsTest, PlayHoldingWAtTheCarWithoutTurningLeavesHimAtItsSide) {
    s_car.bHoldOnly = true;
    int nResult = -1;
    const std::string strLog = RunClient(&CarPoller, &nResult, std::chrono::seconds(150));
    EXPECT_EQ(nResult, 0);
    CarPlay& s = s_car;
    if (s.last.Valid()) Write("hold-w-at-car-last.png", s.last);
    ASSERT_STREQ(s.szStoppedAt, "") << "the play stopped while " << s.szStoppedAt << "\n" << strLog;
    ASSERT_EQ(s.heldLooks.size(), 4u);
    Write("hold-w-at-car-reached.png", s.atTheCar);
    for (std::size_t i = 0; i < s.heldLooks.size(); ++i) {
        const Frame& f = s.heldLooks[i];
        const std::string strWhen = std::to_string(2 + i) + " s after he came to the car";
        Write(("hold-w-at-car-" + std::to_string(2 + i) + "s-on.png").c_str(), f);
        EXPECT_TRUE(ArmsInView(f)) << strWhen << ": his arms and weapon are not in view";
        EXPECT_GE(PercentWhere(f, kViewMiddle, CarPaint), kCarFillsTheMiddle)
            << strWhen << ": the car no longer fills the middle of his view (he is past it or in it)";
    }
}

TEST_F(ClientPlayHandsTest, PlayAThreeSecondDriveEndsOnTheWheelsAndTheDriverGetsOutBesideTheCar) {
    s_car.bDrive = true;
    int nResult = -1;
    const std::string strLog = RunClient(&CarPoller, &nResult, std::chrono::seconds(180));
    EXPECT_EQ(nResult, 0);
    CarPlay& s = s_car;
    if (s.last.Valid()) Write("drive-last.png", s.last);
    ASSERT_STREQ(s.szStoppedAt, "") << "the play stopped while " << s.szStoppedAt << "\n" << strLog;
    Write("drive-parked.png", s.parked);
    Write("drive-released.png", s.released);
    Write("drive-stopped.png", s.stopped);
    Write("drive-out.png", s.out);

    // The radar's picture of the level moved as the car went (the view, and so the radar, kept the
    // heading it had when he got in): at rest farther on than a few car lengths, and on the line it
    // drove out on when he let go of W (the car ran up the bank at the map's edge and slid back).
    const auto radarShift = [](const Frame& a, const Frame& b) {
        const client_test::CRadarShift shift = RadarShift(a, b);
        // Marks near the radar's soft rim and the thin grid lines drawn between pixels match only in
        // part; a hundred marks found again are the level's picture, not chance.
        EXPECT_GE(shift.nMarks, 200) << "the radar shows no picture of the level";
        EXPECT_GE(shift.nMatched, 100) << "the radar's picture after the drive does not match";
        return shift;
    };
    const client_test::CRadarShift out = radarShift(s.parked, s.released);
    const client_test::CRadarShift rest = radarShift(s.parked, s.stopped);
    const float fDriven =
        std::hypot(static_cast<float>(rest.dx), static_cast<float>(rest.dy)) / kRadarPixelsPerUnit;
    EXPECT_GE(fDriven, 100.0f) << "the car came to rest " << fDriven << " units on (radar " << rest.dx << ", "
                               << rest.dy << ")";
    const int nAlong = out.dx * rest.dx + out.dy * rest.dy, nAcross = out.dx * rest.dy - out.dy * rest.dx;
    EXPECT_LE(std::abs(nAcross) * 3, nAlong)
        << "the car did not drive straight: radar " << out.dx << ", " << out.dy << " when he let go, "
        << rest.dx << ", " << rest.dy << " at rest";
    // At rest on its wheels, not up on its tail or nose: seen from its side or end it is about as wide
    // as high or wider (on the slope of the bank too); up on its tail it stands far higher than wide.
    const PaintExtent paint = CarPaintExtent(s.stopped);
    EXPECT_GE(paint.nColumns * 100, paint.nRows * 85)
        << "the car at rest is not on its wheels: " << paint.nColumns << " columns of paint, " << paint.nRows
        << " rows";
    // Out again on his feet beside the car, which he sees from outside, close by.
    ExpectOutsideTheCar(s.out, "out of the car");
    EXPECT_GE(PercentWhere(s.out, kWorldView, CarPaint), 3) << "the car is not beside him";
}

// Back after a death, the hands hold the weapon the panel names, and a click does what that weapon
// does: the panel names the weapon of the first slot (the knife) or the carbine, his hands hold that
// one (they look as they did with it before his death, not as with the other), and a click either
// spends a round or swings the arms.
TEST_F(ClientPlayHandsTest, PlayBackAfterADeathTheHandsHoldTheWeaponThePanelNamesAndAClickActs) {
    int nResult = -1;
    const std::string strLog = RunClient(&ReturnPoller, &nResult, std::chrono::seconds(240));
    EXPECT_EQ(nResult, 0);
    ReturnPlay& s = s_return;
    if (s.last.Valid()) Write("return-last.png", s.last);
    ASSERT_STREQ(s.szStoppedAt, "") << "the play stopped while " << s.szStoppedAt << "\n" << strLog;
    Write("return-knife.png", s.knife);
    Write("return-carbine.png", s.carbine);
    Write("return-back.png", s.back);
    ASSERT_FALSE(s.afterClick.empty());
    Write("return-after-click.png", s.afterClick[s.afterClick.size() / 3]);

    // The panel names one of the two.
    const int nToKnife = CountChanged(s.knife, s.back, kWeaponName);
    const int nToCarbine = CountChanged(s.carbine, s.back, kWeaponName);
    const bool bKnife = nToKnife <= 10, bCarbine = nToCarbine <= 10;
    ASSERT_TRUE(bKnife != bCarbine) << "the panel names neither weapon (" << nToKnife
                                    << " pixels from the knife's name, " << nToCarbine
                                    << " from the carbine's)";
    // The hands hold the weapon it names: the black metal in the hands' area after the return is
    // near what it was with the named weapon before the death (on the same spot and heading) and far
    // from what it was with the other.
    const int nKnifeBlack = BlackMetalInHands(s.knife), nCarbineBlack = BlackMetalInHands(s.carbine),
              nBackBlack = BlackMetalInHands(s.back);
    std::printf(
        "black metal in the hands' area: %d with the knife, %d with the carbine, %d after the return\n",
        nKnifeBlack, nCarbineBlack, nBackBlack);
    const int nNamed = bKnife ? nKnifeBlack : nCarbineBlack, nOther = bKnife ? nCarbineBlack : nKnifeBlack;
    EXPECT_LT(std::abs(nBackBlack - nNamed) * 3, std::abs(nBackBlack - nOther))
        << "the panel names the " << (bKnife ? "knife" : "carbine")
        << " but the hands hold the other: " << nBackBlack << " pixels of black metal after the return, "
        << nKnifeBlack << " with the knife, " << nCarbineBlack << " with the carbine";
    // A click acts: a round leaves (the units digit changes) or the blow swings the arms.
    bool bActed = false;
    int nMostMoved = 0;
    for (const Frame& f : s.afterClick) {
        nMostMoved = std::max(nMostMoved, CountChanged(s.back, f, kHeldWeapon));
        if (OtherDigit(s.back, f, kUnitsDigit)) bActed = true;
    }
    if (nMostMoved * 100 > AreaPixels(s.back, kHeldWeapon) * 15) bActed = true;
    EXPECT_TRUE(bActed) << "the click neither fired nor swung (at most " << nMostMoved
                        << " pixels of the hands changed)";
}

}  // namespace hands_play
