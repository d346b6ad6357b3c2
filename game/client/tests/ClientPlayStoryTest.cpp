// A new user's whole road through the real program: WinMain in-process on the generated demo
// installation, the local test servers on a thread of their own, found through the player's port
// settings. The test is the player: it only sends SDL input (keys typed at typing speed, clicks
// once where a player clicks once, held keys and buttons) and only judges what the player sees on
// the frame (a screen's panels, colours and texts where its layout puts them, the world neither
// white nor black) or what the servers received (logged in, in the
// channel, the room made, the round running, the spawn asked for, the room left, logged out).
// Every step waits for what it needs to see, within a bound of its own, and a step that never
// sees it fails by name with the last frame kept. Each step's frame is written at its real size
// to test-output/play/story1/<n>-<step>.png.
#include "game/client/tests/ClientRunFixture.h"
#include "game/client/tests/FrameText.h"
#include "game/client/tests/StoryServers.h"
#include "tools/kvserver/Accounts.h"
#include "tools/kvserver/DemoRoom.h"
#include "tools/kvserver/LocalServer.h"

#include <kv/testing/SdlEventInjector.h>
#include <kv/win32/Input.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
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
constexpr std::chrono::milliseconds kStoryLookInterval{100};  // how often the player looks
constexpr std::chrono::milliseconds kStoryKeyInterval{120};   // typing speed: about eight keys a second
constexpr std::chrono::milliseconds kStorySettle{400};        // a screen's fade-in before the player acts
// The whole road, below the loop driver's end limit and the test's timeout.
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

int Red(std::uint32_t c) {
    return static_cast<int>((c >> 16) & 0xFF);
}
int Green(std::uint32_t c) {
    return static_cast<int>((c >> 8) & 0xFF);
}
int Blue(std::uint32_t c) {
    return static_cast<int>(c & 0xFF);
}

// A rectangle of the 1024 x 768 screen the lobby is laid out on, scaled to the frame's size.
struct CStoryArea {
    int x0, y0, x1, y1;
};

// The share (0 to 100) of the area's pixels that pred holds for.
template <class Pred>
int PercentWhere(const CStoryFrame& f, const CStoryArea& a, Pred pred) {
    if (!f.Valid()) return 0;
    const auto sx = [&f](int x) { return static_cast<int>(static_cast<long>(x) * f.nWidth / 1024); };
    const auto sy = [&f](int y) { return static_cast<int>(static_cast<long>(y) * f.nHeight / 768); };
    long nAll = 0, nHeld = 0;
    for (int y = sy(a.y0); y < sy(a.y1); ++y)
        for (int x = sx(a.x0); x < sx(a.x1); ++x) {
            ++nAll;
            nHeld += pred(f.At(x, y)) ? 1 : 0;
        }
    return nAll == 0 ? 0 : static_cast<int>(nHeld * 100 / nAll);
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

// Where the player finds things on the 1024 x 768 screen.
// Left of the middle: the start-up picture's band beside the line under the game's name, in the
// picture's own blue.
constexpr CStoryArea kPictureMiddle{316, 368, 348, 400};
bool PictureShown(const CStoryFrame& f) {
    return Uniform(f, kPictureMiddle) && PercentWhere(f, kPictureMiddle, StartUpBlue) >= 90;
}
constexpr int kMenuLoginX = 100, kMenuLoginY = 478;       // the menu bar's login row
constexpr CStoryArea kMenuLoginRow{45, 466, 160, 490};
constexpr CStoryArea kLoginBody{430, 330, 795, 445};      // the login box's body
constexpr CStoryArea kLoginTitle{412, 290, 600, 314};     // and its title
constexpr CStoryArea kLoginIdBox{530, 352, 695, 380};     // its ID box
constexpr CStoryArea kListTitles{210, 60, 1010, 86};      // the room and user lists' titles
constexpr CStoryArea kRoomRows{230, 165, 712, 445};       // the room list's rows
constexpr CStoryArea kServerRows{278, 262, 608, 660};     // the server list's rows (dark)
constexpr CStoryArea kServerNotes{625, 220, 950, 420};    // the server list's notes panel (lighter)
constexpr int kServerRowX = 440, kServerRowY = 232;       // the first server's row
constexpr CStoryArea kChannelOne{280, 220, 555, 480};     // the first channel's picture (blue)
constexpr int kChannelTwoX = 662, kChannelTwoY = 350;     // the second channel's picture
constexpr CStoryArea kConnectButton{320, 623, 438, 644};  // shows once a channel is picked
constexpr int kConnectX = 379, kConnectY = 633;
constexpr CStoryArea kRoomListEdge{212, 145, 219, 440};   // the room list's left edge, over the backdrop
constexpr CStoryArea kUserListBody{765, 280, 1005, 680};  // the user list's empty rows
constexpr int kCreateX = 209 + 113 + 29, kCreateY = 59 + 29 + 24;  // the room list's create button
constexpr CStoryArea kCreateBody{408, 312, 810, 462};              // the create form's body
constexpr int kCreateOkX = 542, kCreateOkY = 491;
constexpr CStoryArea kBlueHeader{232, 150, 492, 180};  // the room lobby's team headers
constexpr CStoryArea kRedHeader{503, 150, 764, 180};
constexpr int kStartX = 209 + 53, kStartY = 59 + 53;                // the room lobby's start button
constexpr CStoryArea kSpawnMapGrid{495, 140, 995, 635};             // the spawn map's green grid
constexpr CStoryArea kEquipmentSlots{262, 138, 455, 640};           // the equipment's slots beside it
constexpr int kSpawnAX = 728, kSpawnAY = 442;                       // the own side's first mark (Spawn-A)
constexpr int kSpawnButtonX = 480 + 444, kSpawnButtonY = 55 + 623;  // the spawn map's spawn button
constexpr CStoryArea kExitBoxTitle{305, 292, 665, 308};             // the exit box's title bar, in the middle
constexpr CStoryArea kExitBoxBody{310, 330, 715, 428};              // and its body
constexpr int kExitOkX = 443, kExitOkY = 457;
constexpr int kUserListCloseX = 984, kUserListCloseY = 73;  // the user list's close button
constexpr CStoryArea kWarningTitle{402, 298, 810, 314};     // the warning box's title bar
constexpr int kWarningOkX = 542, kWarningOkY = 483;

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

// The local test servers on loopback, stepped on a thread of their own. What the test asks of them
// runs on that thread between two steps.
class CStoryServers : public client_test::CStoryServerThread {
public:
    bool Start() {
        m_strPassword = kvserver::RandomPassword();
        return StartServers([this](kvserver::CLocalServer& server) {
            return server.Core().AddAccount(
                       kvserver::MakeAccount(kStoryAccount, m_strPassword, kStoryNickname, 31)) &&
                   kvserver::OpenDemoRoom(server.Core()) >= 0;
        });
    }

    [[nodiscard]] const std::string& Password() const { return m_strPassword; }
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
                }
            }
            for (const kvserver::ReceivedLine& line : traffic.lines)
                if (line.text.rfind("30000 ", 0) == 0 && line.text.find(" 2 150 ") != std::string::npos)
                    ++out.nSpawnAsks;
        });
        return out;
    }

private:
    std::string m_strPassword;
};

// One step of the road: what the player waits to see (the frame, or what the servers hold), and
// once it has been seen and the screen has settled, what the player does. The frame that showed
// it is written under the step's name.
struct CStoryStep {
    CStoryStep(const char* szStepName, std::function<bool(const CStoryFrame&)> seenBy,
               std::function<void()> actBy, std::chrono::seconds stepLimit = std::chrono::seconds(60))
        : szName(szStepName), seen(std::move(seenBy)), act(std::move(actBy)), limit(stepLimit) {}
    const char* szName = "";
    std::function<bool(const CStoryFrame&)> seen;
    std::function<void()> act;  // may be empty
    std::chrono::seconds limit{60};
};

// One input the player gives at typing speed: a key pressed and released, with the text it types.
struct CStoryKey {
    int vk = 0;
    std::string strText;  // empty for keys that type nothing
    bool bShift = false;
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
    bool bEnteredBeforeTheMap = false;  // the round's clock brought the soldier in before any choice
};
CStoryState s_story;

// The world as the soldier sees it: sky above, ground below, no spawn map, neither white nor black.
bool InTheWorld(const CStoryFrame& f) {
    return PercentWhere(f, {0, 0, 1024, 384}, Sky) > 15 && PercentWhere(f, {0, 384, 1024, 768}, Grass) > 15 &&
           PercentWhere(f, kSpawnMapGrid, Grass) < 70 && PercentWhere(f, {0, 0, 1024, 768}, White) < 10 &&
           PercentWhere(f, {0, 0, 1024, 768}, Black) < 10;
}

// Whether the frame shows the text within the area (of the 1024 x 768 screen).
bool StoryShows(const CStoryFrame& f, const char* szText, const CStoryArea& a) {
    if (!f.Valid() || s_story.pReader == nullptr) return false;
    const RECT rc{static_cast<LONG>(a.x0 * static_cast<int>(f.nWidth) / 1024),
                  static_cast<LONG>(a.y0 * static_cast<int>(f.nHeight) / 768),
                  static_cast<LONG>(a.x1 * static_cast<int>(f.nWidth) / 1024),
                  static_cast<LONG>(a.y1 * static_cast<int>(f.nHeight) / 768)};
    return s_story.pReader->Shows(f.px, f.nWidth, f.nHeight, szText, &rc);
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
    if (s.pInput == nullptr) {
        s.pInput = std::make_unique<platform::testing::SdlEventInjector>(g_hMainWnd);
        s.pInput->Focus(true);
        s.stepStart = s.lastKey = now;
        s.runEnd = now + kStoryRunLimit;
    }
    if (!s.typing.empty()) {
        if (now - s.lastKey >= kStoryKeyInterval) {
            s.lastKey = now;
            StoryTypeNextKey();
        }
        return;
    }
    if (now - s.lastLook < kStoryLookInterval) return;
    s.lastLook = now;
    s.last.px = client_test::ReadClientBackBuffer(&s.last.nWidth, &s.last.nHeight);
    const CStoryStep& step = s.steps[s.nStep];
    if (!s.bSeen) {
        if (step.seen(s.last)) {
            s.bSeen = true;
            s.seenAt = now;
        } else if (now - s.stepStart > step.limit || now > s.runEnd) {
            s.strFailedStep = step.szName;
            s.shots.emplace_back(std::string("failed-") + step.szName, s.last);
            StoryEnd();
        }
        return;
    }
    if (now - s.seenAt < kStorySettle) return;
    s.shots.emplace_back(std::to_string(s.nStep + 1) + "-" + step.szName, s.last);
    if (step.act) step.act();
    s.bSeen = false;
    s.stepStart = now;
    if (++s.nStep == s.steps.size()) StoryEnd();
}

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

    // Runs the road and writes its frames; a road that broke names its step.
    void Play() {
        const client_test::CFrameTextReader reader(m_tree.NativePath("Data"));
        ASSERT_GT(reader.Fonts(), 0);
        s_story.pReader = &reader;
        std::error_code ec;
        std::filesystem::remove_all(std::filesystem::current_path() / "test-output" / "play" / "story1", ec);
        int nResult = -1;
        const std::string strLog = RunClient(&StoryPoller, &nResult, kStoryDriverLimit, "0");
        for (const auto& [strName, frame] : s_story.shots)
            if (frame.Valid())
                WriteFrame((strName + ".png").c_str(), frame.nWidth, frame.nHeight, frame.px, "play/story1");
        EXPECT_EQ(nResult, 0);
        EXPECT_TRUE(s_story.strFailedStep.empty())
            << "the road broke at \"" << s_story.strFailedStep << "\"\n"
            << strLog;
        EXPECT_EQ(s_story.nStep, s_story.steps.size()) << strLog;
        s_story.pReader = nullptr;
    }

    // Start-up to the round's first sight: the picture closed with Escape, the login from the menu
    // bar typed key by key, the server and the second channel picked and connected, a room of the
    // player's own created and started; the round's level comes up with the spawn map.
    void AddStepsToTheRound() {
        std::vector<CStoryStep>& s = s_story.steps;
        CStoryServers& servers = m_servers;
        // The start-up picture stands in the middle of the screen until Escape.
        s.push_back({"start-up-picture", [](const CStoryFrame& f) { return PictureShown(f); },
                     [] { StoryPress(VK_ESCAPE); }, std::chrono::seconds(120)});
        // The lobby's backdrop and menu bar: no dark box in the middle, the login row bright.
        s.push_back({"menu-bar",
                     [](const CStoryFrame& f) {
                         return !PictureShown(f) && PercentWhere(f, kLoginBody, Backdrop) > 95 &&
                                PercentWhere(f, kMenuLoginRow, MenuBlue) > 90;
                     },
                     [] { StoryClick(kMenuLoginX, kMenuLoginY); }});
        // The login box: the ID box has the focus; the ID, Tab, the password and Enter, typed.
        s.push_back({"login",
                     [](const CStoryFrame& f) {
                         return PercentWhere(f, kLoginBody, DarkPanel) > 80 &&
                                StoryShows(f, "LOGIN", kLoginTitle);
                     },
                     [] { StoryType(kStoryAccount); }});
        // The ID stands in its box as typed; Tab, the password (shown as stars) and Enter.
        s.push_back({"id-typed",
                     [](const CStoryFrame& f) { return StoryShows(f, kStoryAccount, kLoginIdBox); },
                     [&servers] {
                         StoryType("", VK_TAB);
                         StoryType(servers.Password(), VK_RETURN);
                     }});
        // The server list's first page: the rows of dark panels where the login box's backdrop was.
        s.push_back({"servers",
                     [](const CStoryFrame& f) {
                         return PercentWhere(f, kServerRows, DarkPanel) > 90 &&
                                PercentWhere(f, kServerNotes, Backdrop) > 90 &&
                                StoryShows(f, "SERVERLIST", {250, 62, 500, 86}) &&
                                StoryShows(f, "Local", {275, 212, 610, 256});
                     },
                     [] { StoryClick(kServerRowX, kServerRowY); }});
        // The channel page: three channel pictures, the first one blue.
        s.push_back({"channels",
                     [](const CStoryFrame& f) {
                         return PercentWhere(f, kChannelOne,
                                             [](std::uint32_t c) {
                                                 return Blue(c) > 120 && Blue(c) > Red(c) + 60;
                                             }) > 80 &&
                                StoryShows(f, "Choose a channel.", {275, 490, 610, 668});
                     },
                     [] { StoryClick(kChannelTwoX, kChannelTwoY); }});
        // The picked channel's notes and its connect button come up below the pictures.
        s.push_back({"channel-2",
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
                     [&servers](const CStoryFrame& f) {
                         if (PercentWhere(f, kRoomListEdge, DarkPanel) < 90 ||
                             PercentWhere(f, kUserListBody, DarkPanel) < 60 ||
                             !StoryShows(f, "Demo room", kRoomRows) ||
                             !StoryShows(f, "ROOMLIST", kListTitles) ||
                             !StoryShows(f, "USERLIST", kListTitles) ||
                             !StoryShows(f, kStoryNickname, {765, 160, 1005, 680}))
                             return false;
                         const CStoryServers::CSeen seen = servers.Seen();
                         return seen.bLoggedIn && seen.nChannel == kvserver::kDemoRoomChannel;
                     },
                     [] { StoryClick(kCreateX, kCreateY); }});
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
        // The level loaded: the spawn map's green grid beside the equipment's slots (not the
        // loading picture's green). The round's clock may have brought the soldier in before the
        // map came up; the player then goes on from where he stands.
        s.push_back({"spawn-map",
                     [](const CStoryFrame& f) {
                         if (InTheWorld(f)) {
                             s_story.bEnteredBeforeTheMap = true;
                             return true;
                         }
                         return PercentWhere(f, kSpawnMapGrid, Grass) > 70 &&
                                PercentWhere(f, kEquipmentSlots, Grass) < 10;
                     },
                     [] {
                         if (!s_story.bEnteredBeforeTheMap) StoryClick(kSpawnAX, kSpawnAY);
                     },
                     std::chrono::seconds(150)});
        s.push_back({"spawn-chosen", [](const CStoryFrame&) { return true; },
                     [] {
                         if (!s_story.bEnteredBeforeTheMap) StoryClick(kSpawnButtonX, kSpawnButtonY);
                     }});
        // The world: sky above the horizon, neither white nor black; the servers had the ask.
        s.push_back({"in-the-world",
                     [&servers](const CStoryFrame& f) {
                         return InTheWorld(f) &&
                                (s_story.bEnteredBeforeTheMap || servers.Seen().nSpawnAsks >= 1);
                     },
                     nullptr});
    }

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
};

TEST_F(ClientPlayStoryTest, PlayANewUserLogsInPlaysARoundAndLogsOut) {
    AddStepsToTheRound();
    AddStepsBackAndOut();
    Play();
}

}  // namespace play_story
