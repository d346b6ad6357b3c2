// A player trying the training soldier's weapons on the demo map: WinMain in-process on llvmpipe
// (offscreen SDL) with KV_TRAINING_MAP naming the demo map, driven only by SDL events a desktop
// would send (keys, mouse buttons, the wheel, the window's close) and judged only by the frames the
// player sees. Once the start-up picture is closed with Escape, the own soldier's arms show, the
// view has settled and the round's opening has turned it onto the crate (the crosshair is back),
// the player holds the left button with the carbine the soldier spawns with, reloads (R), turns the
// wheel and clicks to take the next slot, takes the grenade (4) and, once the weapon bar has faded,
// throws it with a click, then takes the knife (1) and holds the button to strike, then takes the
// launcher (5) and launches a rocket at the crate with a click. Each step's frame goes to
// test-output/play/ and the pixels that show its outcome are checked: the arms, the muzzle flash,
// the marks the shots leave on the crate, the magazine count on the weapon panel falling and
// reading full again once the reload motion has ended, the weapon tipped down during the reload,
// the weapon panel naming another weapon after each change, the weapon bar fading after it, the
// grenade leaving the hand with its glowing trail and bursting once its fuse has run out, the arms
// swinging the blade with each blow, the launcher's spare rockets counting one less and the
// burst's scorch over the crate the rocket struck.
#include "game/client/tests/ClientRunFixture.h"
#include "game/client/tests/FramePixels.h"
#include "tools/kvcontent/ContentRows.h"

#include <kv/testing/SdlEventInjector.h>
#include <kv/testing/WaitFactor.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using PlayClock = std::chrono::steady_clock;

struct PlayFrame {
    std::vector<std::uint32_t> px;
    UINT nWidth = 0;
    UINT nHeight = 0;
    [[nodiscard]] bool Valid() const {
        return !px.empty() && px.size() == static_cast<std::size_t>(nWidth) * nHeight;
    }
};

// A part of the frame, in fractions of its width and height.
struct PlayArea {
    float x0, x1, y0, y1;
};

// The weapon panel's magazine count (drawn at 111, 685 of the 1024 x 768 screen, three digits)
// and its spare magazines beside it.
constexpr PlayArea kMagazineDigits{105.0f / 1024, 182.0f / 1024, 680.0f / 768, 716.0f / 768};
// The weapon panel's count of spare magazines (at 225, 695 of the 1024 x 768 screen): a launcher
// holds one rocket and takes the next from its spares once it has launched.
constexpr PlayArea kSpareCount{220.0f / 1024, 246.0f / 1024, 690.0f / 768, 718.0f / 768};
// The weapon panel's name of the weapon in hand (at 110, 668 of the 1024 x 768 screen).
constexpr PlayArea kWeaponName{110.0f / 1024, 211.0f / 1024, 660.0f / 768, 685.0f / 768};
// Left of the middle of the screen: the start-up picture's band beside the line under the game's
// name, in the picture's own blue while it is shown.
constexpr PlayArea kPictureMiddle{316.0f / 1024, 348.0f / 1024, 368.0f / 768, 400.0f / 768};
// The hands and the weapon, low on the right of the middle.
constexpr PlayArea kHeldWeapon{0.4f, 0.9f, 0.55f, 1.0f};
// The view's lower left quarter above the weapon panel, where the world shows beside the arms:
// the left forearm rises from the foot of the view to the weapon's fore-end, right of it.
constexpr PlayArea kLowerLeftView{0.0f, 0.45f, 0.5f, 0.83f};
// The foot of the view right of the weapon panel, above the screen's lowest band: where the left
// forearm enters the view.
constexpr PlayArea kFootOfView{0.25f, 1.0f, 0.85f, 0.94f};
// The lower right where the launcher's rear cap, the part of it nearest the eye, shows.
constexpr PlayArea kLauncherRear{0.8f, 1.0f, 0.6f, 0.9f};
// What the soldier aims at: the middle of the view, around the crosshair.
constexpr PlayArea kAimed{0.4f, 0.6f, 0.3f, 0.6f};
// The world in view, above the weapon held low in the middle.
constexpr PlayArea kWholeView{0.0f, 1.0f, 0.1f, 0.55f};
// The whole view above the panels, the hands included: a grenade that comes back off the crate
// bursts low in the view, at the soldier's feet, and its light fills the lower view.
constexpr PlayArea kBurstView{0.0f, 1.0f, 0.1f, 0.83f};
// The weapon bar's column of slots at the right of the view (from 324 down, about 920 to 1010 of
// the 1024 x 768 screen), shown after each change of weapon until it has faded; clear of the arms,
// and from 369 down, below the car parked at the right of the view: the light on its wheels can
// change between two looks while the soldier stands still (its first lit frames come late on a
// slow machine), which read as the bar still in view.
constexpr PlayArea kWeaponBarSlots{0.9f, 0.99f, 0.48f, 0.66f};
// The upper stroke of the crosshair (at 512, 356 to 366 of the 1024 x 768 screen), hidden while the
// round's opening turns the view.
constexpr PlayArea kCrosshairStroke{512.0f / 1024, 513.0f / 1024, 357.0f / 768, 365.0f / 768};

constexpr std::chrono::milliseconds kPlayLookInterval{250};  // how often the waiting player looks
constexpr std::chrono::milliseconds kPlayFrameGap{30};       // between the frames kept while watching
// Whether the hands have come to rest is judged on two looks at least this far apart in time and
// in frames: a fast machine draws many alike frames in a moment, a slow one few and far between.
constexpr std::chrono::milliseconds kPlayStillGap{250};
constexpr long kPlayStillPasses = 3;
// The looks in a row that show the arms alike once the soldier is in: the fade-in and the spawn
// protection's blinking are over.
constexpr int kPlaySettledLooks = 4;
// What each step waits for is a sight on the frames; these bound the waits (grown in a sanitizer
// tree), after which the step goes on and the checks below tell what was missing.
constexpr std::chrono::seconds kPlayArriveLimit{150};  // the map loading on a loaded machine
constexpr std::chrono::seconds kPlaySettleLimit{30};
constexpr std::chrono::seconds kPlayFireLimit{6};         // the button held until the crate is marked
constexpr std::chrono::seconds kPlayReloadLimit{10};      // the two-second reload and its blend
constexpr std::chrono::seconds kPlayChangeLimit{10};      // a change takes 0.6 s and its blend
constexpr std::chrono::seconds kPlayBarLimit{10};         // the weapon bar comes up, and fades in two seconds
constexpr std::chrono::seconds kPlayMotionLimit{6};       // a held button until the hands move
constexpr std::chrono::seconds kPlayThrowWatchLimit{15};  // the flight and the 2 s fuse
constexpr std::chrono::seconds kPlayLaunchWatchLimit{15};  // the rocket's flight, its burst and smoke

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
int CountWhere(const PlayFrame& f, const PlayArea& a, Pred pred) {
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

int AreaPixels(const PlayFrame& f, const PlayArea& a) {
    return CountWhere(f, a, [](std::uint32_t) { return true; });
}

// Team A's sleeves, the blue of its soldiers (blue well above red and green), under the map's sun.
bool ArmsColoured(std::uint32_t c) {
    const int r = Red(c), g = Green(c), b = Blue(c);
    return b > 90 && b > r + 60 && b > g + 30;
}

// The widest first run of the sleeve's blue from the left of the area's rows, in pixels: the left
// forearm's breadth where it enters the view.
int WidestFirstRun(const PlayFrame& f, const PlayArea& a) {
    if (!f.Valid()) return -1;
    const auto x0 = static_cast<UINT>(a.x0 * static_cast<float>(f.nWidth));
    const auto x1 = std::min(f.nWidth, static_cast<UINT>(a.x1 * static_cast<float>(f.nWidth)));
    const auto y1 = std::min(f.nHeight, static_cast<UINT>(a.y1 * static_cast<float>(f.nHeight)));
    int nWidest = 0;
    for (auto y = static_cast<UINT>(a.y0 * static_cast<float>(f.nHeight)); y < y1; ++y) {
        const std::uint32_t* row = &f.px[static_cast<std::size_t>(y) * f.nWidth];
        UINT x = x0;
        while (x < x1 && !ArmsColoured(row[x])) ++x;
        int n = 0;
        while (x < x1 && ArmsColoured(row[x])) ++x, ++n;
        nWidest = std::max(nWidest, n);
    }
    return nWidest;
}

// The launcher's olive tube and its black caps and grip.
bool Olive(std::uint32_t c) {
    return Green(c) > 60 && Green(c) > Red(c) + 6 && Red(c) > Blue(c) + 20;
}
bool BlackMetal(std::uint32_t c) {
    const int r = Red(c), g = Green(c), b = Blue(c);
    return std::max({r, g, b}) < 100 && std::max({r, g, b}) - std::min({r, g, b}) < 14 && r + g + b > 20;
}

// Olive pixels of the area with black metal just left of them: seen from behind, the launcher's
// tube leaves its rear cap to the left, so olive right of black is the tube's end showing through
// the cap's face, in lines or in patches.
int OliveRightOfBlack(const PlayFrame& f, const PlayArea& a) {
    if (!f.Valid()) return -1;
    const auto x1 = std::min(f.nWidth, static_cast<UINT>(a.x1 * static_cast<float>(f.nWidth)));
    const auto y1 = std::min(f.nHeight, static_cast<UINT>(a.y1 * static_cast<float>(f.nHeight)));
    int n = 0;
    for (auto y = static_cast<UINT>(a.y0 * static_cast<float>(f.nHeight)); y < y1; ++y) {
        const std::uint32_t* row = &f.px[static_cast<std::size_t>(y) * f.nWidth];
        for (UINT x = std::max(1u, static_cast<UINT>(a.x0 * static_cast<float>(f.nWidth))); x < x1; ++x)
            n += Olive(row[x]) && BlackMetal(row[x - 1]) ? 1 : 0;
    }
    return n;
}

bool Dark(std::uint32_t c) {
    return Red(c) + Green(c) + Blue(c) < 90;
}

// The English start-up picture's own blue (0x305878), not the lobby's light sky behind it.
bool StartUpBlue(std::uint32_t c) {
    return Red(c) < 80 && Green(c) >= 60 && Green(c) < 120 && Blue(c) >= 90 && Blue(c) < 160;
}

// The crosshair's pale strokes over the ground.
bool Pale(std::uint32_t c) {
    return std::min({Red(c), Green(c), Blue(c)}) >= 180;
}

// The demo's bullet marks on the crate's face: a flat neutral grey, unlike the wood, the ground,
// the water and the sky around it.
bool BulletMarked(std::uint32_t c) {
    const int r = Red(c), g = Green(c), b = Blue(c);
    return std::max({r, g, b}) - std::min({r, g, b}) <= 12 && r >= 100 && r <= 190;
}

// A burst's light: near white, as the grenade's flash and its smoke lit by it are.
bool BurstLit(std::uint32_t c) {
    return std::min({Red(c), Green(c), Blue(c)}) >= 200;
}

// Whether nearly every pixel of the area has the colour of its first pixel.
bool Uniform(const PlayFrame& f, const PlayArea& a) {
    if (!f.Valid()) return false;
    const std::uint32_t first =
        f.px[static_cast<std::size_t>(a.y0 * static_cast<float>(f.nHeight)) * f.nWidth +
             static_cast<std::size_t>(a.x0 * static_cast<float>(f.nWidth))];
    const int nSame = CountWhere(f, a, [first](std::uint32_t c) {
        return std::abs(Red(c) - Red(first)) <= 6 && std::abs(Green(c) - Green(first)) <= 6 &&
               std::abs(Blue(c) - Blue(first)) <= 6;
    });
    return nSame * 100 >= AreaPixels(f, a) * 98;
}

// A fire's light: bright, warm (muzzle flashes and explosions burn yellow to orange).
bool FireLit(std::uint32_t c) {
    const int r = Red(c), g = Green(c), b = Blue(c);
    return r >= 230 && g >= 140 && r >= b + 50;
}

// Pixels of the area whose colour differs between the frames by more than nThreshold on some
// channel; -1 when the frames do not compare.
int CountChanged(const PlayFrame& a, const PlayFrame& b, const PlayArea& area, int nThreshold) {
    const auto at = [](float fPart, UINT nSide) {
        return static_cast<LONG>(fPart * static_cast<float>(nSide));
    };
    const RECT rc{at(area.x0, a.nWidth), at(area.y0, a.nHeight), at(area.x1, a.nWidth),
                  at(area.y1, a.nHeight)};
    return client_test::CountChangedPixels({a.px, a.nWidth, a.nHeight}, {b.px, b.nWidth, b.nHeight}, rc,
                                           nThreshold);
}

// What the player saw, kept by the main thread's poller and judged once WinMain has returned.
struct WeaponsPlay {
    enum Step {
        kArriving,
        kSettling,
        kFiring,
        kAfterFire,
        kReloading,
        kWheelBar,
        kTakingWheeled,
        kTakingGrenade,
        kThrowing,
        kThrowWatch,
        kTakingKnife,
        kStriking,
        kStruck,
        kTakingLauncher,
        kLaunching,
        kLaunchWatch,
        kDone
    };
    Step nStep = kArriving;
    PlayClock::time_point stepStart;
    PlayClock::time_point lastLook;
    long nPasses = 0;  // the passes of the main loop so far: one frame each
    std::unique_ptr<platform::testing::SdlEventInjector> pInput;
    // The last look of the watch for rest: when and at which pass it was, and what it showed.
    PlayFrame restLook;
    PlayClock::time_point restLookAt;
    long nRestLookPass = 0;
    int nStillLooks = 0;  // looks in a row that showed the arms alike while settling
    PlayFrame last;       // the last frame looked at while arriving and settling
    PlayFrame carbine;    // settled: the carbine in the hands, its full magazine on the panel
    PlayFrame flash;      // the frame with the most fire light while the button was held
    int nFlashLit = -1;
    PlayFrame afterFire;  // the button released and the firing over
    PlayFrame reloading;  // the frame most unlike the one before R while the reload ran
    int nReloadMoved = -1;
    PlayFrame reloaded;        // once the reload motion has ended
    PlayFrame wheeled;         // the wheel and a click: the next slot's weapon
    PlayFrame grenade;         // after 4: the grenade in the hand
    bool bBarClosed = false;   // the weapon bar had faded before the throw
    bool bThrownSeen = false;  // a look after the press saw the count on the panel fall
    PlayFrame thrown;          // the first look that saw the count fall: the grenade just gone from the hand
    PlayFrame burst;           // the frame with the most burst light after the throw: the grenade going off
    int nBurstLit = -1;
    int nBurstEnough = 0;  // burst-lit pixels that mean it went off: the view at rest and a tenth more
    PlayFrame knife;       // after 1: the knife in the hand
    PlayFrame strike;      // the frame most unlike the knife at rest while the button was held
    int nStrikeChanged = -1;
    PlayFrame launcher;     // after 5: the launcher on the shoulder
    PlayFrame launchSmoke;  // the frame with the most dark smoke after the launch: the burst
    int nLaunchSmoke = -1;
    PlayFrame launchAfter;  // once the smoke has gone: where the rocket struck
    bool bTimedOut = false;
    bool bPictureClosed = false;
    int nTimedOutStep = -1;
    std::vector<int> gaveUp;  // the steps whose sight never came within their limits
};
WeaponsPlay s_weapons;

PlayFrame Look() {
    PlayFrame f;
    f.px = client_test::ReadClientBackBuffer(&f.nWidth, &f.nHeight);
    return f;
}

void Press(WeaponsPlay& s, int vk) {
    s.pInput->KeyDown(vk);
    s.pInput->KeyUp(vk);
}

void Next(WeaponsPlay& s, WeaponsPlay::Step nStep) {
    s.nStep = nStep;
    s.stepStart = PlayClock::now();
    s.restLook = PlayFrame{};
}

bool Since(const WeaponsPlay& s, PlayClock::duration d) {
    return PlayClock::now() - s.stepStart >= d;
}

// Whether the step has waited its whole limit for its sight; the step is then noted as given up.
bool GiveUp(WeaponsPlay& s, PlayClock::duration limit) {
    if (!Since(s, platform::testing::Scaled(limit))) return false;
    s.gaveUp.push_back(s.nStep);
    return true;
}

// Whether the player looks at the screen again now, every interval.
bool LookNow(WeaponsPlay& s, PlayClock::duration interval) {
    const PlayClock::time_point now = PlayClock::now();
    if (now - s.lastLook < interval) return false;
    s.lastLook = now;
    return true;
}

// Whether at most nPercent in 100 of the area's pixels differ between the frames.
bool Alike(const PlayFrame& a, const PlayFrame& b, const PlayArea& area, int nPercent) {
    const int nChanged = CountChanged(a, b, area, 40);
    return nChanged >= 0 && nChanged * 100 <= AreaPixels(b, area) * nPercent;
}
// The share of the hands' area that changes between two looks while they rest: the weapon sways
// a little as the soldier breathes, and the water beyond keeps moving (up to about 12 in 100). A
// change of weapon, a reload or a blow moves far more.
constexpr int kHandsAtRest = 15;
// The share of the aimed-at area that changes between two looks once nothing moves there but the
// water below the crate.
constexpr int kAimedAtRest = 3;

// The player's watch for the area to come to rest: a look once a moment and a few frames have
// passed since the last one. False while it is not time to look; otherwise *pFrame is the frame
// and *pbStill tells whether the area shows as the last look showed it.
bool LookForRest(WeaponsPlay& s, const PlayArea& area, int nPercent, PlayFrame* pFrame, bool* pbStill) {
    const PlayClock::time_point now = PlayClock::now();
    if (s.restLook.Valid() &&
        (now - s.restLookAt < kPlayStillGap || s.nPasses - s.nRestLookPass < kPlayStillPasses))
        return false;
    *pFrame = Look();
    *pbStill = s.restLook.Valid() && Alike(s.restLook, *pFrame, area, nPercent);
    s.restLook = *pFrame;
    s.restLookAt = now;
    s.nRestLookPass = s.nPasses;
    return true;
}

// Whether the weapon panel names another weapon than in frame before.
bool OtherWeaponNamed(const PlayFrame& before, const PlayFrame& f) {
    return CountChanged(before, f, kWeaponName, 40) > 40;
}

// Whether the arms show low in the middle of the view. A change of weapon lowers them out of sight
// before it raises the new one, and two looks at the empty view then are as alike as two at the
// resting hands.
bool ArmsInView(const PlayFrame& f) {
    return CountWhere(f, kHeldWeapon, ArmsColoured) * 50 >= AreaPixels(f, kHeldWeapon);
}

// Whether the hands and the weapon show far from where they rested in frame before, as in a blow.
bool HandsMoved(const PlayFrame& before, const PlayFrame& f) {
    return CountChanged(before, f, kHeldWeapon, 40) * 100 > AreaPixels(f, kHeldWeapon) * kHandsAtRest * 2;
}

void EndPlay(WeaponsPlay& s) {
    if (s.pInput != nullptr) s.pInput->Close();  // the window's close button
    Next(s, WeaponsPlay::kDone);
}

// Runs inside PeekMessageA of every pass of the main loop, on its thread. The window's handle and
// its back buffer are what a player has: where to send input and what the screen shows. Every step
// waits for a sight on the frames drawn since the last one (a slow machine draws few, and its game
// clock lags the wall clock), within a limit of its own.
void WeaponsPoller() {
    WeaponsPlay& s = s_weapons;
    if (s.nStep == WeaponsPlay::kDone || g_hMainWnd == nullptr || g_pGameApp == nullptr ||
        g_pGameApp->m_pd3dDevice == nullptr)
        return;
    ++s.nPasses;
    if (s.pInput == nullptr) {
        s.pInput = std::make_unique<platform::testing::SdlEventInjector>(g_hMainWnd);
        s.pInput->Focus(true);
        Next(s, WeaponsPlay::kArriving);
    }
    const bool bArriving = s.nStep == WeaponsPlay::kArriving || s.nStep == WeaponsPlay::kSettling;
    if (bArriving && PlayClock::now() - s.stepStart >
                         platform::testing::Scaled(s.nStep == WeaponsPlay::kArriving ? kPlayArriveLimit
                                                                                     : kPlaySettleLimit)) {
        s.bTimedOut = true;
        s.nTimedOutStep = s.nStep;
        EndPlay(s);
        return;
    }
    PlayFrame f;
    bool bStill = false;
    switch (s.nStep) {
        case WeaponsPlay::kArriving: {
            // The start-up picture covers the middle of the screen in its one colour until Escape
            // closes it; the soldier is in once his arms and weapon show low in the middle.
            if (!LookNow(s, kPlayLookInterval)) return;
            s.last = Look();
            const PlayFrame& seen = s.last;
            if (!s.bPictureClosed) {
                if (!Uniform(seen, kPictureMiddle) ||
                    CountWhere(seen, kPictureMiddle, StartUpBlue) * 10 < AreaPixels(seen, kPictureMiddle) * 9)
                    return;
                Press(s, VK_ESCAPE);
                s.bPictureClosed = true;
                return;
            }
            if (!ArmsInView(seen)) return;
            Next(s, WeaponsPlay::kSettling);
            return;
        }
        case WeaponsPlay::kSettling:
            // Settled once the fade-in and the spawn protection's blinking of the arms are over:
            // several looks in a row, each a moment and a few frames after the last, show the arms
            // and the weapon nearly alike.
            if (!LookForRest(s, kHeldWeapon, kHandsAtRest, &f, &bStill)) return;
            s.nStillLooks = bStill ? s.nStillLooks + 1 : 0;
            s.last = std::move(f);
            if (s.nStillLooks < kPlaySettledLooks) return;
            // The round's opening turns the view for five seconds with the crosshair hidden; the
            // player fires once it is back.
            if (CountWhere(s.last, kCrosshairStroke, Pale) * 10 < AreaPixels(s.last, kCrosshairStroke) * 8)
                return;
            s.carbine = s.last;
            s.pInput->MouseButton(0, true);
            Next(s, WeaponsPlay::kFiring);
            return;
        case WeaponsPlay::kFiring: {
            // The player keeps the button down until he sees the magazine count fall and his shots
            // mark the crate.
            if (!LookNow(s, kPlayFrameGap)) return;
            f = Look();
            const int nLit = CountWhere(f, kHeldWeapon, FireLit) + CountWhere(f, kAimed, FireLit);
            const bool bHit =
                CountChanged(s.carbine, f, kMagazineDigits, 40) > 8 &&
                CountWhere(f, kAimed, BulletMarked) > CountWhere(s.carbine, kAimed, BulletMarked) + 100;
            if (nLit > s.nFlashLit) {
                s.nFlashLit = nLit;
                s.flash = std::move(f);
            }
            if (!bHit && !GiveUp(s, kPlayFireLimit)) return;
            s.pInput->MouseButton(0, false);
            Next(s, WeaponsPlay::kAfterFire);
            return;
        }
        case WeaponsPlay::kAfterFire:
            // Once the count and the hands have come to rest, R.
            if (!LookForRest(s, kHeldWeapon, kHandsAtRest, &f, &bStill)) return;
            if (!(bStill && Alike(s.afterFire, f, kMagazineDigits, 0)) && !GiveUp(s, kPlayChangeLimit)) {
                s.afterFire = std::move(f);
                return;
            }
            s.afterFire = std::move(f);
            Press(s, 'R');
            Next(s, WeaponsPlay::kReloading);
            return;
        case WeaponsPlay::kReloading: {
            // The weapon tips down for the magazine and comes up again: the player keeps the frame
            // most unlike the one before R, and waits until the count reads full and the hands rest.
            if (LookNow(s, kPlayFrameGap)) {
                f = Look();
                const int nMoved = CountChanged(s.afterFire, f, kHeldWeapon, 40);
                if (nMoved > s.nReloadMoved) {
                    s.nReloadMoved = nMoved;
                    s.reloading = std::move(f);
                }
            }
            if (!LookForRest(s, kHeldWeapon, kHandsAtRest, &f, &bStill)) return;
            // Up again: the hands nearer to where they were before R than to where the reload took
            // them.
            const bool bBack = s.nReloadMoved * 100 > AreaPixels(s.afterFire, kHeldWeapon) * kHandsAtRest &&
                               CountChanged(s.afterFire, f, kHeldWeapon, 40) * 2 < s.nReloadMoved;
            const bool bFull = CountChanged(s.carbine, f, kMagazineDigits, 40) <= 2;
            if (!(bBack && bFull && bStill) && !GiveUp(s, kPlayReloadLimit)) return;
            s.reloaded = std::move(f);
            // The wheel towards the player moves the weapon bar to the next slot; a click once the
            // bar has come up takes its weapon.
            s.pInput->Wheel(-1);
            Next(s, WeaponsPlay::kWheelBar);
            return;
        }
        case WeaponsPlay::kWheelBar:
            if (!LookNow(s, kPlayFrameGap)) return;
            f = Look();
            if (CountChanged(s.reloaded, f, kWeaponBarSlots, 40) * 10 < AreaPixels(f, kWeaponBarSlots) &&
                !GiveUp(s, kPlayBarLimit))
                return;
            s.pInput->MouseButton(0, true);
            s.pInput->MouseButton(0, false);
            Next(s, WeaponsPlay::kTakingWheeled);
            return;
        case WeaponsPlay::kTakingWheeled:
            // The panel names the next slot's weapon and the change's motion is over, the new weapon up
            // in the hands (a press amid the change is not taken): 4.
            if (!LookForRest(s, kHeldWeapon, kHandsAtRest, &f, &bStill)) return;
            if (!(bStill && ArmsInView(f) && OtherWeaponNamed(s.reloaded, f)) && !GiveUp(s, kPlayChangeLimit))
                return;
            s.wheeled = std::move(f);
            Press(s, '4');
            Next(s, WeaponsPlay::kTakingGrenade);
            return;
        case WeaponsPlay::kTakingGrenade: {
            // A click while the weapon bar still shows picks the bar's weapon: the player waits until
            // the grenade is named and in the resting hand, and the bar has faded (the right of the
            // view shows what it did before the wheel).
            if (!LookForRest(s, kHeldWeapon, kHandsAtRest, &f, &bStill)) return;
            const int nBarChanged = CountChanged(s.reloaded, f, kWeaponBarSlots, 40);
            s.bBarClosed = nBarChanged >= 0 && nBarChanged * 100 <= AreaPixels(f, kWeaponBarSlots) * 2;
            if (!(bStill && ArmsInView(f) && s.bBarClosed && OtherWeaponNamed(s.wheeled, f)) &&
                !GiveUp(s, kPlayChangeLimit + kPlayBarLimit))
                return;
            s.grenade = std::move(f);
            s.nBurstEnough =
                CountWhere(s.grenade, kBurstView, BurstLit) + AreaPixels(s.grenade, kBurstView) / 10;
            // A press of the button throws the grenade: the game starts the throw on a frame that
            // sees the button down while the hand is free (not amid a change of weapon), and the
            // grenade leaves the hand as the arm swings through; the player holds the button until
            // he sees it go (the count on the panel falls).
            s.pInput->MouseButton(0, true);
            Next(s, WeaponsPlay::kThrowing);
            return;
        }
        case WeaponsPlay::kThrowing:
        case WeaponsPlay::kThrowWatch: {
            // The grenade leaves the hand and flies off: the player watches the panel's count and the
            // whole view for the burst.
            if (!LookNow(s, kPlayFrameGap)) return;
            f = Look();
            // The count falls as the grenade leaves the hand; the next one from the pouch brings
            // it back once the throw is over, and at long frames a look may see only that.
            const bool bLeft = CountChanged(s.grenade, f, kMagazineDigits, 40) > 8;
            if (bLeft && !s.bThrownSeen) s.thrown = f;
            s.bThrownSeen = s.bThrownSeen || bLeft;
            if (s.nStep == WeaponsPlay::kThrowing && (bLeft || GiveUp(s, kPlayMotionLimit))) {
                s.pInput->MouseButton(0, false);
                s.nStep = WeaponsPlay::kThrowWatch;  // the watch's limit counts from the press
            }
            const int nBurst = CountWhere(f, kBurstView, BurstLit);
            if (nBurst > s.nBurstLit) {
                s.nBurstLit = nBurst;
                s.burst = f;
            }
            // He watches until the grenade has left the hand and gone off, or long enough that
            // it never will.
            if (s.nStep == WeaponsPlay::kThrowing ||
                (!(s.bThrownSeen && s.nBurstLit > s.nBurstEnough) && !GiveUp(s, kPlayThrowWatchLimit)))
                return;
            Press(s, '1');
            Next(s, WeaponsPlay::kTakingKnife);
            return;
        }
        case WeaponsPlay::kTakingKnife:
            if (!LookForRest(s, kHeldWeapon, kHandsAtRest, &f, &bStill)) return;
            if (!(bStill && ArmsInView(f) && OtherWeaponNamed(s.grenade, f)) && !GiveUp(s, kPlayChangeLimit))
                return;
            s.knife = std::move(f);
            s.pInput->MouseButton(0, true);
            Next(s, WeaponsPlay::kStriking);
            return;
        case WeaponsPlay::kStriking: {
            // The held button strikes: he lets go once he has seen the blade thrust out.
            if (!LookNow(s, kPlayFrameGap)) return;
            f = Look();
            const int nChanged = CountChanged(s.knife, f, kHeldWeapon, 40);
            const bool bStruck = HandsMoved(s.knife, f);
            if (nChanged > s.nStrikeChanged) {
                s.nStrikeChanged = nChanged;
                s.strike = std::move(f);
            }
            if (!bStruck && !GiveUp(s, kPlayMotionLimit)) return;
            s.pInput->MouseButton(0, false);
            Next(s, WeaponsPlay::kStruck);
            return;
        }
        case WeaponsPlay::kStruck:
            // Once the blow is over and the knife rests again, 5.
            if (!LookForRest(s, kHeldWeapon, kHandsAtRest, &f, &bStill)) return;
            if (!bStill && !GiveUp(s, kPlayChangeLimit)) return;
            Press(s, '5');
            Next(s, WeaponsPlay::kTakingLauncher);
            return;
        case WeaponsPlay::kTakingLauncher:
            if (!LookForRest(s, kHeldWeapon, kHandsAtRest, &f, &bStill)) return;
            if (!(bStill && ArmsInView(f) && OtherWeaponNamed(s.knife, f)) && !GiveUp(s, kPlayChangeLimit))
                return;
            s.launcher = std::move(f);
            s.pInput->MouseButton(0, true);
            Next(s, WeaponsPlay::kLaunching);
            return;
        case WeaponsPlay::kLaunching:
        case WeaponsPlay::kLaunchWatch: {
            // A press launches the rocket: he holds the button until he sees it go (the count on
            // the panel falls), and watches the burst over the crate until its smoke has drifted
            // off the mark.
            if (!LookNow(s, kPlayFrameGap)) return;
            f = Look();
            if (s.nStep == WeaponsPlay::kLaunching &&
                (CountChanged(s.launcher, f, kMagazineDigits, 40) > 8 ||
                 CountChanged(s.launcher, f, kSpareCount, 40) > 8 || GiveUp(s, kPlayMotionLimit))) {
                s.pInput->MouseButton(0, false);
                s.nStep = WeaponsPlay::kLaunchWatch;  // the watch's limit counts from the press
            }
            const int nSmoke = CountWhere(f, kWholeView, Dark);
            if (nSmoke > s.nLaunchSmoke) {
                s.nLaunchSmoke = nSmoke;
                s.launchSmoke = std::move(f);
            }
            if (s.nStep == WeaponsPlay::kLaunching || !LookForRest(s, kAimed, kAimedAtRest, &f, &bStill))
                return;
            // The rocket gone from the launcher, and its mark: the aimed-at part of the view unlike
            // before the launch, and alike between two looks a moment apart (smoke drifts, a
            // scorch stays).
            const bool bLeft = CountChanged(s.launcher, f, kSpareCount, 40) > 8;
            const bool bMarked = CountChanged(s.launcher, f, kAimed, 40) * 10 > AreaPixels(f, kAimed);
            if (!(bLeft && bMarked && bStill) && !GiveUp(s, kPlayLaunchWatchLimit)) return;
            s.launchAfter = std::move(f);
            EndPlay(s);
            return;
        }
        default:
            return;
    }
}

class ClientPlayWeaponsTest : public client_test::ClientInstallTest {
protected:
    void SetUp() override {
        ClientInstallTest::SetUp();
        s_weapons = WeaponsPlay{};
        // The player starts the client with the demo map named for the training room, as a
        // desktop launcher would: the setting comes from the program's environment.
        ASSERT_EQ(::setenv("KV_TRAINING_MAP", kvcontent::kDemoMapName, 1), 0);
    }
    void TearDown() override {
        s_weapons.pInput.reset();
        ::unsetenv("KV_TRAINING_MAP");
        ClientInstallTest::TearDown();
    }
    static void Write(const char* szName, const PlayFrame& f) {
        ASSERT_TRUE(f.Valid()) << szName << " was not seen";
        WriteFrame(szName, f.nWidth, f.nHeight, f.px, "play");
    }
};

TEST_F(ClientPlayWeaponsTest, PlayTheTrainingSoldierFiresReloadsAndChangesWeapons) {
    int nResult = -1;
    const std::string strLog = RunClient(&WeaponsPoller, &nResult, std::chrono::seconds(150));
    EXPECT_EQ(nResult, 0);
    WeaponsPlay& s = s_weapons;
    // A step that waited its whole limit names itself beside whatever check fails after it.
    static constexpr const char* kStepNames[] = {
        "arriving",       "settling",        "firing",    "after-fire",   "reloading",    "wheel-bar",
        "taking-wheeled", "taking-grenade",  "throwing",  "throw-watch",  "taking-knife", "striking",
        "struck",         "taking-launcher", "launching", "launch-watch", "done"};
    static_assert(std::size(kStepNames) == WeaponsPlay::kDone + 1);
    std::string strGaveUp;
    for (const int nStep : s.gaveUp) strGaveUp += std::string(" ") + kStepNames[nStep];
    SCOPED_TRACE("steps that never saw what they waited for:" + (strGaveUp.empty() ? " none" : strGaveUp));
    if (s.bTimedOut && s.last.Valid()) Write("timed-out.png", s.last);
    ASSERT_FALSE(s.bTimedOut) << "the soldier never came in or the view never settled (step "
                              << s.nTimedOutStep << ")\n"
                              << strLog;
    ASSERT_EQ(s.nStep, WeaponsPlay::kDone) << strLog;
    for (const auto& [szName, pFrame] : {
             std::pair<const char*, const PlayFrame*>{"spawn-carbine.png", &s.carbine},

             {"carbine-flash.png", &s.flash},
             {"carbine-after-fire.png", &s.afterFire},
             {"carbine-reloading.png", &s.reloading},
             {"carbine-reloaded.png", &s.reloaded},
             {"wheel-next-slot.png", &s.wheeled},
             {"grenade.png", &s.grenade},
             {"grenade-thrown.png", &s.thrown},
             {"grenade-burst.png", &s.burst},
             {"knife.png", &s.knife},
             {"knife-strike.png", &s.strike},
             {"launcher.png", &s.launcher},
             {"launcher-burst.png", &s.launchSmoke},
             {"launcher-after.png", &s.launchAfter},
         })
        Write(szName, *pFrame);
    const int nHeld = AreaPixels(s.carbine, kHeldWeapon);

    // The soldier's arms hold his weapon low in the middle of the view.
    EXPECT_GT(CountWhere(s.carbine, kHeldWeapon, ArmsColoured) * 50, nHeld) << "no arms in view";
    // With whatever he holds, his sleeve leaves the lower left of the view to the world: a forearm
    // across it from the corner would cover a third of it.
    for (const auto& [szName, pFrame] : {std::pair<const char*, const PlayFrame*>{"the carbine", &s.carbine},
                                         {"the bolt rifle", &s.wheeled},
                                         {"the grenade", &s.grenade},
                                         {"the knife", &s.knife},
                                         {"the launcher", &s.launcher}})
        EXPECT_LT(CountWhere(*pFrame, kLowerLeftView, ArmsColoured) * 100,
                  AreaPixels(*pFrame, kLowerLeftView) * 3)
            << "the sleeve across the lower left of the view with " << szName;
    // Where it enters at the foot of the view the forearm is a forearm's breadth so near the eye,
    // a fifth of the view's width at most (stretched across the view it was a quarter and more),
    // with whatever he holds.
    for (const auto& [szName, pFrame] : {std::pair<const char*, const PlayFrame*>{"the carbine", &s.carbine},
                                         {"the bolt rifle", &s.wheeled},
                                         {"the grenade", &s.grenade},
                                         {"the knife", &s.knife},
                                         {"the launcher", &s.launcher}}) {
        const int nBreadth = WidestFirstRun(*pFrame, kFootOfView);
        EXPECT_GT(nBreadth * 40, static_cast<int>(pFrame->nWidth))
            << "no left forearm at the foot of the view with " << szName;
        EXPECT_LT(nBreadth * 5, static_cast<int>(pFrame->nWidth))
            << "the forearm's breadth at the foot of the view with " << szName;
    }

    // Held left button: the muzzle flash burns at the gun or where the shots land, and the
    // magazine count on the weapon panel reads otherwise (its small digits: a dozen pixels).
    EXPECT_GT(s.nFlashLit,
              CountWhere(s.carbine, kHeldWeapon, FireLit) + CountWhere(s.carbine, kAimed, FireLit) + 30)
        << "no muzzle flash";
    EXPECT_GT(CountChanged(s.carbine, s.afterFire, kMagazineDigits, 40), 8)
        << "the magazine count did not fall";
    // Once the round's opening has turned the view, the soldier faces the crate, and his shots
    // leave their marks on it.
    EXPECT_GT(CountWhere(s.afterFire, kAimed, BulletMarked),
              CountWhere(s.carbine, kAimed, BulletMarked) + 100)
        << "no hole in the crate";

    // R: the weapon tips down for the magazine while the reload runs, and once its motion has
    // ended the magazine count reads as full as before the firing.
    EXPECT_GT(CountChanged(s.afterFire, s.reloading, kHeldWeapon, 40) * 20, nHeld) << "the reload motion";
    EXPECT_LE(CountChanged(s.carbine, s.reloaded, kMagazineDigits, 40), 2) << "the magazine was not refilled";

    // The wheel and a click take the next slot's weapon (the bolt rifle after the carbine), and 4
    // the grenade: each time the weapon panel names another weapon.
    EXPECT_GT(CountChanged(s.reloaded, s.wheeled, kWeaponName, 40), 40) << "the wheel changed nothing";
    EXPECT_GT(CountChanged(s.wheeled, s.grenade, kWeaponName, 40), 40) << "4 changed nothing";

    // The weapon bar the change brought up fades, and the view shows what it did before.
    EXPECT_TRUE(s.bBarClosed) << "the weapon bar stayed in view";
    // A click throws the grenade: it leaves the hand (the count on the panel falls). Alone in the
    // training room there is no team to show it a trail, so the flight itself leaves no mark a look
    // can be sure to fall on.
    EXPECT_TRUE(s.bThrownSeen) << "the grenade was not thrown";
    // Its fuse runs out and it bursts: the flash and its lit smoke fill a good part of the view.
    EXPECT_GT(s.nBurstLit, s.nBurstEnough) << "the grenade did not burst";

    // 1 takes the knife, and the held button strikes: the blade thrusts out across the lower view.
    EXPECT_GT(CountChanged(s.grenade, s.knife, kWeaponName, 40), 40) << "1 changed nothing";
    EXPECT_GT(s.nStrikeChanged * 20, nHeld) << "the knife did not strike";

    // 5 takes the launcher the training room lends, and a click launches its rocket: the panel
    // names the launcher, and its count falls once the rocket has left.
    EXPECT_GT(CountChanged(s.knife, s.launcher, kWeaponName, 40), 40) << "5 changed nothing";
    // The launcher's rear cap, the nearest part of it, is a plain black face: no olive of the tube's
    // end shows through it in lines.
    EXPECT_GT(CountWhere(s.launchAfter, kLauncherRear, BlackMetal),
              AreaPixels(s.launchAfter, kLauncherRear) / 20)
        << "the launcher's rear cap";
    EXPECT_LT(OliveRightOfBlack(s.launchAfter, kLauncherRear), 10)
        << "the tube's end shows through its rear cap";
    EXPECT_GT(CountChanged(s.launcher, s.launchAfter, kSpareCount, 40), 8) << "no rocket left the launcher";
    // The rocket bursts where it strikes, on the crate ahead, and once its smoke has drifted off
    // the burst's scorch covers the crate (the frame with the most smoke is written for a person
    // to judge the burst itself).
    EXPECT_GT(CountChanged(s.launcher, s.launchAfter, kAimed, 40) * 10, AreaPixels(s.launcher, kAimed))
        << "no mark where the rocket struck";
}

}  // namespace
