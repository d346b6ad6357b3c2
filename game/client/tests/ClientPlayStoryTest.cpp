// A new user's whole road through the real program: WinMain in-process on the generated demo
// installation, the local test servers on a thread of their own, found through the player's port
// settings. The test is the player: it only sends SDL input (keys typed at typing speed, clicks
// once where a player clicks once, held keys and buttons) and only judges what the player sees on
// the frame (a screen's panels, colours and texts where its layout puts them, the world neither
// white nor black, the crate ahead, the weapon panel's name and magazine count, the view moving
// while the car is driven) or what the servers received (logged in, in the
// channel, the room made, the round running, the spawn asked for, the room left, logged out). In
// a round of its own the servers tell that they will close soon, which slides in as the battle's
// notice, and set off a charge on the crate ahead, whose fire the player sees.
// Every step waits for what it needs to see, within a bound of its own, and a step that never
// sees it fails by name with the last frame kept. Each step's frame is written at its real size
// to test-output/play/story1/<n>-<step>.png (the charge's round: play/charge/). A short road of
// its own closes the start-up picture with Escape and logs in with everything typed between two
// frames (play/escape-and-login/), watching every look for a box that must not come. A bomb
// round of the player's own in channel 1 plants a charge at a site (play/bomb/).
#include "game/client/tests/ClientRunFixture.h"
#include "game/client/tests/FramePixels.h"
#include "game/client/tests/FrameText.h"
#include "game/client/tests/ScreenSheet.h"
#include "game/client/tests/SpawnMapMarks.h"
#include "game/client/tests/StoryServers.h"
#include "tools/kvcontent/ContentRows.h"
#include "tools/kvserver/Accounts.h"
#include "tools/kvserver/DemoRoom.h"
#include "tools/kvserver/LineCodec.h"
#include "tools/kvserver/LocalServer.h"

#include <kv/testing/SdlEventInjector.h>
#include <kv/testing/WaitFactor.h>
#include <kv/win32/Input.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace play_story {
// A named namespace: the test programs compile their files together, and the other play cases
// keep helpers of the same names in theirs.

using StoryClock = std::chrono::steady_clock;

constexpr const char* kStoryAccount = "walker";
constexpr const char* kStoryNickname = "Walker";
// An account that has no nickname yet: its first login asks for one.
constexpr const char* kNamerAccount = "namer";
constexpr const char* kNamerNickname = "Newcomer777";
constexpr std::chrono::milliseconds kStoryLookInterval{100};  // how often the player looks
constexpr std::chrono::milliseconds kStoryKeyInterval{120};   // typing speed: about eight keys a second
constexpr std::chrono::milliseconds kStorySettle{400};        // a screen's fade-in before the player acts
// The whole road, below the loop driver's end limit and the test's timeout (the step and run limits
// grow with them in a sanitizer tree).
constexpr std::chrono::seconds kStoryRunLimit{250};
constexpr std::chrono::seconds kStoryDriverLimit = kStoryRunLimit + std::chrono::seconds(20);

// The frame the player looks at.
struct CStoryFrame {
    std::vector<std::uint32_t> px;
    UINT nWidth = 0, nHeight = 0;
    [[nodiscard]] bool Valid() const {
        return nWidth > 0 && px.size() == static_cast<std::size_t>(nWidth) * nHeight;
    }
    [[nodiscard]] std::uint32_t At(int x, int y) const {
        return px[static_cast<std::size_t>(y) * nWidth + static_cast<std::size_t>(x)];
    }
};

using client_test::Blue;
using client_test::CarPaint;
using client_test::Green;
using client_test::Red;

// A rectangle of the 1024 x 768 screen the lobby is laid out on, scaled to the frame's size.
using CStoryArea = client_test::CScreenArea;

// The wrench's steel under the sun: a cool grey, blue a little above green and green a little
// above red (not the sleeve's blue, the water's teal or the sky).
bool WrenchSteel(std::uint32_t c) {
    const int r = Red(c), g = Green(c), b = Blue(c);
    return r >= 45 && b > 70 && b - g >= 5 && g - r >= 0 && g - r < 25 && b - r < 60;
}

// The share (0 to 100) of the area's pixels that pred holds for.
template <class Pred>
int PercentWhere(const CStoryFrame& f, const CStoryArea& a, Pred pred) {
    return client_test::PercentWhere({f.px, f.nWidth, f.nHeight}, a, pred);
}

// The share (0 to 1000) of the area's pixels that pred holds for.
template <class Pred>
int PermilleWhere(const CStoryFrame& f, const CStoryArea& a, Pred pred) {
    if (!f.Valid()) return 0;
    const RECT rc{a.x0 * static_cast<int>(f.nWidth) / 1024, a.y0 * static_cast<int>(f.nHeight) / 768,
                  a.x1 * static_cast<int>(f.nWidth) / 1024, a.y1 * static_cast<int>(f.nHeight) / 768};
    long nAll = 0, nHeld = 0;
    for (LONG y = rc.top; y < rc.bottom; ++y)
        for (LONG x = rc.left; x < rc.right; ++x) {
            ++nAll;
            nHeld += pred(f.At(static_cast<int>(x), static_cast<int>(y))) ? 1 : 0;
        }
    return nAll == 0 ? 0 : static_cast<int>(nHeld * 1000 / nAll);
}

// The area of the 1024 x 768 screen on the frame.
RECT OnFrame(const CStoryFrame& f, const CStoryArea& a) {
    return RECT{static_cast<LONG>(a.x0 * static_cast<int>(f.nWidth) / 1024),
                static_cast<LONG>(a.y0 * static_cast<int>(f.nHeight) / 768),
                static_cast<LONG>(a.x1 * static_cast<int>(f.nWidth) / 1024),
                static_cast<LONG>(a.y1 * static_cast<int>(f.nHeight) / 768)};
}

// Pixels of the area whose colour differs between the frames by more than nThreshold on some
// channel; -1 when the frames do not compare.
int CountChanged(const CStoryFrame& a, const CStoryFrame& b, const CStoryArea& area, int nThreshold) {
    return client_test::CountChangedPixels({a.px, a.nWidth, a.nHeight}, {b.px, b.nWidth, b.nHeight},
                                           OnFrame(a, area), nThreshold);
}

// The interface's dark window bodies (the skin's grey-green), against the lobby's bright
// backdrop quarters.
bool DarkPanel(std::uint32_t c) {
    return Red(c) < 80 && Green(c) < 90 && Blue(c) < 100;
}
bool Uniform(const CStoryFrame& f, const CStoryArea& a) {
    if (!f.Valid()) return false;
    const std::uint32_t first =
        f.At(a.x0 * static_cast<int>(f.nWidth) / 1024, a.y0 * static_cast<int>(f.nHeight) / 768);
    return PercentWhere(f, a, [first](std::uint32_t c) {
               return std::abs(Red(c) - Red(first)) <= 6 && std::abs(Green(c) - Green(first)) <= 6 &&
                      std::abs(Blue(c) - Blue(first)) <= 6;
           }) >= 98;
}
// The English start-up picture's own blue (0x305878), not the lobby's light sky behind it.
bool StartUpBlue(std::uint32_t c) {
    return Red(c) < 80 && Green(c) >= 60 && Green(c) < 120 && Blue(c) >= 90 && Blue(c) < 160;
}
bool Sky(std::uint32_t c) {
    return Blue(c) > 150 && Blue(c) > Red(c) + 40;
}
bool Grass(std::uint32_t c) {
    return Green(c) > 80 && Green(c) > Red(c) + 25 && Green(c) > Blue(c) + 25;
}
bool White(std::uint32_t c) {
    return Red(c) > 235 && Green(c) > 235 && Blue(c) > 235;
}
bool Black(std::uint32_t c) {
    return Red(c) + Green(c) + Blue(c) < 30;
}
// The yellow to orange of flames: bright red, some green, little blue.
bool Fire(std::uint32_t c) {
    return Red(c) > 200 && Green(c) > 70 && Red(c) > Green(c) + 20 && Blue(c) + 110 < Red(c);
}

// Where the player finds things on the 1024 x 768 screen.
// Left of the middle: the start-up picture's band beside the line under the game's name, in the
// picture's own blue.
constexpr CStoryArea kPictureMiddle{316, 368, 348, 400};
// The picture's frame in its own colour, inside its four corners.
constexpr CStoryArea kPictureCorners[] = {
    {259, 131, 267, 139}, {757, 131, 765, 139}, {259, 629, 267, 637}, {757, 629, 765, 637}};
constexpr int kMenuLoginX = 100, kMenuLoginY = 478;  // the menu bar's login row
constexpr CStoryArea kMenuLoginRow{45, 466, 160, 490};
bool MenuBlue(std::uint32_t c);
// The start-up picture by its own marks: the band under the game's name and the frame round it,
// in the picture's blue.
bool PictureMarksShown(const CStoryFrame& f) {
    if (!Uniform(f, kPictureMiddle) || PercentWhere(f, kPictureMiddle, StartUpBlue) < 90) return false;
    for (const CStoryArea& corner : kPictureCorners)
        if (PercentWhere(f, corner, StartUpBlue) < 90) return false;
    return true;
}
// The start-up picture over the lobby: its marks and the menu bar's login row beside it, which
// the splash before it does not have.
bool PictureShown(const CStoryFrame& f) {
    return PictureMarksShown(f) && PercentWhere(f, kMenuLoginRow, MenuBlue) > 90;
}
// The text of the notice window at rest in the top right corner (its left edge at 559).
constexpr CStoryArea kSlideNoticeText{740, 60, 1010, 177};
// The prize notice's card below its two pictures: the server, and the prize won.
constexpr CStoryArea kPrizeNoticeText{648, 698, 985, 745};
constexpr CStoryArea kLoginBody{430, 330, 795, 445};         // the login box's body
constexpr CStoryArea kLoginTitle{412, 290, 600, 314};        // and its title
constexpr CStoryArea kLoginIdBox{530, 352, 695, 380};        // its ID box
constexpr int kLoginPasswordX = 613, kLoginPasswordY = 399;  // the middle of its password box
constexpr CStoryArea kListTitles{210, 60, 1010, 86};         // the room and user lists' titles
constexpr CStoryArea kRoomRows{230, 165, 712, 445};          // the room list's rows
constexpr CStoryArea kServerRows{278, 262, 608, 660};        // the server list's rows (dark)
constexpr CStoryArea kServerNotes{625, 220, 950, 420};       // the server list's notes panel (lighter)
constexpr int kServerRowX = 440, kServerRowY = 232;          // the first server's row
constexpr CStoryArea kChannelOne{280, 220, 555, 480};        // the first channel's picture (blue)
constexpr int kChannelTwoX = 662, kChannelTwoY = 350;        // the second channel's picture
constexpr CStoryArea kConnectButton{320, 623, 438, 644};     // shows once a channel is picked
constexpr int kConnectX = 379, kConnectY = 633;
constexpr CStoryArea kRoomListEdge{212, 145, 219, 440};   // the room list's left edge, over the backdrop
constexpr CStoryArea kUserListBody{765, 280, 1005, 680};  // the user list's empty rows
constexpr int kCreateX = 209 + 113 + 29, kCreateY = 59 + 29 + 24;  // the room list's create button
constexpr CStoryArea kCreateBody{408, 312, 810, 462};              // the create form's body
constexpr int kCreateOkX = 542, kCreateOkY = 491;
constexpr CStoryArea kBlueHeader{232, 150, 492, 180};  // the room lobby's team headers
constexpr CStoryArea kRedHeader{503, 150, 764, 180};
constexpr int kStartX = 209 + 53, kStartY = 59 + 53;  // the room lobby's start button
// The battle display's weapon panel in the lower left corner: its dark body right of the stance
// picture, above the health bars.
constexpr CStoryArea kWeaponPanel{105, 650, 245, 715};
constexpr int kSpawnAX = client_test::kSpawnMapMarkAX, kSpawnAY = client_test::kSpawnMapMarkAY;
constexpr int kSpawnButtonX = client_test::kSpawnMapButtonX, kSpawnButtonY = client_test::kSpawnMapButtonY;
// The weapon panel: the name of the weapon in hand and the magazine count below it.
constexpr CStoryArea kWeaponName{110, 660, 211, 685};
constexpr CStoryArea kMagazineDigits{105, 680, 182, 716};
constexpr CStoryArea kRoundCounts{105, 686, 250, 714};  // the loaded count, the slash and the reserve
// Ahead of the right fist, above the weapon bar's open slot and left of its column: where the
// jaws of a wrench held in the right fist show.
constexpr CStoryArea kToolInHand{700, 400, 900, 460};
constexpr CStoryArea kVehiclePanel{40, 410, 245, 470};  // the ridden vehicle's panel above the weapon's
constexpr CStoryArea kCloseAhead{262, 384, 762, 740};   // the ground just ahead of the soldier's feet
constexpr CStoryArea kWorldView{0, 100, 1024, 640};     // the world between the HUD's top and its panels
// The driver's view from behind the car: the ground and sky right of the panels, and in it the car
// itself, which the camera follows. What shows beside and beyond the car stands still while the car
// does and moves past while it drives.
constexpr CStoryArea kDriverView{260, 300, 1024, 768};
constexpr CStoryArea kBesideTheCar{660, 300, 1024, 768};
constexpr CStoryArea kBeyondTheCar{260, 300, 660, 480};
constexpr CStoryArea kExitBoxTitle{305, 292, 665, 308};  // the exit box's title bar, in the middle
constexpr CStoryArea kExitBoxBody{310, 330, 715, 428};   // and its body
constexpr int kExitOkX = 443, kExitOkY = 457;
constexpr int kUserListCloseX = 984, kUserListCloseY = 73;  // the user list's close button
constexpr CStoryArea kWarningTitle{402, 298, 810, 314};     // the warning box's title bar
// The boxes that stand at (396, 292) of the screen (the warning, quit and exit boxes): their caption
// and their text.
constexpr CStoryArea kBoxCaption{398, 292, 820, 320};
constexpr CStoryArea kBoxText{400, 325, 820, 440};
constexpr int kWarningOkX = 542, kWarningOkY = 483;
constexpr float kCrateX = 480.0f, kCrateZ = 512.0f;  // the demo map's crate, between Spawn-A and Spawn-B

bool Backdrop(std::uint32_t c) {
    return !DarkPanel(c);
}
// The menu bar's login row.
bool MenuBlue(std::uint32_t c) {
    return Blue(c) > 150 && Blue(c) > Red(c) + 60;
}
// A box's title bar: the skin's blue.
bool TitleBlue(std::uint32_t c) {
    return Blue(c) > 140 && Blue(c) > Red(c) + 50;
}

// The crate's planks: brown, red well above blue, and blue between 0.29 and 0.46 of red, where the
// car's orange paint stays at a quarter and the bare hands of the first-person view come to more
// than a half.
bool CratePlanks(std::uint32_t c) {
    return Red(c) > 90 && Red(c) > Green(c) + 25 && Green(c) > Blue(c) + 10 && Red(c) > Blue(c) + 50 &&
           Blue(c) * 100 >= Red(c) * 29 && Blue(c) * 100 <= Red(c) * 46;
}
// The crate's wood in light or shade: brown, blue between 0.29 and 0.46 of red as in the planks.
bool CrateWood(std::uint32_t c) {
    return Red(c) > 40 && Red(c) > Green(c) + 12 && Green(c) > Blue(c) + 5 && Blue(c) * 100 >= Red(c) * 29 &&
           Blue(c) * 100 <= Red(c) * 46;
}
// Where the car shows in the view, as CrateOffset for the crate.
bool CarOffset(const CStoryFrame& f, int* pnOffsetX, int* pnOffsetY) {
    long nSumX = 0, nSumY = 0, nCount = 0;
    for (int y = 60 * static_cast<int>(f.nHeight) / 768; y < 640 * static_cast<int>(f.nHeight) / 768; y += 4)
        for (int x = 0; x < static_cast<int>(f.nWidth); x += 4)
            if (CarPaint(f.At(x, y))) {
                nSumX += x;
                nSumY += y;
                ++nCount;
            }
    if (nCount < 20) return false;
    *pnOffsetX = static_cast<int>(nSumX / nCount) - static_cast<int>(f.nWidth) / 2;
    *pnOffsetY = static_cast<int>(nSumY / nCount) - static_cast<int>(f.nHeight) / 2;
    return true;
}

// The weapon panel names the weapon in hand (bright letters) once the soldier is in.
bool WeaponNamed(const CStoryFrame& f) {
    return PercentWhere(f, kWeaponName,
                        [](std::uint32_t c) { return Red(c) > 180 && Green(c) > 180 && Blue(c) > 180; }) >= 4;
}

// The crosshair's upper stroke (at 512, 357 to 365), which the round's opening hides while it turns
// the view: once it shows, the view is the player's own.
constexpr CStoryArea kCrosshairStroke{512, 357, 513, 365};
// Inside the crosshair's strokes: what the player aims at shows there.
constexpr CStoryArea kCrosshairMiddle{500, 372, 524, 396};
bool CrosshairShown(const CStoryFrame& f) {
    return PercentWhere(f, kCrosshairStroke, [](std::uint32_t c) {
               return Red(c) >= 180 && Green(c) >= 180 && Blue(c) >= 180;
           }) >= 80;
}

// The map's name in white on its dark plate in the middle of the view, which stands there while the
// round's opening turns the view.
constexpr CStoryArea kMapNamePlate{320, 345, 705, 425};
bool MapNameShown(const CStoryFrame& f) {
    return PercentWhere(f, kMapNamePlate, DarkPanel) >= 60 &&
           PercentWhere(f, kMapNamePlate, [](std::uint32_t c) {
               return Red(c) > 200 && Green(c) > 200 && Blue(c) > 200;
           }) >= 10;
}

// Whether the driver's view stood still between two looks: a few hundred of its pixels may change
// (the wheels, the water), where a rolling car changes thousands.
bool ViewAtRest(const CStoryFrame& a, const CStoryFrame& b) {
    const int n = CountChanged(a, b, kDriverView, 40);
    return n >= 0 && n <= 250;
}
// Whether the scenery around the car has moved past since frame a: over a thousand of its pixels
// changed, where a parked car's view changes a few dozen.
bool SceneryMoved(const CStoryFrame& a, const CStoryFrame& b) {
    return CountChanged(a, b, kBesideTheCar, 40) + CountChanged(a, b, kBeyondTheCar, 40) > 1000;
}

// The local test servers on loopback, stepped on a thread of their own. What the test asks of them
// runs on that thread between two steps.
class CStoryServers : public client_test::CStoryServerThread {
public:
    bool Start() {
        m_strPassword = kvserver::RandomPassword();
        return StartServers([this](kvserver::CLocalServer& server) {
            kvserver::Account namer = kvserver::MakeAccount(kNamerAccount, m_strPassword, "", 3);
            namer.bChoosesNickname = true;
            return server.Core().AddAccount(
                       kvserver::MakeAccount(kStoryAccount, m_strPassword, kStoryNickname, 31)) &&
                   server.Core().AddAccount(std::move(namer)) && kvserver::OpenDemoRoom(server.Core()) >= 0;
        });
    }

    [[nodiscard]] const std::string& Password() const { return m_strPassword; }
    // The logins the authentication server received, in order: the account and the password as
    // they arrived.
    std::vector<std::pair<std::string, std::string>> AuthLogins() {
        std::vector<std::pair<std::string, std::string>> out;
        (void)Run([&out](kvserver::CLocalServer&, const kvserver::ReceivedTraffic& traffic) {
            for (const kvserver::ReceivedLine& line : traffic.lines) {
                if (line.kind != kvserver::ConnectionKind::kAuth) continue;
                kvserver::CLineReader in(line.text);
                int nOpcode = 0, nMode = 0;
                std::string strName, strPassword;
                if (in.Int(nOpcode) && nOpcode == kOpAuthLogin && in.Int(nMode) && in.Text(strName) &&
                    in.Text(strPassword))
                    out.emplace_back(strName, strPassword);
            }
        });
        return out;
    }
    // The nickname the servers hold for the account, empty when none.
    [[nodiscard]] std::string NicknameOf(const char* szAccount) {
        std::string strNickname;
        (void)Run([&](kvserver::CLocalServer& server, const kvserver::ReceivedTraffic&) {
            if (const kvserver::Account* pAccount = server.Core().AccountNamed(szAccount))
                strNickname = pAccount->strNickname;
        });
        return strNickname;
    }
    [[nodiscard]] bool RoomExists(int nRoom) {
        bool bExists = false;
        (void)Run([&](kvserver::CLocalServer& server, const kvserver::ReceivedTraffic&) {
            bExists = server.Core().FindRoom(nRoom) != nullptr;
        });
        return bExists;
    }

    // What the servers hold of the player.
    struct CSeen {
        bool bLoggedIn = false;
        int nChannel = 0;
        int nRoom = -1;
        bool bMaster = false;
        int nRoomState = 0;  // 1 waiting, 2 round running
        int nSpawnAsks = 0;  // the in-game spawn commands received
        int nRideAsks = 0;   // the asks to get into a vehicle
        int nLeaveAsks = 0;  // and out of it
        int nBombAsks = 0;   // the charge and bomb requests received
        int nBombSite = -1;  // the site the room's bomb lies at, -1 none
        int nWinsA = 0;      // the rounds the attackers have won
        int nRoomMap = -1;   // the map list's number of the map the room plays
    };
    CSeen Seen() {
        CSeen out;
        (void)Run([&out](kvserver::CLocalServer& server, const kvserver::ReceivedTraffic& traffic) {
            for (const kvserver::LobbyUser& u : server.Core().Users()) {
                const kvserver::Account* pAccount = server.Core().AccountOf(u);
                if (u.nConnection < 0 || pAccount == nullptr || pAccount->strName != kStoryAccount) continue;
                out.bLoggedIn = true;
                out.nChannel = u.nChannel;
                out.nRoom = u.nRoom;
                if (const kvserver::Room* pRoom = server.Core().FindRoom(u.nRoom)) {
                    out.bMaster = pRoom->nMaster == u.nSlot;
                    out.nRoomState = pRoom->nState;
                    out.nBombSite = pRoom->bomb.nSite;
                    out.nWinsA = pRoom->nWinsA;
                    out.nRoomMap = pRoom->nMapIndex;
                }
            }
            for (const kvserver::ReceivedLine& line : traffic.lines) {
                out.nBombAsks += line.text.rfind("29984 ", 0) == 0 ? 1 : 0;
                if (line.text.rfind("30000 ", 0) == 0) {
                    out.nSpawnAsks += line.text.find(" 2 150 ") != std::string::npos ? 1 : 0;
                    out.nRideAsks += line.text.find(" 2 200 ") != std::string::npos ? 1 : 0;
                    out.nLeaveAsks += line.text.find(" 2 202 ") != std::string::npos ? 1 : 0;
                }
            }
        });
        return out;
    }

    // Bomb rounds on the demo map: its sites known to the servers, a bomb clock of ten seconds, and
    // the player's every branch with the charge in its fourth slot (in place of the grenade).
    bool PrepareBombRound() {
        bool bDone = false;
        (void)Run([&bDone](kvserver::CLocalServer& server, const kvserver::ReceivedTraffic&) {
            kvserver::ServerSettings& settings = server.Core().Settings();
            kvserver::SetDemoBombSites(settings);
            settings.dwBombFuseMs = 10000;
            kvserver::Account* pAccount = server.Core().AccountNamed(kStoryAccount);
            if (pAccount == nullptr) return;
            for (std::string& strBranch : pAccount->equipment) {
                const std::size_t nThird =
                    strBranch.find(',', strBranch.find(',', strBranch.find(',') + 1) + 1);
                const std::size_t nFourthEnd = strBranch.find(',', nThird + 1);
                if (nThird == std::string::npos || nFourthEnd == std::string::npos) return;
                strBranch.replace(nThird + 1, nFourthEnd - nThird - 1, kChargeCode);
            }
            bDone = true;
        });
        return bDone;
    }

    // The server drops the player's lobby connection, as a server going down does.
    void DropPlayer() {
        (void)Run([](kvserver::CLocalServer& server, const kvserver::ReceivedTraffic&) {
            for (const kvserver::LobbyUser& u : server.Core().Users()) {
                const kvserver::Account* pAccount = server.Core().AccountOf(u);
                if (u.nConnection >= 0 && pAccount != nullptr && pAccount->strName == kStoryAccount)
                    server.Drop(u.nConnection);
            }
        });
    }

    // A placed explosive of the player's going off at (x, y, z), as the lobby tells every member
    // of the room: the charge's event with the explode action. False when the player is not in a
    // room.
    bool SendExplosion(float x, float y, float z) {
        bool bSent = false;
        (void)Run([&](kvserver::CLocalServer& server, const kvserver::ReceivedTraffic&) {
            for (const kvserver::LobbyUser& u : server.Core().Users()) {
                const kvserver::Account* pAccount = server.Core().AccountOf(u);
                if (u.nConnection < 0 || u.nRoom < 0 || pAccount == nullptr ||
                    pAccount->strName != kStoryAccount)
                    continue;
                server.PushLine(u.nConnection, kvserver::CLineWriter(1, kOpChargeEvent)
                                                   .Int(0)  // the result: done
                                                   .Int(u.nSlot)
                                                   .Int(kChargeExplode)
                                                   .Int(kChargePlaced)
                                                   .Int(kChargeSerial)
                                                   .Int(0)  // the item value
                                                   .Float(x)
                                                   .Float(y)
                                                   .Float(z)
                                                   .Float(0.0f)
                                                   .Float(1.0f)
                                                   .Float(0.0f)
                                                   .Finish());
                bSent = true;
            }
        });
        return bSent;
    }

    // The servers' notice that they will close soon (kind 810), as the lobby tells every player.
    // False when the player is not logged in.
    bool SendClosingNotice() {
        bool bSent = false;
        (void)Run([&](kvserver::CLocalServer& server, const kvserver::ReceivedTraffic&) {
            for (const kvserver::LobbyUser& u : server.Core().Users()) {
                const kvserver::Account* pAccount = server.Core().AccountOf(u);
                if (u.nConnection < 0 || pAccount == nullptr || pAccount->strName != kStoryAccount) continue;
                server.PushLine(
                    u.nConnection,
                    kvserver::CLineWriter(1, kOpServerNotice).Int(kNoticeClosingSoon).Int(0).Finish());
                bSent = true;
            }
        });
        return bSent;
    }

    // The lobby's announcement that a player on a server won prize 0, the headset (kind 830), as
    // the lobby tells every player. False when the player is not logged in.
    bool SendPrizeNotice(const char* szServer, const char* szWinner) {
        bool bSent = false;
        (void)Run([&](kvserver::CLocalServer& server, const kvserver::ReceivedTraffic&) {
            for (const kvserver::LobbyUser& u : server.Core().Users()) {
                const kvserver::Account* pAccount = server.Core().AccountOf(u);
                if (u.nConnection < 0 || pAccount == nullptr || pAccount->strName != kStoryAccount) continue;
                server.PushLine(u.nConnection, kvserver::CLineWriter(1, kOpServerNotice)
                                                   .Int(kNoticePrize)
                                                   .Int(0)
                                                   .Text(szServer)
                                                   .Text(szWinner)
                                                   .Finish());
                bSent = true;
            }
        });
        return bSent;
    }

private:
    static constexpr int kOpAuthLogin = 0x1100;  // the login on the authentication port
    static constexpr int kOpServerNotice = 0x6300;
    static constexpr int kNoticeClosingSoon = 810;
    static constexpr int kNoticePrize = 830;
    static constexpr int kOpChargeEvent = 0x7520;
    static constexpr int kChargeExplode = 1;  // the event's action
    static constexpr int kChargePlaced = 2;   // a charge a player placed, not the mission bomb
    static constexpr int kChargeSerial = 7;
    static constexpr const char* kChargeCode = "DP04";  // the bomb a player plants at a site
    std::string m_strPassword;
};

// One step of the road: what the player waits to see (the frame, or what the servers hold), and
// once it has been seen and the screen has settled, what the player does. The frame that showed
// it is written under the step's name.
struct CStoryStep {
    CStoryStep(const char* szStepName, std::function<bool(const CStoryFrame&)> seenBy,
               std::function<void()> actBy, std::chrono::seconds stepLimit = std::chrono::seconds(60),
               bool bActAtOnce = false)
        : szName(szStepName),
          seen(std::move(seenBy)),
          act(std::move(actBy)),
          limit(stepLimit),
          bAtOnce(bActAtOnce) {}
    const char* szName = "";
    std::function<bool(const CStoryFrame&)> seen;
    std::function<void()> act;  // may be empty
    std::chrono::seconds limit{60};
    bool bAtOnce = false;  // act on the first sight, without letting the screen settle (a held key)
    // What the player does at each look while the sight has not come (turning to find something).
    std::function<void(const CStoryFrame&)> meanwhile;
};

// One input the player gives at typing speed: a key pressed and released, with the text it types.
struct CStoryKey {
    int vk = 0;
    std::string strText;  // empty for keys that type nothing
    bool bShift = false;
    int nRepeats = 0;  // held: the auto-repeats after the press, each typing the text again
};

// What the main thread's poller saw, read by the test once WinMain has returned.
struct CStoryState {
    std::vector<CStoryStep> steps;
    std::size_t nStep = 0;
    StoryClock::time_point stepStart;
    StoryClock::time_point seenAt;  // when the step's sight came; it settles from then
    bool bSeen = false;
    StoryClock::time_point runEnd;
    StoryClock::time_point lastLook;
    StoryClock::time_point lastKey;
    std::deque<CStoryKey> typing;  // keys still to type
    std::unique_ptr<platform::testing::SdlEventInjector> pInput;
    CStoryFrame last;
    std::vector<std::pair<std::string, CStoryFrame>> shots;
    std::string strFailedStep;
    bool bDone = false;
    const client_test::CFrameTextReader* pReader = nullptr;  // reads texts off the frames
    int nFireBefore = 0;  // the world's share of fire colours before the explosion, in tenths of a percent
    StoryClock::time_point lastCharge;  // when the servers last set off a charge on the crate
    // Frames the player remembers to compare later ones with.
    CStoryFrame knife, beforeFire, afterFire, reloaded, rifle, parked, planted;
    bool bBlastSeen = false;        // a look caught the bomb's blast over the site
    CStoryFrame blast;              // that look
    bool bPlantedLineRead = false;  // the battle display's message lines told of the plant in English
    CStoryFrame previous;           // the frame of the look before the last
    bool bEscapePressed = false;    // Escape went to the start-up picture while it showed
    // Once set, looked for at every look: when it names a sight (not null), the road breaks there.
    std::function<const char*(const CStoryFrame&)> forbidden;
    // Once set, run at every pass of the main loop, between the looks: a held key's repeats.
    std::function<void(StoryClock::time_point)> eachPass;
    // The held score key: when it went down, when its next repeat is due, whether it is up again,
    // and what the looks saw of the board meanwhile.
    StoryClock::time_point keyDownAt, nextRepeat;
    bool bKeyHeld = false;
    bool bBoardUp = false;               // a look has seen the board since the key went down
    double fBoardGoneAt = -1.0;          // seconds after the press a look missed it, -1 never
    std::vector<double> boardGoneLooks;  // every look that missed it, for the failure's message
    // The passes of the main loop (one frame each) so far, and the pass of the player's last turn:
    // he judges a turn only on a frame drawn after it.
    long nPasses = 0;
    long nTurnedAtPass = -1000;
    int nEyes = 0;                   // how far he has set his eyes to look for the near site
    bool bHoming = false;            // a near site's marker came into view: he follows it
    int nLostLooks = 0;              // the looks since he last saw the marker he follows
    int nMarkerX = 0, nMarkerY = 0;  // where he saw the followed marker last, from the middle
};
CStoryState s_story;

// The spawn map's grass beside the equipment's slots, and the spawn map by all its own marks.
bool SpawnMapGrass(const CStoryFrame& f) {
    return client_test::SpawnMapGrass({f.px, f.nWidth, f.nHeight});
}
bool SpawnMapShown(const CStoryFrame& f) {
    return client_test::SpawnMapShown({f.px, f.nWidth, f.nHeight});
}

// The world as the soldier sees it: sky above, ground below, the battle display's weapon panel in
// its corner, no spawn map, neither white nor black. The lobby's backdrop of sky over green hills,
// which stands between the round's start and the loading picture, has no weapon panel; and the
// grass may fill the spawn map's place when he looks down the valley.
bool InTheWorld(const CStoryFrame& f) {
    return PercentWhere(f, {0, 0, 1024, 384}, Sky) > 15 && PercentWhere(f, {0, 384, 1024, 768}, Grass) > 15 &&
           PercentWhere(f, kWeaponPanel, DarkPanel) >= 60 && !SpawnMapGrass(f) &&
           PercentWhere(f, {0, 0, 1024, 768}, White) < 10 && PercentWhere(f, {0, 0, 1024, 768}, Black) < 10;
}

// The pixels of the area in fire colours that were not so in the frame before: what a blast adds
// to a view that stands still (the wood and the yellow arms that were there already left out).
int NewFirePixels(const CStoryFrame& before, const CStoryFrame& f, const CStoryArea& a) {
    if (!before.Valid() || !f.Valid() || before.nWidth != f.nWidth || before.nHeight != f.nHeight) return 0;
    const RECT rc = OnFrame(f, a);
    int n = 0;
    for (LONG y = rc.top; y < rc.bottom; ++y)
        for (LONG x = rc.left; x < rc.right; ++x)
            n += Fire(f.At(static_cast<int>(x), static_cast<int>(y))) &&
                         !Fire(before.At(static_cast<int>(x), static_cast<int>(y)))
                     ? 1
                     : 0;
    return n;
}

// What a look at the bomb's blast shows of the world, against the still look before it: the new
// pixels in the red and orange of flames, the new ones in a pale yellow that washes over
// everything where the fire's light piles up, the new dark grey of smoke and dirt; the grass in
// the lower part of the world's view, at his feet, before and in the blast's look; and the sky:
// its pixels in the upper half of the frame before, and how many of those the blast's look shows
// at two thirds of their brightness at the least (the fire's light may tint them, thin smoke dim
// them a little; a black sky or a black sheet of smoke does not pass).
struct CBlastLook {
    int nFlame = 0, nWash = 0, nSmoke = 0, nGrassBefore = 0, nGrass = 0, nSkyBefore = 0, nSkyLit = 0;
};
constexpr CStoryArea kAtHisFeet{0, 420, 1024, 640};
bool FlameColour(std::uint32_t c) {
    return Red(c) >= 170 && Red(c) - Green(c) >= 70 && Blue(c) <= 100;
}
bool YellowWash(std::uint32_t c) {
    return Red(c) >= 190 && Green(c) >= 170 && Red(c) - Green(c) < 70 && Blue(c) <= 170;
}
bool SmokeGrey(std::uint32_t c) {
    const int nMost = std::max({Red(c), Green(c), Blue(c)});
    return nMost <= 100 && nMost - std::min({Red(c), Green(c), Blue(c)}) <= 40;
}
CBlastLook LookAtTheBlast(const CStoryFrame& before, const CStoryFrame& f, const CStoryArea& world) {
    CBlastLook n;
    if (!before.Valid() || !f.Valid() || before.nWidth != f.nWidth || before.nHeight != f.nHeight) return n;
    const RECT rc = OnFrame(f, world);
    for (LONG y = rc.top; y < rc.bottom; ++y)
        for (LONG x = rc.left; x < rc.right; ++x) {
            const std::uint32_t c = f.At(static_cast<int>(x), static_cast<int>(y));
            const std::uint32_t b = before.At(static_cast<int>(x), static_cast<int>(y));
            n.nFlame += FlameColour(c) && !FlameColour(b) ? 1 : 0;
            n.nWash += YellowWash(c) && !YellowWash(b) ? 1 : 0;
            n.nSmoke += SmokeGrey(c) && !SmokeGrey(b) ? 1 : 0;
        }
    const RECT feet = OnFrame(f, kAtHisFeet);
    for (LONG y = feet.top; y < feet.bottom; ++y)
        for (LONG x = feet.left; x < feet.right; ++x) {
            n.nGrassBefore += Grass(before.At(static_cast<int>(x), static_cast<int>(y))) ? 1 : 0;
            n.nGrass += Grass(f.At(static_cast<int>(x), static_cast<int>(y))) ? 1 : 0;
        }
    for (int y = 0; y < static_cast<int>(f.nHeight) / 2; ++y)
        for (int x = 0; x < static_cast<int>(f.nWidth); ++x) {
            const std::uint32_t b = before.At(x, y), c = f.At(x, y);
            if (!Sky(b)) continue;
            ++n.nSkyBefore;
            n.nSkyLit += 3 * (Red(c) + Green(c) + Blue(c)) >= 2 * (Red(b) + Green(b) + Blue(b)) ? 1 : 0;
        }
    return n;
}
std::string DescribeBlast(const CBlastLook& n) {
    return "flames " + std::to_string(n.nFlame) + ", pale yellow " + std::to_string(n.nWash) + ", smoke " +
           std::to_string(n.nSmoke) + ", grass at his feet " + std::to_string(n.nGrass) + " of " +
           std::to_string(n.nGrassBefore) + ", sky lit " + std::to_string(n.nSkyLit) + " of " +
           std::to_string(n.nSkyBefore) + " before";
}

// The frame's share of fire colours, in tenths of a percent.
int FirePermille(const CStoryFrame& f) {
    if (!f.Valid()) return 0;
    std::size_t nFire = 0;
    for (const std::uint32_t c : f.px) nFire += Fire(c) ? 1 : 0;
    return static_cast<int>(nFire * 1000 / f.px.size());
}

// Whether the frame shows the text within the area (of the 1024 x 768 screen).
bool StoryShows(const CStoryFrame& f, const char* szText, const CStoryArea& a) {
    if (!f.Valid() || s_story.pReader == nullptr) return false;
    const RECT rc = OnFrame(f, a);
    return s_story.pReader->Shows(f.px, f.nWidth, f.nHeight, szText, &rc);
}

// The battle display's message lines at the left, below the kill list: their text is drawn at 0.85
// of the font's size. Once a look reads the bomb's plant there in English, the story notes it.
constexpr CStoryArea kBattleMessageLines{0, 270, 560, 450};
void NotePlantedLine(const CStoryFrame& f) {
    if (s_story.bPlantedLineRead || !f.Valid() || s_story.pReader == nullptr) return;
    const RECT rc = OnFrame(f, kBattleMessageLines);
    s_story.bPlantedLineRead =
        s_story.pReader->FindAtScale(f.px, f.nWidth, f.nHeight, "The bomb has been planted.", &rc, 0.85f)
            .bFound;
}

// The lobby's backdrop and menu bar: no dark box in the middle, the login row bright.
bool MenuBarShown(const CStoryFrame& f) {
    return !PictureShown(f) && PercentWhere(f, kLoginBody, Backdrop) > 95 &&
           PercentWhere(f, kMenuLoginRow, MenuBlue) > 90;
}
// The login box with its title over the backdrop.
bool LoginBoxShown(const CStoryFrame& f) {
    return PercentWhere(f, kLoginBody, DarkPanel) > 80 && StoryShows(f, "LOGIN", kLoginTitle);
}
// The server list's first page: the rows of dark panels where the login box's backdrop was, the
// list's title and the local server's row.
bool ServerListShown(const CStoryFrame& f) {
    return PercentWhere(f, kServerRows, DarkPanel) > 90 && PercentWhere(f, kServerNotes, Backdrop) > 90 &&
           StoryShows(f, "SERVERLIST", {250, 62, 500, 86}) && StoryShows(f, "Local", {275, 212, 610, 256});
}
// The quit box, read where it stands: its caption or its question.
bool QuitBoxShown(const CStoryFrame& f) {
    return StoryShows(f, "QUIT", kBoxCaption) || StoryShows(f, "Quit Korvane?", kBoxText);
}

// Where the crate shows in the view: the offsets of its planks' middle from the frame's middle
// (right and down positive); false when it shows nowhere. The weapon panel's corner is left out.
// Other things of brown wood or in brown shade show too (the pole beside it, the car's shaded
// sides, the ammunition box at his feet): the crate is the bulk of those pixels around their
// median, and it is about as wide as it is high where a pole stands tall and thin.
bool CrateOffset(const CStoryFrame& f, int* pnOffset, int* pnOffsetY = nullptr) {
    constexpr int kStep = 4;           // every fourth pixel of every fourth row
    constexpr int kMinPixels = 20;     // fewer looked-at pixels than this show no crate
    constexpr int kBulkReach = 160;    // how far the crate's bulk reaches from the median (of 1024)
    constexpr int kMostStretched = 4;  // a crate is at most this much wider than high, or higher than wide
    const int nPanelRight = 260 * static_cast<int>(f.nWidth) / 1024;
    const int nPanelTop = 640 * static_cast<int>(f.nHeight) / 768;
    std::vector<int> xs, ys;
    for (int y = 150 * static_cast<int>(f.nHeight) / 768; y < static_cast<int>(f.nHeight); y += kStep)
        for (int x = 0; x < static_cast<int>(f.nWidth); x += kStep)
            if ((x >= nPanelRight || y < nPanelTop) && CratePlanks(f.At(x, y))) {
                xs.push_back(x);
                ys.push_back(y);
            }
    if (xs.size() < static_cast<std::size_t>(kMinPixels)) return false;
    std::vector<int> sortedX = xs, sortedY = ys;
    std::nth_element(sortedX.begin(), sortedX.begin() + static_cast<long>(sortedX.size() / 2), sortedX.end());
    std::nth_element(sortedY.begin(), sortedY.begin() + static_cast<long>(sortedY.size() / 2), sortedY.end());
    const int nMedianX = sortedX[sortedX.size() / 2], nMedianY = sortedY[sortedY.size() / 2];
    const int nReach = kBulkReach * static_cast<int>(f.nWidth) / 1024;
    long nSumX = 0, nSumY = 0, nCount = 0;
    int nMinX = nMedianX, nMaxX = nMedianX, nMinY = nMedianY, nMaxY = nMedianY;
    for (std::size_t i = 0; i < xs.size(); ++i) {
        if (std::abs(xs[i] - nMedianX) > nReach || std::abs(ys[i] - nMedianY) > nReach) continue;
        nSumX += xs[i];
        nSumY += ys[i];
        ++nCount;
        nMinX = std::min(nMinX, xs[i]);
        nMaxX = std::max(nMaxX, xs[i]);
        nMinY = std::min(nMinY, ys[i]);
        nMaxY = std::max(nMaxY, ys[i]);
    }
    const int nWide = nMaxX - nMinX + kStep, nHigh = nMaxY - nMinY + kStep;
    if (nCount < kMinPixels || nWide > nHigh * kMostStretched || nHigh > nWide * kMostStretched) return false;
    *pnOffset = static_cast<int>(nSumX / nCount) - static_cast<int>(f.nWidth) / 2;
    if (pnOffsetY != nullptr) *pnOffsetY = static_cast<int>(nSumY / nCount) - static_cast<int>(f.nHeight) / 2;
    return true;
}

// The crate as the player sees it from his spawn: its planks' middle not far below the middle of
// his view, where it stands at the horizon ahead (the ammunition box, of the same wood, lies at his
// feet below the arms).
constexpr int kCrateAheadBelow = 100;
// The crate's share of the world's part of the view, in tenths of a percent, once he is near
// enough to aim down at it.
constexpr int kCrateNearPermille = 30;
bool CrateAhead(const CStoryFrame& f, int* pnOffset) {
    int nOffsetY = 0;
    return CrateOffset(f, pnOffset, &nOffsetY) && nOffsetY <= kCrateAheadBelow;
}

// The player's mouse hand: a step towards the crate's middle, a bigger one the further off it is.
int AimStep(int nOffset) {
    if (nOffset / 6 != 0) return nOffset / 6;
    return nOffset < 0 ? -2 : 2;
}

// A bomb site's marker over the site: a white ring round a dark bomb while the site waits, the
// ring red once a bomb lies there.
bool MarkerIdle(std::uint32_t c) {
    return std::min({Red(c), Green(c), Blue(c)}) >= 215 &&
           std::max({Red(c), Green(c), Blue(c)}) - std::min({Red(c), Green(c), Blue(c)}) <= 16;
}
bool MarkerPlanted(std::uint32_t c) {
    return Red(c) >= 200 && Green(c) < 50 && Blue(c) < 50;
}
bool MarkerDark(std::uint32_t c) {
    return Red(c) + Green(c) + Blue(c) < 200;
}

// A marker on the screen: the middle of its 41 x 41 square (at 1024 x 768).
struct CMarkerSeen {
    int nX = 0, nY = 0;
};
constexpr int kMarkerSide = 41;
// Of the ring's ~370 pixels, enough that the red planting text or a white speck of the world never
// reads as one; and the inside, 13 x 13 round the middle, mostly the dark bomb on its dark disc.
constexpr int kMarkerRingPixels = 200;
constexpr int kMarkerCore = 13;
// The rows of the score and its digits at the top of the view, white on dark, are no markers.
constexpr int kMarkersFrom = 110;

// Running sums of the pixels that match over the frame's top h rows.
struct CPixelSums {
    int w = 0;
    std::vector<int> sum;
    template <class Pred>
    CPixelSums(const CStoryFrame& f, int h, Pred pred)
        : w(static_cast<int>(f.nWidth)), sum(static_cast<std::size_t>(w + 1) * (h + 1), 0) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                At(x + 1, y + 1) = At(x, y + 1) + At(x + 1, y) - At(x, y) + (pred(f.At(x, y)) ? 1 : 0);
    }
    int& At(int x, int y) { return sum[static_cast<std::size_t>(y) * (w + 1) + x]; }
    int Square(int x, int y, int n) { return At(x + n, y + n) - At(x, y + n) - At(x + n, y) + At(x, y); }
};

// The markers of the colour in the world's part of the view (above the weapon panel), best first.
template <class Pred>
std::vector<CMarkerSeen> FindMarkers(const CStoryFrame& f, Pred pred) {
    std::vector<CMarkerSeen> found;
    if (!f.Valid()) return found;
    const int w = static_cast<int>(f.nWidth), h = static_cast<int>(f.nHeight) * 4 / 5;
    CPixelSums ring(f, h, pred);
    CPixelSums dark(f, h, MarkerDark);
    constexpr int kCoreFrom = (kMarkerSide - kMarkerCore) / 2;
    for (int nPick = 0; nPick < 4; ++nPick) {
        int nBest = kMarkerRingPixels - 1, nBestX = -1, nBestY = -1;
        for (int y = kMarkersFrom; y + kMarkerSide <= h; y += 2)
            for (int x = 0; x + kMarkerSide <= w; x += 2) {
                bool bTaken = false;
                for (const CMarkerSeen& m : found)
                    bTaken = bTaken || (std::abs(x + kMarkerSide / 2 - m.nX) < kMarkerSide &&
                                        std::abs(y + kMarkerSide / 2 - m.nY) < kMarkerSide);
                if (bTaken || dark.Square(x + kCoreFrom, y + kCoreFrom, kMarkerCore) * 10 <
                                  kMarkerCore * kMarkerCore * 6)
                    continue;
                const int n = ring.Square(x, y, kMarkerSide);
                if (n > nBest) {
                    nBest = n;
                    nBestX = x;
                    nBestY = y;
                }
            }
        if (nBestX < 0) break;
        found.push_back({nBestX + kMarkerSide / 2, nBestY + kMarkerSide / 2});
    }
    return found;
}

// A marker of the colour about the middle of the view, as when he faces it (a turn the machine was
// slow to show may have moved it a little since he looked).
template <class Pred>
bool MarkerAtTheMiddle(const CStoryFrame& f, Pred pred) {
    for (const CMarkerSeen& m : FindMarkers(f, pred))
        if (std::abs(m.nX - static_cast<int>(f.nWidth) / 2) <= 80 &&
            std::abs(m.nY - static_cast<int>(f.nHeight) / 2) <= 80)
            return true;
    return false;
}

void StoryPress(int vk) {
    s_story.pInput->KeyDown(vk);
    s_story.pInput->KeyUp(vk);
}

void StoryClick(int x, int y) {
    s_story.pInput->MouseMove(x, y, 0, 0);
    s_story.pInput->MouseButton(0, true);
    s_story.pInput->MouseButton(0, false);
}

// The player's turns of the view with the mouse hand: each one only once the frames after his last
// have been drawn, so a slow frame never piles turns up behind his back (the view also eases a
// turn in over a few frames), and he judges every turn on what it showed.
bool MayTurnAgain() {
    return s_story.nPasses - s_story.nTurnedAtPass >= 5;
}
void Turn(const CStoryFrame& f, int dx, int dy) {
    if (dx == 0 && dy == 0) return;
    s_story.pInput->MouseMove(static_cast<int>(f.nWidth) / 2 + dx, static_cast<int>(f.nHeight) / 2 + dy, dx,
                              dy);
    s_story.nTurnedAtPass = s_story.nPasses;
}

// The keys a player presses to type szText on a US keyboard (letters and digits), then the key
// that ends it when vkAfter is not 0.
void StoryType(const std::string& strText, int vkAfter = 0) {
    for (const char c : strText) {
        CStoryKey key;
        if (c >= 'a' && c <= 'z') {
            key.vk = c - 'a' + 'A';
        } else if (c >= 'A' && c <= 'Z') {
            key.vk = c;
            key.bShift = true;
        } else {
            key.vk = c;
        }
        key.strText = std::string(1, c);
        s_story.typing.push_back(key);
    }
    if (vkAfter != 0) s_story.typing.push_back({vkAfter, "", false});
}

void StoryTypeNextKey() {
    CStoryState& s = s_story;
    const CStoryKey key = s.typing.front();
    s.typing.pop_front();
    if (key.bShift) s.pInput->KeyDown(VK_SHIFT);
    s.pInput->KeyDown(key.vk);
    if (!key.strText.empty()) s.pInput->Text(key.strText.c_str());
    for (int i = 0; i < key.nRepeats; ++i) {
        s.pInput->KeyDown(key.vk, true);
        if (!key.strText.empty()) s.pInput->Text(key.strText.c_str());
    }
    s.pInput->KeyUp(key.vk);
    if (key.bShift) s.pInput->KeyUp(VK_SHIFT);
}

void StoryEnd() {
    CStoryState& s = s_story;
    s.bDone = true;
    if (s.pInput != nullptr) s.pInput->Close();  // the window's close button
}

// Runs inside PeekMessageA of every pass of the main loop, on its thread. The window's handle and
// its back buffer are what a player has: where input goes and what the screen shows.
void StoryPoller() {
    CStoryState& s = s_story;
    if (s.bDone || g_hMainWnd == nullptr || g_pGameApp == nullptr || g_pGameApp->m_pd3dDevice == nullptr)
        return;
    const StoryClock::time_point now = StoryClock::now();
    ++s.nPasses;
    if (s.pInput == nullptr) {
        s.pInput = std::make_unique<platform::testing::SdlEventInjector>(g_hMainWnd);
        s.pInput->Focus(true);
        s.stepStart = s.lastKey = now;
        s.runEnd = now + platform::testing::Scaled(kStoryRunLimit);
    }
    if (s.eachPass) s.eachPass(now);
    if (!s.typing.empty()) {
        if (now - s.lastKey >= kStoryKeyInterval) {
            s.lastKey = now;
            StoryTypeNextKey();
        }
        return;
    }
    if (now - s.lastLook < kStoryLookInterval) return;
    s.lastLook = now;
    // The frame before last gives its storage to the new one.
    std::swap(s.previous, s.last);
    client_test::ReadClientBackBuffer(s.last.px, &s.last.nWidth, &s.last.nHeight);
    if (s.forbidden) {
        if (const char* szSight = s.forbidden(s.last)) {
            s.strFailedStep = szSight;
            s.shots.emplace_back(std::string("failed-") + szSight, s.last);
            StoryEnd();
            return;
        }
    }
    const CStoryStep& step = s.steps[s.nStep];
    if (!s.bSeen) {
        if (step.seen(s.last)) {
            s.bSeen = true;
            s.seenAt = now;
        } else if (now - s.stepStart > platform::testing::Scaled(step.limit) || now > s.runEnd) {
            s.strFailedStep = step.szName;
            s.shots.emplace_back(std::string("failed-") + step.szName, s.last);
            StoryEnd();
        } else if (step.meanwhile) {
            step.meanwhile(s.last);
        }
        return;
    }
    if (!step.bAtOnce && now - s.seenAt < kStorySettle) return;
    s.shots.emplace_back(std::to_string(s.nStep + 1) + "-" + step.szName, s.last);
    if (step.act) step.act();
    s.bSeen = false;
    s.stepStart = now;
    if (++s.nStep == s.steps.size()) StoryEnd();
}

// The new user's road on the screen sheet: the lobby up to the room list, the round and out.
constexpr client_test::CSheetPicture kNewUserSheet[] = {
    {"start-up-picture", "01-start-up-picture.png"},
    {"menu-bar", "02-menu-bar.png"},
    {"login", "03-login.png"},
    {"servers", "04-server-list.png"},
    {"channels", "05-channels.png"},
    {"lists", "06-room-and-user-lists.png"},
    {"create", "07-create-room.png"},
    {"spawn-map", "10-spawn-map.png"},
    {"carbine", "11-round.png"},
    {"exit-box", "15-exit-box.png"},
    {"logout-question", "16-logout-question.png"},
};
// The dropped connection's warning.
constexpr client_test::CSheetPicture kDroppedSheet[] = {{"dropped", "26-warning.png"}};

class ClientPlayStoryTest : public client_test::ClientInstallTest {
protected:
    void SetUp() override {
        ClientInstallTest::SetUp();
        if (HasFatalFailure()) return;
        s_story = CStoryState{};
        ASSERT_TRUE(m_servers.Start());
    }
    void TearDown() override {
        s_story = CStoryState{};
        ClientInstallTest::TearDown();
    }

    // Runs the road and writes its frames, and those the sheet names to the screen sheet too; a
    // road that broke names its step.
    void Play(const char* szFolder = "play/story1", std::span<const client_test::CSheetPicture> sheet = {}) {
        const client_test::CFrameTextReader reader(m_tree.NativePath("Data"));
        ASSERT_GT(reader.Fonts(), 0);
        s_story.pReader = &reader;
        ClearFrames(szFolder);
        int nResult = -1;
        const std::string strLog = RunClient(&StoryPoller, &nResult, kStoryDriverLimit, "0", &m_boxes);
        for (const auto& [strName, frame] : s_story.shots)
            if (frame.Valid()) {
                WriteFrame((strName + ".png").c_str(), frame.nWidth, frame.nHeight, frame.px, szFolder);
                if (const char* szSheet = client_test::SheetPictureFor(sheet, strName))
                    WriteFrame(szSheet, frame.nWidth, frame.nHeight, frame.px, client_test::kSheetFolder);
            }
        EXPECT_EQ(nResult, 0);
        EXPECT_TRUE(s_story.strFailedStep.empty())
            << "the road broke at \"" << s_story.strFailedStep << "\"\n"
            << strLog;
        EXPECT_EQ(s_story.nStep, s_story.steps.size()) << strLog;
        s_story.pReader = nullptr;
    }

    // Start-up to the channel's room and user lists: the picture closed with Escape, the login from
    // the menu bar typed key by key, the server and the second channel picked and connected. The
    // last step's act is the list's create button.
    void AddStepsToTheLists(int nChannel = kvserver::kDemoRoomChannel) {
        std::vector<CStoryStep>& s = s_story.steps;
        CStoryServers& servers = m_servers;
        // The start-up picture stands in the middle of the screen until Escape.
        s.push_back({"start-up-picture", [](const CStoryFrame& f) { return PictureShown(f); },
                     [] { StoryPress(VK_ESCAPE); }, std::chrono::seconds(120)});
        // The lobby's backdrop and menu bar: no dark box in the middle, the login row bright.
        s.push_back({"menu-bar", MenuBarShown, [] { StoryClick(kMenuLoginX, kMenuLoginY); }});
        // The login box: the ID box has the focus; the ID, Tab, the password and Enter, typed.
        s.push_back({"login", LoginBoxShown, [] { StoryType(kStoryAccount); }});
        // The ID stands in its box as typed; Tab, the password (shown as stars) and Enter.
        s.push_back({"id-typed",
                     [](const CStoryFrame& f) { return StoryShows(f, kStoryAccount, kLoginIdBox); },
                     [&servers] {
                         StoryType("", VK_TAB);
                         StoryType(servers.Password(), VK_RETURN);
                     }});
        // The server list's first page: the rows of dark panels where the login box's backdrop was.
        s.push_back({"servers", ServerListShown, [] { StoryClick(kServerRowX, kServerRowY); }});
        // The channel page: three channel pictures, the first one blue.
        s.push_back(
            {"channels",
             [](const CStoryFrame& f) {
                 return PercentWhere(f, kChannelOne,
                                     [](std::uint32_t c) { return Blue(c) > 120 && Blue(c) > Red(c) + 60; }) >
                            80 &&
                        StoryShows(f, "Choose a channel.", {275, 490, 610, 668});
             },
             [nChannel] {
                 if (nChannel == 1)
                     StoryClick((kChannelOne.x0 + kChannelOne.x1) / 2, (kChannelOne.y0 + kChannelOne.y1) / 2);
                 else
                     StoryClick(kChannelTwoX, kChannelTwoY);
             }});
        // The picked channel's notes and its connect button come up below the pictures.
        s.push_back({"channel-picked",
                     [](const CStoryFrame& f) {
                         return PercentWhere(f, kConnectButton,
                                             [](std::uint32_t c) { return !DarkPanel(c); }) > 70 &&
                                StoryShows(f, "Connect", {310, 615, 450, 650});
                     },
                     [] { StoryClick(kConnectX, kConnectY); }});
        // The room and user lists of the channel with their titles (the round clock's plates, which
        // the local server's remaining time brings up above them, leave the titles open); the
        // servers have the player in channel 2.
        s.push_back({"lists",
                     [&servers, nChannel](const CStoryFrame& f) {
                         // The standing room stands in its own channel only.
                         const bool bStandingRoom = nChannel == kvserver::kDemoRoomChannel;
                         if (PercentWhere(f, kRoomListEdge, DarkPanel) < 90 ||
                             PercentWhere(f, kUserListBody, DarkPanel) < 60 ||
                             (bStandingRoom && !StoryShows(f, "Demo room", kRoomRows)) ||
                             !StoryShows(f, "ROOMLIST", kListTitles) ||
                             !StoryShows(f, "USERLIST", kListTitles) ||
                             !StoryShows(f, kStoryNickname, {765, 160, 1005, 680}))
                             return false;
                         const CStoryServers::CSeen seen = servers.Seen();
                         return seen.bLoggedIn && seen.nChannel == nChannel;
                     },
                     [] { StoryClick(kCreateX, kCreateY); }});
    }

    // On from the lists to the round's first sight: a room of the player's own created and
    // started; the round's level comes up with the spawn map.
    void AddStepsToTheRound(int nChannel = kvserver::kDemoRoomChannel) {
        AddStepsToTheLists(nChannel);
        std::vector<CStoryStep>& s = s_story.steps;
        CStoryServers& servers = m_servers;
        // The create form over the backdrop: its OK takes the title it offers.
        s.push_back({"create",
                     [](const CStoryFrame& f) {
                         return PercentWhere(f, kCreateBody, DarkPanel) > 80 &&
                                PercentWhere(f, kRoomListEdge, Backdrop) > 90 &&
                                StoryShows(f, "CREATE", {400, 272, 600, 298});
                     },
                     [] { StoryClick(kCreateOkX, kCreateOkY); }});
        // The room lobby with its blue and red team headers; the servers made the room with the
        // player as its master.
        s.push_back(
            {"room",
             [&servers](const CStoryFrame& f) {
                 const auto blue = [](std::uint32_t c) { return Blue(c) > 140 && Blue(c) > Red(c) + 60; };
                 const auto red = [](std::uint32_t c) { return Red(c) > 100 && Red(c) > Blue(c) + 50; };
                 if (PercentWhere(f, kBlueHeader, blue) < 80 || PercentWhere(f, kRedHeader, red) < 80 ||
                     !StoryShows(f, "ROOMLOBBY", {210, 62, 500, 86}) ||
                     !StoryShows(f, kStoryNickname, {228, 185, 495, 225}))
                     return false;
                 const CStoryServers::CSeen seen = servers.Seen();
                 return seen.nRoom > 0 && seen.bMaster && seen.nRoomState == 1;
             },
             [] { StoryClick(kStartX, kStartY); }});
        s.push_back({"round-started",
                     [&servers](const CStoryFrame&) { return servers.Seen().nRoomState == 2; }, nullptr});
        // The level loaded, the round opens with the spawn map over the world beside the
        // equipment's slots (never the world alone: the round's go, come while the level loaded,
        // opens the round at the next respawn wave). He picks his side's mark, and the spawn button.
        s.push_back({"spawn-map", [](const CStoryFrame& f) { return SpawnMapShown(f); },
                     [] { StoryClick(kSpawnAX, kSpawnAY); }, std::chrono::seconds(150)});
        s.push_back({"spawn-chosen", [](const CStoryFrame&) { return true; },
                     [] { StoryClick(kSpawnButtonX, kSpawnButtonY); }});
        // The world: sky above the horizon, neither white nor black; the servers had the ask.
        s.push_back(
            {"in-the-world",
             [&servers](const CStoryFrame& f) { return InTheWorld(f) && servers.Seen().nSpawnAsks >= 1; },
             nullptr});
    }

    // The player turns with the mouse towards the crate where it shows, and to the left while it
    // shows nowhere. He knows where he stands: the crate is ahead of his spawn and the supply
    // boxes, of the same wood and nearly its size, behind it. The round's opening turns him to
    // the crate; when his soldier came to the spawn only after the opening had turned the view
    // (a slow machine), he faces the spawn's own heading, the crate on his left and his eyes level.
    // Turning left from either, the crate comes into view long before the boxes do.
    static void TurnToTheCrate(const CStoryFrame& f) {
        if (!MayTurnAgain()) return;
        int nOffset = 0;
        int dx = 0, dy = 0;
        int nOffsetY = 0;
        const bool bLookingDown = PercentWhere(f, {0, 100, 1024, 300}, Sky) < 30;
        if (CrateAhead(f, &nOffset))
            dx = AimStep(nOffset);
        else if (!bLookingDown && CrateOffset(f, &nOffset, &nOffsetY) && nOffsetY > kCrateAheadBelow)
            dy = 30;  // the crate shows low while his eyes are on the horizon or above: he lowers them
        else if (bLookingDown)
            dy = -30;  // looking down at his hands: he lifts his eyes to the horizon first
        else
            dx = -kLookRoundStep;
        Turn(f, dx, dy);
    }
    // How far he turns at a time while the crate shows nowhere: about a third of his view, so the
    // crate cannot slip past between two looks, and a whole turn takes a score of turns however
    // few frames the machine draws while the step's time runs.
    static constexpr int kLookRoundStep = 120;

    // Once the round's opening has stopped turning his view (the map's name gone from the middle,
    // the knife he came in with named on the weapon panel), the player turns to the crate until it
    // stands in the middle of his view, however far the opening turned him away from it.
    void AddStepsFacingTheCrate() {
        std::vector<CStoryStep>& s = s_story.steps;
        s.push_back({"opening-over", [](const CStoryFrame& f) { return WeaponNamed(f) && !MapNameShown(f); },
                     nullptr, std::chrono::seconds(40)});
        CStoryStep facing{"facing-the-crate",
                          [](const CStoryFrame& f) {
                              int nOffset = 0;
                              return !MapNameShown(f) && CrateAhead(f, &nOffset) && nOffset > -60 &&
                                     nOffset < 60;
                          },
                          nullptr, std::chrono::seconds(40)};
        facing.meanwhile = TurnToTheCrate;
        s.push_back(facing);
    }

    // A charge goes off on the crate the soldier faces, told by the lobby as it tells every member
    // of the room: the fire of the explosion comes up in the world.
    void AddStepsExplosion() {
        std::vector<CStoryStep>& s = s_story.steps;
        CStoryServers& servers = m_servers;
        s.back().act = [before = s.back().act, &servers] {
            if (before) before();
            s_story.nFireBefore = FirePermille(s_story.last);
            s_story.lastCharge = StoryClock::now();
            if (!servers.SendExplosion(kCrateX, 0.0f, kCrateZ)) s_story.strFailedStep = "explosion-sent";
        };
        CStoryStep explosion{"explosion",
                             [](const CStoryFrame& f) {
                                 return s_story.strFailedStep.empty() &&
                                        FirePermille(f) >= s_story.nFireBefore + 20;
                             },
                             nullptr, std::chrono::seconds(20)};
        // A charge's fire lasts a moment, and on a busy machine the player's looks can fall either
        // side of it: the servers set off another on the crate every few seconds until he sees one.
        explosion.meanwhile = [&servers](const CStoryFrame&) {
            const StoryClock::time_point now = StoryClock::now();
            if (now - s_story.lastCharge < std::chrono::seconds(3)) return;
            s_story.lastCharge = now;
            if (!servers.SendExplosion(kCrateX, 0.0f, kCrateZ)) s_story.strFailedStep = "explosion-sent";
        };
        s.push_back(explosion);
    }

    // In the battle the servers tell that they will close soon: besides the system message line,
    // the notice window slides in at the top right and holds the notice's text.
    void AddStepsServerNotice() {
        std::vector<CStoryStep>& s = s_story.steps;
        CStoryServers& servers = m_servers;
        s.back().act = [before = s.back().act, &servers] {
            if (before) before();
            if (!servers.SendClosingNotice()) s_story.strFailedStep = "notice-sent";
        };
        s.push_back({"server-notice",
                     [](const CStoryFrame& f) {
                         return s_story.strFailedStep.empty() &&
                                StoryShows(f, "The server will close soon.", kSlideNoticeText);
                     },
                     nullptr, std::chrono::seconds(20)});
    }

    // The soldier in the world with the knife he comes in with, named on the weapon panel (the
    // frame is kept to tell the next weapon's name from it); then the key of the slot he takes.
    static CStoryStep KnifeInHand(int vkNextSlot, std::chrono::seconds limit) {
        return {"knife-in-hand",
                [](const CStoryFrame& f) {
                    if (!WeaponNamed(f)) return false;
                    s_story.knife = f;
                    return true;
                },
                [vkNextSlot] { StoryPress(vkNextSlot); }, limit};
    }

    // In the world: take the carbine (the soldier comes in with the knife of his set's first slot),
    // turn to the crate and walk up to it, fire at it, reload, change to the rifle; each judged on
    // the frame (the crate ahead, the weapon panel's name and magazine count).
    void AddStepsWithTheWeapons() {
        std::vector<CStoryStep>& s = s_story.steps;
        // He comes in with the knife of his set's first slot; he takes the second slot's carbine.
        s.push_back(KnifeInHand('2', std::chrono::seconds(30)));
        // The carbine: the weapon panel names another weapon, and the crosshair shows once the
        // round's opening has stopped turning the view.
        s.push_back({"carbine",
                     [](const CStoryFrame& f) {
                         return CountChanged(s_story.knife, f, kWeaponName, 40) >= 40 && CrosshairShown(f);
                     },
                     nullptr, std::chrono::seconds(30)});
        CStoryStep facing{"facing-the-crate",
                          [](const CStoryFrame& f) {
                              int nOffset = 0;
                              return WeaponNamed(f) && CrosshairShown(f) && CrateAhead(f, &nOffset) &&
                                     nOffset > -60 && nOffset < 60;
                          },
                          [] { s_story.pInput->KeyDown('W'); }, std::chrono::seconds(40)};
        facing.meanwhile = [](const CStoryFrame& f) {
            if (CrosshairShown(f)) TurnToTheCrate(f);
        };
        s.push_back(facing);
        // He walks up to the crate, keeping it ahead, and lets go of W as soon as it fills a good
        // part of his view or would before he looks again: it grows by as much from one look to
        // the next as it did since the last, and on a slow machine that is a long stride (he would
        // end up against it, or past it, where he cannot aim down at it).
        CStoryStep walking{"at-the-crate",
                           [](const CStoryFrame& f) {
                               const int nNow = PermilleWhere(f, kWorldView, CratePlanks);
                               const int nBefore = PermilleWhere(s_story.previous, kWorldView, CratePlanks);
                               return nNow + 2 * std::max(0, nNow - nBefore) >= kCrateNearPermille;
                           },
                           [] { s_story.pInput->KeyUp('W'); }, std::chrono::seconds(40), true};
        walking.meanwhile = [](const CStoryFrame& f) {
            int nOffset = 0;
            if (!MayTurnAgain() || !CrateOffset(f, &nOffset) || std::abs(nOffset) <= 8) return;
            Turn(f, AimStep(nOffset), 0);
        };
        s.push_back(walking);
        // He looks down at it until the crosshair is on it, and holds the trigger.
        CStoryStep aiming{"aimed-at-the-crate",
                          [](const CStoryFrame& f) {
                              int nOffsetX = 0, nOffsetY = 0;
                              if (!CrateOffset(f, &nOffsetX, &nOffsetY) || std::abs(nOffsetX) > 24 ||
                                  std::abs(nOffsetY) > 24 ||
                                  PercentWhere(f, kCrosshairMiddle, CrateWood) < 60)
                                  return false;
                              s_story.beforeFire = f;
                              return true;
                          },
                          [] { s_story.pInput->MouseButton(0, true); }, std::chrono::seconds(30)};
        // Where he ended up past it (at long frames he walks on a way after the look that let go
        // of W), the crate shows nowhere: he looks round for it as before.
        aiming.meanwhile = [](const CStoryFrame& f) {
            int nOffsetX = 0, nOffsetY = 0;
            if (!MayTurnAgain()) return;
            if (!CrateOffset(f, &nOffsetX, &nOffsetY)) {
                TurnToTheCrate(f);
                return;
            }
            const int dx = std::abs(nOffsetX) > 8 ? AimStep(nOffsetX) : 0;
            const int dy = std::abs(nOffsetY) > 8 ? AimStep(nOffsetY) : 0;
            Turn(f, dx, dy);
        };
        s.push_back(aiming);
        // The button held: the magazine count falls.
        s.push_back({"firing",
                     [](const CStoryFrame& f) {
                         return CountChanged(s_story.beforeFire, f, kMagazineDigits, 40) > 8;
                     },
                     [] { s_story.pInput->MouseButton(0, false); }, std::chrono::seconds(20)});
        s.push_back({"fired",
                     [](const CStoryFrame& f) {
                         s_story.afterFire = f;
                         return true;
                     },
                     [] { StoryPress('R'); }});
        // R: once the reload has run, the count is the full magazine's again.
        s.push_back({"reloaded",
                     [](const CStoryFrame& f) {
                         if (CountChanged(s_story.beforeFire, f, kMagazineDigits, 40) > 2 ||
                             CountChanged(s_story.afterFire, f, kMagazineDigits, 40) <= 8)
                             return false;
                         s_story.reloaded = f;
                         return true;
                     },
                     [] { StoryPress('3'); }, std::chrono::seconds(20)});
        // 3: the third slot's rifle comes into his hands.
        s.push_back({"weapon-changed",
                     [](const CStoryFrame& f) {
                         if (CountChanged(s_story.reloaded, f, kWeaponName, 40) <= 40) return false;
                         s_story.rifle = f;
                         return true;
                     },
                     [] { StoryPress('4'); }, std::chrono::seconds(20)});
        // 4: the repair tool, which has no rounds: the panel names it and shows no counts, where
        // the rifle's stood, and his right fist holds the wrench, its steel jaws ahead of the fist
        // (a wrench beside the hand at the edge of the view leaves that place to the world). 3
        // takes the rifle again.
        const auto countInk = [](std::uint32_t c) { return Red(c) > 150 && Green(c) > 150; };
        s.push_back({"repair-tool",
                     [countInk](const CStoryFrame& f) {
                         return CountChanged(s_story.rifle, f, kWeaponName, 40) > 40 &&
                                PercentWhere(s_story.rifle, kRoundCounts, countInk) >= 3 &&
                                PercentWhere(f, kRoundCounts, countInk) == 0 &&
                                PermilleWhere(f, kToolInHand, WrenchSteel) >= 40;
                     },
                     [] { StoryPress('3'); }, std::chrono::seconds(20)});
        s.push_back(
            {"rifle-again",
             [](const CStoryFrame& f) { return CountChanged(s_story.rifle, f, kWeaponName, 40) <= 8; },
             nullptr, std::chrono::seconds(20)});
    }

    // The car: he turns to it, walks up to it, gets in with F while it is under the crosshair,
    // drives it off with W and gets out with F again once it has stopped; judged on the frames and
    // by the servers, which receive the asks to get in and out.
    void AddStepsWithTheCar() {
        std::vector<CStoryStep>& s = s_story.steps;
        CStoryServers& servers = m_servers;
        const auto turnToTheCar = [](const CStoryFrame& f) {
            if (!MayTurnAgain()) return;
            int nOffsetX = 0, nOffsetY = 0;
            // Where the car shows nowhere he turns right by a third of his view, as he looked round
            // for the crate, and lifts his eyes to the horizon first.
            const bool bLookingDown = PercentWhere(f, {0, 100, 1024, 300}, Sky) < 30;
            int dx = bLookingDown ? 0 : kLookRoundStep, dy = bLookingDown ? -30 : 0;
            if (CarOffset(f, &nOffsetX, &nOffsetY)) {
                dx = std::abs(nOffsetX) > 8 ? AimStep(nOffsetX) : 0;
                dy = std::abs(nOffsetY) > 8 ? AimStep(nOffsetY) : 0;
            }
            Turn(f, dx, dy);
        };
        CStoryStep facing{"facing-the-car",
                          [](const CStoryFrame& f) {
                              int nOffsetX = 0, nOffsetY = 0;
                              return CarOffset(f, &nOffsetX, &nOffsetY) && std::abs(nOffsetX) < 40 &&
                                     std::abs(nOffsetY) < 60;
                          },
                          [] { s_story.pInput->KeyDown('W'); }, std::chrono::seconds(40)};
        facing.meanwhile = turnToTheCar;
        s.push_back(facing);
        // He keeps it ahead while he walks, and stops when it fills most of his view.
        CStoryStep walking{"at-the-car",
                           [](const CStoryFrame& f) { return PercentWhere(f, kWorldView, CarPaint) >= 18; },
                           [] { s_story.pInput->KeyUp('W'); }, std::chrono::seconds(40), true};
        walking.meanwhile = turnToTheCar;
        s.push_back(walking);
        // The crosshair on the paint: F.
        CStoryStep aiming{"aimed-at-the-car",
                          [](const CStoryFrame& f) {
                              return PercentWhere(f, {492, 364, 532, 404}, CarPaint) >= 60;
                          },
                          [] { StoryPress('F'); }, std::chrono::seconds(30)};
        aiming.meanwhile = turnToTheCar;
        s.push_back(aiming);
        // In the car: the servers had the ask, the view is the driver's, from behind the car, and
        // the vehicle's panel shows above the weapon's.
        s.push_back({"in-the-car",
                     [&servers](const CStoryFrame& f) {
                         return PercentWhere(f, kVehiclePanel, DarkPanel) >= 70 &&
                                servers.Seen().nRideAsks >= 1;
                     },
                     nullptr, std::chrono::seconds(30)});
        // Once the view has come to rest behind the car he holds W, the throttle.
        s.push_back({"parked",
                     [](const CStoryFrame& f) {
                         if (!ViewAtRest(s_story.previous, f)) return false;
                         s_story.parked = f;
                         return true;
                     },
                     [] { s_story.pInput->KeyDown('W'); }, std::chrono::seconds(30), true});
        // The car drives off: the scenery beside and beyond it moves past in the view while the car
        // stays in front of the camera; he lets go of W and waits for the car to roll to a stop
        // somewhere else, then F gets him out.
        s.push_back({"driving",
                     [](const CStoryFrame& f) {
                         return PercentWhere(f, kVehiclePanel, DarkPanel) >= 70 &&
                                SceneryMoved(s_story.parked, f);
                     },
                     [] { s_story.pInput->KeyUp('W'); }, std::chrono::seconds(30), true});
        s.push_back({"stopped",
                     [](const CStoryFrame& f) {
                         return ViewAtRest(s_story.previous, f) && SceneryMoved(s_story.parked, f);
                     },
                     [] { StoryPress('F'); }, std::chrono::seconds(30)});
        // Out again: the servers had the ask, and the vehicle's panel is gone.
        s.push_back({"out-of-the-car",
                     [&servers](const CStoryFrame& f) {
                         return PercentWhere(f, kVehiclePanel, DarkPanel) < 30 &&
                                servers.Seen().nLeaveAsks >= 1;
                     },
                     nullptr, std::chrono::seconds(30)});
    }

    static int TurnStep(int nOffset) {
        if (std::abs(nOffset) <= 10) return 0;
        const int n = std::clamp(nOffset / 4, -12, 12);
        return n != 0 && std::abs(n) < 4 ? (n < 0 ? -4 : 4) : n;
    }
    // The bomb site nearest his spawn lies behind him on his left, within a charge's reach of the
    // spawn: its marker, near and below his eye, shows in the lower half of his view once he faces
    // it, below the far sites' markers. How far below depends on where he looks, and the round's
    // opening leaves his eyes level or lowered depending on how it ran (looking for the ground by
    // the sky it shows lowered them by a step or more too far, the hills being higher at some
    // headings than at others). So he sets his eyes the same way every time: down to his feet,
    // where the view stops, then up a set amount, which shows the near site's marker well below the
    // middle and the far sites' above it. He turns left until such a marker comes into view and
    // follows it (the marker nearest where he saw it last) with small turns to the middle.
    static bool SiteMarkerToFollow(const CStoryFrame& f, int* pnOffsetX, int* pnOffsetY) {
        const int nMiddleX = static_cast<int>(f.nWidth) / 2, nMiddleY = static_cast<int>(f.nHeight) / 2;
        const std::vector<CMarkerSeen> markers = FindMarkers(f, MarkerIdle);
        const CMarkerSeen* pPick = nullptr;
        for (const CMarkerSeen& m : markers) {
            if (!s_story.bHoming) {
                // The first to follow: the lowest of those well below the middle, once his eyes are
                // set.
                if (s_story.nEyes == kEyesSet && m.nY - nMiddleY >= kNearMarkerBelow &&
                    (pPick == nullptr || m.nY > pPick->nY))
                    pPick = &m;
                continue;
            }
            const auto away = [&](const CMarkerSeen& a) {
                return std::abs(a.nX - nMiddleX - s_story.nMarkerX) +
                       std::abs(a.nY - nMiddleY - s_story.nMarkerY);
            };
            if (away(m) <= 150 && (pPick == nullptr || away(m) < away(*pPick))) pPick = &m;
        }
        if (pPick == nullptr) return false;
        s_story.bHoming = true;
        *pnOffsetX = s_story.nMarkerX = pPick->nX - nMiddleX;
        *pnOffsetY = s_story.nMarkerY = pPick->nY - nMiddleY;
        return true;
    }
    static void TurnToTheSite(const CStoryFrame& f) {
        if (!MayTurnAgain()) return;
        int nOffsetX = 0, nOffsetY = 0;
        if (SiteMarkerToFollow(f, &nOffsetX, &nOffsetY)) {
            s_story.nLostLooks = 0;
            Turn(f, TurnStep(nOffsetX), TurnStep(nOffsetY));
        } else if (!s_story.bHoming) {
            if (s_story.nEyes == kEyesUnset) {
                Turn(f, 0, kEyesToTheFeet);
                s_story.nEyes = kEyesAtTheFeet;
            } else if (s_story.nEyes == kEyesAtTheFeet) {
                Turn(f, 0, -kEyesUpFromTheFeet);
                s_story.nEyes = kEyesSet;
            } else {
                // Round to the left: a turn a fifth of his view wide, so a marker cannot slip past
                // between two looks, and the half turn to the near site takes a few turns however
                // few frames the machine draws.
                Turn(f, -kSiteLookRoundStep, 0);
            }
        } else if (++s_story.nLostLooks > kLostLooks) {
            // Gone for good: following it moved his eyes, so he sets them again and looks round.
            s_story.bHoming = false;
            s_story.nEyes = kEyesUnset;
        } else {
            Turn(f, s_story.nMarkerX < 0 ? -12 : 12, 0);  // after where it went, never up or down
        }
    }
    static constexpr int kEyesUnset = 0, kEyesAtTheFeet = 1, kEyesSet = 2;
    // The mouse's way down that takes his eyes from wherever they are to the lowest the view goes
    // (the default settings turn it about a sixth of a degree a pixel, over 140 degrees in all), and
    // the way back up from there.
    static constexpr int kEyesToTheFeet = 900;
    static constexpr int kEyesUpFromTheFeet = 390;
    // The looks he turns after a followed marker that slipped out of view before he looks round again.
    static constexpr int kLostLooks = 6;
    // How far below the middle of the view a site's marker within a charge's reach shows at the
    // least with his eyes set (about 90 below it; the far sites' markers about 90 above it).
    static constexpr int kNearMarkerBelow = 20;
    static constexpr int kSiteLookRoundStep = 80;

    // In the round as an attacker of a bomb round: the charge taken with 4, turned to the nearest
    // bomb site's marker with small turns, F held there until the servers have the bomb and the
    // marker he faces turns red; then the bomb's clock, its blast over the site, the round the
    // attackers', and the marker white again.
    void AddStepsPlantingTheBomb() {
        std::vector<CStoryStep>& s = s_story.steps;
        CStoryServers& servers = m_servers;
        s.push_back(KnifeInHand('4', std::chrono::seconds(40)));
        // The charge named on the weapon panel (no crosshair is drawn for it), and the round's
        // opening over: two looks in a row show the world standing still, and the view is his own
        // to turn.
        s.push_back({"charge-in-hand",
                     [](const CStoryFrame& f) {
                         if (CountChanged(s_story.knife, f, kWeaponName, 40) < 40) return false;
                         const int nChanged = CountChanged(s_story.previous, f, kWorldView, 40);
                         const RECT rc = OnFrame(f, kWorldView);
                         return nChanged >= 0 &&
                                nChanged * 100 < (rc.right - rc.left) * (rc.bottom - rc.top) * 2;
                     },
                     nullptr, std::chrono::seconds(30)});
        // A white marker in the middle of his view, below his eye: the near site, where no bomb lies.
        CStoryStep facing{"facing-the-site",
                          [](const CStoryFrame& f) {
                              int nOffsetX = 0, nOffsetY = 0;
                              return MayTurnAgain() && SiteMarkerToFollow(f, &nOffsetX, &nOffsetY) &&
                                     std::abs(nOffsetX) <= 16 && std::abs(nOffsetY) <= 16;
                          },
                          [] { s_story.pInput->KeyDown('F'); }, std::chrono::seconds(60)};
        facing.meanwhile = [](const CStoryFrame& f) { TurnToTheSite(f); };
        s.push_back(facing);
        // F held, standing still: the charge beeps in, and once the servers have the bomb the
        // marker he faces turns red (a white one there no more).
        s.push_back({"bomb-planted",
                     [&servers](const CStoryFrame& f) {
                         NotePlantedLine(f);
                         return servers.Seen().nBombSite >= 0 && MarkerAtTheMiddle(f, MarkerPlanted) &&
                                !MarkerAtTheMiddle(f, MarkerIdle);
                     },
                     [] {
                         s_story.pInput->KeyUp('F');
                         s_story.planted = s_story.last;
                     },
                     std::chrono::seconds(60), true});
        // Its clock runs ten seconds, and he stands still to watch: it goes off in fire over the
        // site in the middle of his view, its red marker still there (the blast burns for less than
        // a second: a look that catches it is kept), the servers end the round as the attackers'
        // and no site's marker is red any more.
        s.push_back({"bomb-went-off",
                     [&servers](const CStoryFrame& f) {
                         NotePlantedLine(f);
                         if (!s_story.bBlastSeen && MarkerAtTheMiddle(f, MarkerPlanted) &&
                             NewFirePixels(s_story.planted, f, kAroundTheSite) >= kBlastFire) {
                             s_story.bBlastSeen = true;
                             s_story.blast = f;
                             s_story.shots.emplace_back("blast-at-the-site", f);
                         }
                         return s_story.bBlastSeen && servers.Seen().nWinsA == 1 &&
                                FindMarkers(f, MarkerPlanted).empty();
                     },
                     nullptr, std::chrono::seconds(40), true});
        // The servers take the bomb off its site; the sites' markers stand white for the next round.
        s.push_back({"bomb-gone",
                     [&servers](const CStoryFrame& f) {
                         const CStoryServers::CSeen seen = servers.Seen();
                         return seen.nWinsA == 1 && seen.nBombSite < 0 &&
                                !FindMarkers(f, MarkerIdle).empty() && FindMarkers(f, MarkerPlanted).empty();
                     },
                     nullptr, std::chrono::seconds(40), true});
    }
    // Around the near site's marker in the middle of his still view, above his arms and left of
    // the quick select panel, which fades out there after the plant; and how many of its pixels
    // the blast's fire turns to fire colours at the least (about 22000 at its height; none before).
    static constexpr CStoryArea kAroundTheSite{250, 130, 740, 510};
    static constexpr int kBlastFire = 2000;
    // What the look at the blast shows at the least, of the world's 1024 x 540 pixels, and the sky
    // the still look before it showed above the hills.
    static constexpr int kBlastFlames = 20000;
    static constexpr int kBlastSmoke = 3000;
    static constexpr int kSkyBeforeTheBlast = 2000;

    // The way back: Escape opens the exit box, whose OK leaves the room for the room list; the user
    // list's close button asks the logout question, whose OK logs out.
    void AddStepsBackAndOut() {
        std::vector<CStoryStep>& s = s_story.steps;
        s.back().act = [before = s.back().act] {
            if (before) before();
            StoryPress(VK_ESCAPE);
        };
        s.push_back({"exit-box",
                     [](const CStoryFrame& f) {
                         return PercentWhere(f, kExitBoxTitle, TitleBlue) > 60 &&
                                PercentWhere(f, kExitBoxBody, DarkPanel) > 80 &&
                                StoryShows(f, "EXIT", {300, 286, 700, 314}) &&
                                StoryShows(f, "Leave the room", kExitBoxBody);
                     },
                     [] { StoryClick(kExitOkX, kExitOkY); }});
        CStoryServers& servers = m_servers;
        s.push_back({"room-left",
                     [&servers](const CStoryFrame& f) {
                         if (PercentWhere(f, kRoomListEdge, DarkPanel) < 90 ||
                             PercentWhere(f, kUserListBody, DarkPanel) < 60 ||
                             !StoryShows(f, "Demo room", kRoomRows))
                             return false;
                         const CStoryServers::CSeen seen = servers.Seen();
                         return seen.bLoggedIn && seen.nRoom < 0;
                     },
                     [] { StoryClick(kUserListCloseX, kUserListCloseY); }});
        s.push_back({"logout-question",
                     [](const CStoryFrame& f) {
                         return PercentWhere(f, kWarningTitle, TitleBlue) > 60 &&
                                StoryShows(f, "WARNING", {398, 292, 820, 320});
                     },
                     [] { StoryClick(kWarningOkX, kWarningOkY); }});
        s.push_back({"logged-out",
                     [&servers](const CStoryFrame& f) {
                         return PercentWhere(f, kRoomListEdge, Backdrop) > 90 &&
                                PercentWhere(f, kMenuLoginRow, MenuBlue) > 90 &&
                                !StoryShows(f, "WARNING", {398, 292, 820, 320}) && !servers.Seen().bLoggedIn;
                     },
                     nullptr});
    }

    CStoryServers m_servers;
    std::vector<platform::testing::MessageBoxRecorder::Entry> m_boxes;  // the message boxes the run showed
};

TEST_F(ClientPlayStoryTest, PlayANewUserLogsInPlaysARoundAndLogsOut) {
    AddStepsToTheRound();
    AddStepsWithTheWeapons();
    AddStepsWithTheCar();
    AddStepsBackAndOut();
    Play("play/story1", kNewUserSheet);
    // The round's end switched to the display this first start chose by itself: the lobby the
    // player comes back to is the whole 1024 x 768 one, not cut to a smaller mode.
    for (const auto& [strName, frame] : s_story.shots)
        if (strName.find("room-left") != std::string::npos ||
            strName.find("logged-out") != std::string::npos) {
            EXPECT_EQ(frame.nWidth, 1024u) << strName;
            EXPECT_EQ(frame.nHeight, 768u) << strName;
        }
}

// An installation whose Engine.ini asks for 1280 x 960 (chosen on a larger desktop, or written by
// hand), started on SDL's offscreen desktop of 1024 x 768, as on an X screen of that size: the
// round opens in the largest mode that fits, so its spawn map stands whole on the screen, the
// player picks his point and the SPAWN button takes him into the round. No frame he sees is
// larger than the desktop.
TEST_F(ClientPlayStoryTest, PlayARoundAskedLargerThanTheDesktopShowsItsSpawnButtonOnTheScreen) {
    ASSERT_TRUE(m_tree.WriteFile("System/Korvane.ini", "[Option]\r\nAutoSetUp=0\r\n"));
    ASSERT_TRUE(m_tree.WriteFile("System/Engine.ini",
                                 "[D3DMode]\r\nWidth=1280\r\nHeight=960\r\nColorBit=32\r\n"
                                 "DepthBit=24\r\nGamma=1,0\r\nFullscreen=0\r\n"));
    AddStepsToTheRound();
    Play("play/desktop-round");
    for (const auto& [strName, frame] : s_story.shots) {
        EXPECT_LE(frame.nWidth, 1024u) << strName;
        EXPECT_LE(frame.nHeight, 768u) << strName;
    }
}

// The start-up picture, the player's first sight: Escape closes it and nothing else (no quit box
// comes up where it stood). Then the login, at a machine slower than its player: the ID, Tab, the
// password and Return, all given between two frames, log in. The server list comes up, no box
// says the password was wrong, and the authentication server received the whole ID and password
// at the first try.
TEST_F(ClientPlayStoryTest, PlayEscapeClosesOnlyThePictureAndALoginTypedWithinOneFrameLogsIn) {
    std::vector<CStoryStep>& s = s_story.steps;
    CStoryServers& servers = m_servers;
    s.push_back({"start-up-picture", [](const CStoryFrame& f) { return PictureShown(f); },
                 [] {
                     // Escape only while the picture still shows on the frame just looked at: the
                     // player presses it to close the picture.
                     if (!PictureShown(s_story.last)) return;
                     s_story.bEscapePressed = true;
                     StoryPress(VK_ESCAPE);
                     // From now on neither the quit box nor the wrong password's box may come.
                     s_story.forbidden = [](const CStoryFrame& f) -> const char* {
                         if (QuitBoxShown(f)) return "quit-box";
                         if (StoryShows(f, "Wrong account or password", kBoxText))
                             return "wrong-password-box";
                         return nullptr;
                     };
                 },
                 std::chrono::seconds(120)});
    s.push_back({"menu-bar", MenuBarShown, [] { StoryClick(kMenuLoginX, kMenuLoginY); }});
    s.push_back({"login", LoginBoxShown, [&servers] {
                     s_story.pInput->Text(kStoryAccount);
                     StoryPress(VK_TAB);
                     s_story.pInput->Text(servers.Password().c_str());
                     StoryPress(VK_RETURN);
                 }});
    s.push_back(
        {"servers", [](const CStoryFrame& f) { return ServerListShown(f) && !LoginBoxShown(f); }, nullptr});
    Play("play/escape-and-login");
    EXPECT_TRUE(s_story.bEscapePressed) << "the picture went before Escape could close it";
    const std::vector<std::pair<std::string, std::string>> logins = m_servers.AuthLogins();
    ASSERT_EQ(logins.size(), 1u) << "the player logged in more than once, or never";
    EXPECT_EQ(logins[0].first, kStoryAccount);
    EXPECT_EQ(logins[0].second, m_servers.Password()) << "the password lost what was typed last";
    for (const auto& box : m_boxes) EXPECT_EQ(box.text.find("Wrong"), std::string::npos) << box.text;
}

// The login box alone again after the nickname box (no caption, no question, no frame over the
// login box's), where the player logs in again as the running notes say: the ID box still holds
// his ID; he clicks the password box, rubs out the stars of the last try there, types the password
// and presses Return.
CStoryStep LogInAgainAfterTheNicknameBox(const char* szStep, CStoryServers& servers,
                                         std::function<bool()> serversReady) {
    return {szStep,
            [serversReady](const CStoryFrame& f) {
                return !StoryShows(f, "MESSAGE", kBoxCaption) &&
                       !StoryShows(f, "Please choose a nickname.", kBoxText) && LoginBoxShown(f) &&
                       serversReady();
            },
            [&servers] {
                StoryClick(kLoginPasswordX, kLoginPasswordY);
                for (std::size_t i = 0; i < servers.Password().size(); ++i)
                    s_story.typing.push_back({VK_BACK, "", false});
                StoryType(servers.Password(), VK_RETURN);
            },
            std::chrono::seconds(30)};
}
// The nickname box by its caption and its question where the box stands.
bool NicknameBoxShown(const CStoryFrame& f) {
    return StoryShows(f, "MESSAGE", kBoxCaption) && StoryShows(f, "Please choose a nickname.", kBoxText);
}

// The first login of the account without a nickname: the start-up picture closed with Escape, the
// menu bar's login row, and his ID, Tab, the password and Return in the login box.
void AddStepsToTheNamersLogin(CStoryServers& servers) {
    std::vector<CStoryStep>& s = s_story.steps;
    s.push_back({"start-up-picture", [](const CStoryFrame& f) { return PictureShown(f); },
                 [] { StoryPress(VK_ESCAPE); }, std::chrono::seconds(120)});
    s.push_back({"menu-bar", MenuBarShown, [] { StoryClick(kMenuLoginX, kMenuLoginY); }});
    s.push_back({"login", LoginBoxShown, [&servers] {
                     StoryType(kNamerAccount, VK_TAB);
                     StoryType(servers.Password(), VK_RETURN);
                 }});
}

// An account's first login, as demo3's: the servers answer that it has no nickname yet, and the
// nickname box asks for one over the login box. The player types a name, holding its last key so
// that its repeats type that digit twice more (typing keeps a held key's repeats), and presses
// Return, as in every other box with an OK: the box sends the name (the servers now hold it, all
// three digits) and goes, and the login box stands alone again, no longer under another box. Then
// he logs in again there with the same password, and the server list comes up: the servers took
// both logins, each with his ID and password.
TEST_F(ClientPlayStoryTest, PlayReturnInTheNicknameBoxSendsTheName) {
    std::vector<CStoryStep>& s = s_story.steps;
    CStoryServers& servers = m_servers;
    AddStepsToTheNamersLogin(servers);
    // The nickname box: its caption and its question where the box stands.
    s.push_back({"nickname-box", NicknameBoxShown, [] {
                     // The name's last digit held down: its press and two repeats type it three times.
                     StoryType("Newcomer");
                     s_story.typing.push_back({'7', "7", false, 2});
                     s_story.typing.push_back({VK_RETURN, "", false});
                 }});
    // The box gone and the name with the servers; he logs in again.
    s.push_back(LogInAgainAfterTheNicknameBox("nickname-sent", servers, [&servers] {
        return servers.NicknameOf(kNamerAccount) == kNamerNickname;
    }));
    // The second login goes in with the new name: the server list, the local server on it, and
    // the login box gone.
    s.push_back({"servers-after-naming",
                 [](const CStoryFrame& f) { return ServerListShown(f) && !LoginBoxShown(f); }, nullptr,
                 std::chrono::seconds(30)});
    Play("play/nickname");
    const std::vector<std::pair<std::string, std::string>> logins = m_servers.AuthLogins();
    ASSERT_EQ(logins.size(), 2u) << "the login before the name and the one after it";
    for (const auto& [strAccount, strPassword] : logins) {
        EXPECT_EQ(strAccount, kNamerAccount);
        EXPECT_EQ(strPassword, m_servers.Password());
    }
}

// The name the player first chooses is another player's (the walker's, in other letters): the
// servers keep it from him, the box goes all the same, and his next login asks for a name again
// over the login box. He gives a free one, logs in once more, and the server list comes up.
TEST_F(ClientPlayStoryTest, PlayATakenNicknameIsAskedForAgainAtTheNextLogin) {
    std::vector<CStoryStep>& s = s_story.steps;
    CStoryServers& servers = m_servers;
    AddStepsToTheNamersLogin(servers);
    s.push_back({"nickname-box", NicknameBoxShown, [] { StoryType("WALKER", VK_RETURN); }});
    // The box gone and the servers still without a name for him; he logs in again.
    s.push_back(LogInAgainAfterTheNicknameBox(
        "taken-name-sent", servers, [&servers] { return servers.NicknameOf(kNamerAccount).empty(); }));
    // The box holds the name he gave before: he rubs it out and types a free one.
    s.push_back({"nickname-box-again", NicknameBoxShown, [] {
                     for (std::size_t i = 0; i < std::strlen("WALKER"); ++i)
                         s_story.typing.push_back({VK_BACK, "", false});
                     StoryType(kNamerNickname, VK_RETURN);
                 }});
    s.push_back(LogInAgainAfterTheNicknameBox("nickname-sent", servers, [&servers] {
        return servers.NicknameOf(kNamerAccount) == kNamerNickname;
    }));
    s.push_back({"servers-after-naming",
                 [](const CStoryFrame& f) { return ServerListShown(f) && !LoginBoxShown(f); }, nullptr,
                 std::chrono::seconds(30)});
    Play("play/nickname-taken");
    EXPECT_EQ(m_servers.AuthLogins().size(), 3u) << "one login before each name and one after the last";
}

// The server drops the lobby connection while the player sits in the standing room: the lobby
// screens go, the warning box says why in the interface's language, and its OK, clicked once, ends
// the session: the menu bar's first row then opens the login again, not a shop on a dead session,
// on a display that still shows the whole lobby.
TEST_F(ClientPlayStoryTest, PlayADroppedLobbyConnectionSaysWhyAndLeadsBackToTheLogin) {
    AddStepsToTheLists();
    std::vector<CStoryStep>& s = s_story.steps;
    CStoryServers& servers = m_servers;
    // The standing room's row, double-clicked where its title reads.
    s.back().act = [] {
        const CStoryFrame& f = s_story.last;
        const RECT rows = OnFrame(f, kRoomRows);
        const client_test::CFrameTextMatch row =
            s_story.pReader->Find(f.px, f.nWidth, f.nHeight, "Demo room", &rows);
        if (!row.bFound) return;
        const int x = row.x + row.nWidth / 2, y = row.y + row.nHeight / 2;
        StoryClick(x, y);
        s_story.pInput->MouseButton(0, true, 2);
        s_story.pInput->MouseButton(0, false, 2);
    };
    // In the standing room: its lobby's title, and the servers have the player in a room he is not
    // the master of. Then the servers drop him.
    s.push_back({"standing-room",
                 [&servers](const CStoryFrame& f) {
                     if (!StoryShows(f, "ROOMLOBBY", {210, 62, 500, 86})) return false;
                     const CStoryServers::CSeen seen = servers.Seen();
                     return seen.nRoom >= 0 && !seen.bMaster;
                 },
                 [&servers] { servers.DropPlayer(); }});
    // The warning box over the backdrop where the lobby's screens stood: why, and the socket's
    // reason, in English.
    s.push_back({"dropped",
                 [](const CStoryFrame& f) {
                     return PercentWhere(f, kRoomListEdge, Backdrop) > 90 &&
                            StoryShows(f, "WARNING", kBoxCaption) &&
                            StoryShows(f, "Disconnected from the server(Receive failed)", kBoxText) &&
                            StoryShows(f, "side closed the connection.", kBoxText);
                 },
                 [] { StoryClick(kWarningOkX, kWarningOkY); }});
    // The box gone, the menu bar over the backdrop, and the servers hold nobody of the player.
    s.push_back({"logged-out",
                 [&servers](const CStoryFrame& f) {
                     return MenuBarShown(f) && !StoryShows(f, "WARNING", kBoxCaption) &&
                            !servers.Seen().bLoggedIn;
                 },
                 [] { StoryClick(kMenuLoginX, kMenuLoginY); }});
    s.push_back({"login-again", LoginBoxShown, nullptr});
    Play("play/dropped", kDroppedSheet);
    // The drop cleared the game data, which switches to the display mode of the settings: the
    // first start's automatic choice, which must still show the whole lobby.
    for (const auto& [strName, frame] : s_story.shots) {
        EXPECT_GE(frame.nWidth, 1024u) << strName;
        EXPECT_GE(frame.nHeight, 768u) << strName;
    }
}

// In the English client every text reads in English, those the program writes itself too: in the
// channel's lists the lobby announces that a player won the headset, and the notice that comes up
// names the prize in English letters on its plain card, not the Korean bytes of the prize's name
// drawn by the Latin font.
TEST_F(ClientPlayStoryTest, PlayAPrizeAnnouncedInTheLobbyReadsInTheClientsLanguage) {
    AddStepsToTheLists();
    std::vector<CStoryStep>& s = s_story.steps;
    CStoryServers& servers = m_servers;
    s.back().act = [&servers] {
        if (!servers.SendPrizeNotice("Local", "Lucky")) s_story.strFailedStep = "prize-sent";
    };
    s.push_back({"prize-announced",
                 [](const CStoryFrame& f) {
                     return s_story.strFailedStep.empty() &&
                            StoryShows(f, "Local server", kPrizeNoticeText) &&
                            StoryShows(f, "a headset as a prize!", kPrizeNoticeText);
                 },
                 nullptr, std::chrono::seconds(20)});
    Play("play/prize");
}

// The demo map started as docs/running.md says, `KV_TRAINING_MAP=Montana`, with no login: the
// start-up picture closed, the soldier stands in the training room; Escape opens the exit box,
// whose OK leaves the room. Without a login there is no channel to go back to: the player is at
// the lobby's start, the backdrop and its menu bar with no room or user list, and the menu bar's
// second row opens the login.
TEST_F(ClientPlayStoryTest, PlayTheTrainingMapLeftWithoutALoginLeadsBackToTheLogin) {
    ASSERT_EQ(::setenv("KV_TRAINING_MAP", kvcontent::kDemoMapName, 1), 0);
    std::vector<CStoryStep>& s = s_story.steps;
    // The start-up picture, over the training room or its loading.
    s.push_back({"start-up-picture", [](const CStoryFrame& f) { return PictureMarksShown(f); },
                 [] { StoryPress(VK_ESCAPE); }, std::chrono::seconds(120)});
    // In the world with the weapon named on the display, the opening's turn under the map's name
    // over.
    s.push_back({"training",
                 [](const CStoryFrame& f) {
                     return !PictureMarksShown(f) && InTheWorld(f) && WeaponNamed(f) && !MapNameShown(f);
                 },
                 [] { StoryPress(VK_ESCAPE); }, std::chrono::seconds(120)});
    s.push_back({"exit-box",
                 [](const CStoryFrame& f) {
                     return PercentWhere(f, kExitBoxTitle, TitleBlue) > 60 &&
                            StoryShows(f, "EXIT", {300, 286, 700, 314}) &&
                            StoryShows(f, "Leave the room", kExitBoxBody);
                 },
                 [] { StoryClick(kExitOkX, kExitOkY); }});
    // The lobby's start: the backdrop where the room list would stand and the menu bar.
    s.push_back({"start",
                 [](const CStoryFrame& f) {
                     return MenuBarShown(f) && PercentWhere(f, kRoomListEdge, Backdrop) > 90 &&
                            !StoryShows(f, "ROOMLIST", kListTitles) &&
                            !StoryShows(f, "USERLIST", kListTitles);
                 },
                 [] { StoryClick(kMenuLoginX, kMenuLoginY); }});
    s.push_back({"login", LoginBoxShown, nullptr});
    Play("play/training-left");
    ::unsetenv("KV_TRAINING_MAP");
}

// The same road into a round, where the lobby tells of a charge going off on the crate: a big
// blast that throws the soldier and the car about, so it has a round of its own. Before it, while
// the soldier stands in the world, the servers' closing notice slides in over the battle; once the
// round's opening is over he turns to face the crate.
TEST_F(ClientPlayStoryTest, PlayAChargeTheLobbySetsOffBurnsInTheWorld) {
    AddStepsToTheRound();
    AddStepsServerNotice();
    AddStepsFacingTheCrate();
    AddStepsExplosion();
    AddStepsBackAndOut();
    Play("play/charge");
}

// In the round the player holds Tab for three seconds as a player holds a key: one press, then,
// after the keyboard's delay, its auto-repeats as the platform's driver sends them (the same key
// down again, marked as a repeat) about 25 times a second, until he lets go. The score board the
// press opens stays on every look while he holds the key: a repeat is no new press that would
// close it and open it again. Letting go leaves it shown; the next press
// closes it.
TEST_F(ClientPlayStoryTest, PlayTheScoreBoardStaysWhileTabIsHeld) {
    AddStepsToTheRound();
    std::vector<CStoryStep>& s = s_story.steps;
    // The board over the world by its own marks: the attackers' orange plate and the defenders'
    // green one either side of its title (the player's own row pulses, so its text is no mark).
    static constexpr CStoryArea kBoardAttack{132, 70, 250, 88}, kBoardDefence{770, 70, 885, 88};
    static constexpr std::chrono::milliseconds kRepeatDelay{500}, kRepeatGap{40};
    static constexpr std::chrono::seconds kHeld{3};
    const auto boardShown = [](const CStoryFrame& f) {
        const auto near = [](std::uint32_t c, int r, int g, int b) {
            return std::abs(Red(c) - r) <= 20 && std::abs(Green(c) - g) <= 20 && std::abs(Blue(c) - b) <= 20;
        };
        return PercentWhere(f, kBoardAttack, [&](std::uint32_t c) { return near(c, 168, 106, 48); }) > 90 &&
               PercentWhere(f, kBoardDefence, [&](std::uint32_t c) { return near(c, 72, 112, 92); }) > 90;
    };
    // Once the opening is over and the world shows, he presses Tab and holds it.
    s.push_back({"opening-over",
                 [](const CStoryFrame& f) { return WeaponNamed(f) && !MapNameShown(f) && InTheWorld(f); },
                 [] {
                     s_story.pInput->KeyDown(VK_TAB);
                     s_story.keyDownAt = StoryClock::now();
                     s_story.nextRepeat = s_story.keyDownAt + kRepeatDelay;
                     s_story.bKeyHeld = true;
                     s_story.eachPass = [](StoryClock::time_point now) {
                         if (!s_story.bKeyHeld) return;
                         if (now - s_story.keyDownAt >= kHeld) {
                             s_story.pInput->KeyUp(VK_TAB);
                             s_story.bKeyHeld = false;
                             return;
                         }
                         // Repeats that fell due while a frame was drawn go one a pass, as a
                         // driver's queue hands them over.
                         if (now >= s_story.nextRepeat) {
                             s_story.pInput->KeyDown(VK_TAB, true);
                             s_story.nextRepeat += kRepeatGap;
                         }
                     };
                     s_story.forbidden = [](const CStoryFrame&) -> const char* {
                         return s_story.fBoardGoneAt >= 0.0 ? "score-board-gone-while-tab-held" : nullptr;
                     };
                 },
                 std::chrono::seconds(60), true});
    // Every look while the key is held: the board, once up, stays up; the step is done when the
    // key is up again and the board still shows.
    s.push_back({"board-held",
                 [boardShown](const CStoryFrame& f) {
                     const double fAt =
                         std::chrono::duration<double>(StoryClock::now() - s_story.keyDownAt).count();
                     const bool bShown = boardShown(f);
                     if (bShown) {
                         s_story.bBoardUp = true;
                     } else if (s_story.bBoardUp) {
                         s_story.boardGoneLooks.push_back(fAt);
                         s_story.shots.emplace_back(
                             "board-missed-" + std::to_string(s_story.boardGoneLooks.size()), f);
                         if (s_story.fBoardGoneAt < 0.0) s_story.fBoardGoneAt = fAt;
                     }
                     return !s_story.bKeyHeld && s_story.bBoardUp && bShown;
                 },
                 [] { StoryPress(VK_TAB); }, std::chrono::seconds(20), true});
    s.push_back({"board-closed",
                 [boardShown](const CStoryFrame& f) { return !boardShown(f) && InTheWorld(f); }, nullptr,
                 std::chrono::seconds(10)});
    Play("play/tab-held");
    EXPECT_LT(s_story.fBoardGoneAt, 0.0)
        << "the board went while Tab was held, first at " << s_story.fBoardGoneAt
        << " s; looks without it: " << ::testing::PrintToString(s_story.boardGoneLooks);
}

// A bomb round of the player's own: he picks channel 1, creates a room there (its form gives the
// room the first small map of the map list, which the demo installation holds), starts it, takes
// the charge with 4, turns to the bomb site within reach of his spawn with small turns, looking
// again after each, and holds F there: the servers have the plant and its marker turns red; he
// watches its clock run out, the blast shakes his view, the round is his side's and the markers
// stand white again. The battle display tells of the plant in the client's language.
TEST_F(ClientPlayStoryTest, PlayAnAttackerPlantsTheBombAtASiteAndItsClockRunsOut) {
    ASSERT_TRUE(m_servers.PrepareBombRound());
    AddStepsToTheRound(1);
    // The room the bomb channel's create form made plays the map list's first small map, which the
    // demo installation holds.
    s_story.steps.back().seen = [seen = s_story.steps.back().seen, this](const CStoryFrame& f) {
        return seen(f) && m_servers.Seen().nRoomMap == kvserver::kDemoBombMap;
    };
    AddStepsPlantingTheBomb();
    Play("play/bomb");
    // One plant, answered once: the servers received the charge's request once (the round they
    // then ended is judged on the way, before the player left the room with the window's close).
    EXPECT_EQ(m_servers.Seen().nBombAsks, 1) << "the servers had no plant, or more than one";
    // The blast as he saw it from the site, the look that first caught its fire: flames in red and
    // orange among the site rather than one pale yellow sheet over the world, so that the grass
    // still shows at his feet under the glow of the fire balls around him; the dark of smoke and
    // dirt in it; and the sky above the hills lit by the fire, not blacked out.
    const CBlastLook blast = LookAtTheBlast(s_story.planted, s_story.blast, kWorldView);
    SCOPED_TRACE(DescribeBlast(blast));
    EXPECT_GT(blast.nFlame, kBlastFlames) << "red and orange flames at the site";
    EXPECT_LT(blast.nWash, blast.nFlame) << "flames, not a pale yellow wash over the view";
    EXPECT_GT(blast.nGrass, blast.nGrassBefore / 16) << "the grass at his feet, not washed over";
    EXPECT_GT(blast.nSmoke, kBlastSmoke) << "smoke and dirt among the flames";
    EXPECT_GT(blast.nSkyBefore, kSkyBeforeTheBlast) << "the sky showed above the hills before the blast";
    EXPECT_GT(blast.nSkyLit, blast.nSkyBefore / 2) << "the sky lit, not blacked out";
    // The plant's line on the battle display reads in the client's language: English letters, not
    // the Korean bytes of a fixed text drawn by the Latin font.
    EXPECT_TRUE(s_story.bPlantedLineRead)
        << "no look read \"The bomb has been planted.\" on the battle display";
}

}  // namespace play_story
