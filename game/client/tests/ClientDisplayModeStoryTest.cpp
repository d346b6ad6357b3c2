// A smaller display mode chosen in the options, played through the program's input only: WinMain
// in-process on a generated installation against the local test servers on a thread of their own.
// The player closes the start-up picture, opens the options from the menu bar, picks 800 x 600 in
// the resolution box and closes the options, logs in, picks the server and a channel, and logs out
// through the user list's close button. The lobby he comes back to is still the whole 1024 x 768
// one: the options row and the quit row at the bottom of the menu bar answer their clicks (the
// options show the chosen mode, the quit box asks), the login row opens the login again and the
// help row its picture. Each step waits for what the player would see on the frame or what the
// server received, bounded, and fails naming the step. Every step's frame goes to test-output/play/display-mode/.
// A second story takes the options' language page the same way: Korean chosen before the login,
// the channel's lists show the round clock's plates (frames in test-output/play/language/).
#include "game/client/tests/ClientRunFixture.h"
#include "game/client/tests/FramePixels.h"
#include "game/client/tests/FrameText.h"
#include "game/client/tests/StoryServers.h"
#include "tools/kvserver/Accounts.h"
#include "tools/kvserver/LocalServer.h"
#include "tools/kvserver/ReceivedTraffic.h"

#include <kv/testing/SdlEventInjector.h>
#include <kv/testing/WaitFactor.h>
#include <kv/win32/Input.h>
#include <kv/win32/Message.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace display_mode_story {
// A named namespace: the test programs compile their files together, and the other play cases
// keep helpers of the same names in theirs.

// The lobby's layout, which every frame of the road must keep.
constexpr int kScreenWidth = 1024, kScreenHeight = 768;
// The start-up picture (512 x 512 at (256, 128)) in the generated installation's colour.
constexpr std::uint32_t kStartUpColour = 0xFF305878u;
// The menu bar's rows: login, help, options and quit (the last two below a 600-high window).
constexpr int kMenuX = 100, kMenuLoginY = 470, kMenuHelpY = 589, kMenuOptionsY = 627, kMenuQuitY = 664;
// The options screen (450 x 605 at (287, 81)), its close button at its title bar's right end, and
// its resolution box (40, 120, 200, 220): a field 26 high, the list of modes below it.
constexpr int kOptionsX = 287, kOptionsY = 81;
constexpr int kOptionsCloseX = kOptionsX + 450 - 26, kOptionsCloseY = kOptionsY + 14;
constexpr int kFieldLeft = kOptionsX + 40, kFieldTop = kOptionsY + 120, kFieldRight = kOptionsX + 200;
constexpr int kFieldBottom = kFieldTop + 26, kListBottom = kOptionsY + 220;
constexpr const char* kChosenMode = "800 x 600";
// The server list at (247, 59): server button 0 (25, 150, 366, 196), channel 2's picture
// (319, 152, 512, 431), connect (69, 561, 196, 589).
constexpr int kServerListX = 247, kServerListY = 59;
// The user list's close button, and the boxes at (397, 292): the logout question's OK, the quit
// box's question and Cancel (220, 158, 347, 186).
constexpr int kUserListCloseX = 984, kUserListCloseY = 73;
constexpr int kBoxX = 397, kBoxY = 292;
constexpr int kWarningOkX = 542, kWarningOkY = 483;
constexpr const char* kQuitQuestion = "Quit Korvane?";
// The login box in the middle of the screen.
constexpr int kLoginX0 = 312, kLoginY0 = 284, kLoginX1 = 712, kLoginY1 = 484;

constexpr int kSettleFrames = 12;  // the screens' fades at the loop's frame rate, and some
constexpr std::chrono::seconds kStepLimit{60};
constexpr std::chrono::seconds kDriverLimit{240};

// What the servers hold of the player, copied on their thread.
struct CAccount {
    int nLobbyChannel = -1;  // -1 while not logged in to the lobby
    int nAuthLogins = 0;     // authentication logins received
};

class CServers : public client_test::CStoryServerThread {
public:
    bool Start() {
        m_strPassword = kvserver::RandomPassword();
        return StartServers([this](kvserver::CLocalServer& server) {
            kvserver::Account account = kvserver::MakeAccount("demo1", m_strPassword, "Demo1", 1);
            account.strInventory = kvserver::DemoInventory();
            return server.Core().AddAccount(account);
        });
    }
    [[nodiscard]] const std::string& Password() const { return m_strPassword; }

    CAccount Account() {
        CAccount out;
        Run([&](kvserver::CLocalServer& server, const kvserver::ReceivedTraffic& traffic) {
            kvserver::CServerCore& core = server.Core();
            for (const kvserver::LobbyUser& u : core.Users()) {
                const kvserver::Account* pAccount = core.AccountOf(u);
                if (u.nConnection < 0 || pAccount == nullptr || pAccount->strName != "demo1") continue;
                out.nLobbyChannel = u.nChannel;
            }
            for (const kvserver::ReceivedLine& line : traffic.lines)
                if (line.kind == kvserver::ConnectionKind::kAuth && line.text.rfind("4352 ", 0) == 0)
                    ++out.nAuthLogins;
        });
        return out;
    }

private:
    std::string m_strPassword;
};

// The frame as the player sees it now, at whatever size the window has.
struct CFrame {
    std::vector<std::uint32_t> px;
    UINT nWidth = 0, nHeight = 0;

    [[nodiscard]] bool Whole() const { return !px.empty() && px.size() == std::size_t{nWidth} * nHeight; }
    [[nodiscard]] bool LobbySized() const { return Whole() && nWidth == kScreenWidth && nHeight == kScreenHeight; }
    [[nodiscard]] std::uint32_t At(int x, int y) const {
        return px[static_cast<std::size_t>(y) * nWidth + static_cast<std::size_t>(x)] & 0xFFFFFFu;
    }
};

bool Near(std::uint32_t a, std::uint32_t b, int nTolerance = 24) {
    for (int nShift = 0; nShift < 24; nShift += 8) {
        const int d = static_cast<int>((a >> nShift) & 0xFFu) - static_cast<int>((b >> nShift) & 0xFFu);
        if (d > nTolerance || d < -nTolerance) return false;
    }
    return true;
}

// The share (0..1) of [x0, x1) x [y0, y1) where two lobby-sized frames differ.
double Changed(const CFrame& a, const CFrame& b, int x0, int y0, int x1, int y1) {
    if (!a.LobbySized() || !b.LobbySized()) return 0.0;
    const int nChanged = client_test::CountChangedPixels({a.px, a.nWidth, a.nHeight}, {b.px, b.nWidth, b.nHeight},
                                                         RECT{x0, y0, x1, y1}, 8);
    return static_cast<double>(nChanged) / ((x1 - x0) * (y1 - y0));
}

bool StartUpShown(const CFrame& f) {
    return Near(f.At(262, 134), kStartUpColour) && Near(f.At(762, 634), kStartUpColour) &&
           Near(f.At(330, 384), kStartUpColour);
}

// One step: the state it waits for (on every new frame the main loop draws; the frame now and
// the frame when the step before acted), then, once the screens have settled, the frame written
// and what the player does (SDL input only).
struct CStep {
    const char* szName = "";
    std::function<bool(const CFrame& now, const CFrame& before)> reached;
    std::function<void()> act;
};

struct CState {
    std::vector<CStep> steps;
    std::size_t nStep = 0;
    bool bReached = false;
    int nFrames = 0;
    float fLastTime = -1.0f;
    std::chrono::steady_clock::time_point stepDeadline;
    bool bStarted = false;
    bool bDone = false;
    std::string strFailedStep;
    CFrame before;
    std::deque<int> typing;  // characters still to type, one a frame
    std::vector<std::pair<std::string, CFrame>> shots;
    int nItemY = -1;  // where the chosen mode's (or language's) line of the dropped list was seen
    int nTabX = -1;   // where the language tab's caption was seen
};
CState s_state;
const client_test::CFrameTextReader* s_pText = nullptr;
std::unique_ptr<platform::testing::SdlEventInjector> s_pInput;

bool Shows(const CFrame& f, const char* szText, int x0, int y0, int x1, int y1) {
    const RECT area = {x0, y0, x1, y1};
    return f.LobbySized() && s_pText != nullptr && s_pText->Shows(f.px, f.nWidth, f.nHeight, szText, &area);
}

CFrame ReadFrame() {
    CFrame f;
    f.px = client_test::ReadClientBackBuffer(&f.nWidth, &f.nHeight);
    return f;
}

void ClickAt(int x, int y) {
    s_pInput->MouseMove(x, y, 0, 0);
    s_pInput->MouseButton(0, true);
    s_pInput->MouseButton(0, false);
}

void Press(int vk) {
    s_pInput->KeyDown(vk);
    s_pInput->KeyUp(vk);
}

void Type(const std::string& text) {
    for (const char c : text) s_state.typing.push_back(static_cast<unsigned char>(c));
}

void TypeNext() {
    const int c = s_state.typing.front();
    s_state.typing.pop_front();
    if (c == '\t') return Press(VK_TAB);
    if (c == '\r') return Press(VK_RETURN);
    const int vk = c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
    s_pInput->KeyDown(vk);
    const char sz[2] = {static_cast<char>(c), '\0'};
    s_pInput->Text(sz);
    s_pInput->KeyUp(vk);
}

void End() {
    s_state.bDone = true;
    s_pInput->Close();  // the player closes the window
    s_pInput.reset();
}

// Runs inside PeekMessageA of every pass of the main loop, on its thread. g_pGameApp and
// g_hMainWnd are the harness's camera and input line (the frame's time, the back buffer, the
// window the events go to); nothing of the client is called or read beyond them.
void Poller() {
    CState& s = s_state;
    if (g_pGameApp == nullptr || g_hMainWnd == nullptr || s.bDone) return;
    if (g_pGameApp->m_fTime == s.fLastTime) return;
    s.fLastTime = g_pGameApp->m_fTime;
    if (!s_pInput) s_pInput = std::make_unique<platform::testing::SdlEventInjector>(g_hMainWnd);
    if (!s.typing.empty()) return TypeNext();
    const auto now = std::chrono::steady_clock::now();
    if (!s.bStarted) {
        s.bStarted = true;
        s.stepDeadline = now + platform::testing::Scaled(kStepLimit);
    }
    const CStep& step = s.steps[s.nStep];
    ++s.nFrames;
    if (!s.bReached) {
        const CFrame frame = ReadFrame();
        if (frame.Whole() && step.reached(frame, s.before)) {
            s.bReached = true;
            s.nFrames = 0;
        } else if (now > s.stepDeadline) {
            s.strFailedStep = step.szName;
            s.shots.emplace_back(std::string("failed-") + step.szName, frame);
            End();
        }
        return;
    }
    if (s.nFrames < kSettleFrames) return;
    s.before = ReadFrame();
    char szName[64];
    std::snprintf(szName, sizeof szName, "%02d-%s", static_cast<int>(s.nStep + 1), step.szName);
    s.shots.emplace_back(szName, s.before);
    if (step.act) step.act();
    s.bReached = false;
    s.nFrames = 0;
    s.stepDeadline = now + platform::testing::Scaled(kStepLimit);
    if (++s.nStep == s.steps.size()) End();
}

bool OptionsShown(const CFrame& f) {
    return Shows(f, "Options", kOptionsX + 4, kOptionsY + 4, kOptionsX + 200, kOptionsY + 26) &&
           Shows(f, "Resolution", kOptionsX + 30, kOptionsY + 96, kOptionsX + 200, kOptionsY + 116);
}

class ClientDisplayModeStoryTest : public client_test::ClientInstallTest {
protected:
    void SetUp() override {
        ClientInstallTest::SetUp();
        if (HasFatalFailure()) return;
        s_state = CState{};
        ASSERT_TRUE(m_servers.Start());
    }
    void TearDown() override {
        s_state = CState{};
        ClientInstallTest::TearDown();
    }
    const CAccount& Server() {
        if (m_nServerReads++ % 4 == 0) m_server = m_servers.Account();
        return m_server;
    }

    CServers m_servers;
    CAccount m_server;
    int m_nServerReads = 0;
};

TEST_F(ClientDisplayModeStoryTest, PlayASmallerModeChosenInTheOptionsLeavesTheLobbyWholeAfterALogout) {
    const client_test::CFrameTextReader reader(m_tree.NativePath("Data"));
    ASSERT_GT(reader.Fonts(), 0);
    s_pText = &reader;
    const std::string strPassword = m_servers.Password();
    std::vector<CStep>& s = s_state.steps;
    s.push_back({"start-up-picture", [](const CFrame& f, const CFrame&) { return StartUpShown(f); },
                 [] { Press(VK_ESCAPE); }});
    s.push_back({"menu", [](const CFrame& f, const CFrame&) { return f.LobbySized() && !StartUpShown(f); },
                 [] { ClickAt(kMenuX, kMenuOptionsY); }});
    // The options on their display page: the resolution box shows the mode of the installation.
    s.push_back({"options",
                 [](const CFrame& f, const CFrame&) {
                     return OptionsShown(f) && Shows(f, "1024 x 768", kFieldLeft, kFieldTop, kFieldRight, kFieldBottom);
                 },
                 [] { ClickAt(kFieldRight - 10, kFieldTop + 13); }});
    // The box's list drops below it; the player finds the smaller mode's line and clicks it.
    s.push_back({"modes",
                 [](const CFrame& f, const CFrame&) {
                     for (int y = kFieldBottom; y + 16 <= kListBottom; y += 2)
                         if (Shows(f, kChosenMode, kFieldLeft, y, kFieldRight, y + 16)) {
                             s_state.nItemY = y + 8;
                             return true;
                         }
                     return false;
                 },
                 [] { ClickAt(kFieldLeft + 40, s_state.nItemY); }});
    s.push_back({"mode-chosen",
                 [](const CFrame& f, const CFrame&) {
                     return Shows(f, kChosenMode, kFieldLeft, kFieldTop, kFieldRight, kFieldBottom);
                 },
                 [] { ClickAt(kOptionsCloseX, kOptionsCloseY); }});
    s.push_back({"options-closed", [](const CFrame& f, const CFrame&) { return f.LobbySized() && !OptionsShown(f); },
                 [] { ClickAt(kMenuX, kMenuLoginY); }});
    s.push_back({"login",
                 [](const CFrame& f, const CFrame& b) { return Changed(f, b, kLoginX0, kLoginY0, kLoginX1, kLoginY1) > 0.3; },
                 [strPassword] { Type("demo1\t" + strPassword + "\r"); }});
    s.push_back({"server-list",
                 [this](const CFrame& f, const CFrame& b) {
                     return Server().nAuthLogins == 1 &&
                            Shows(f, "Local", kServerListX + 25, kServerListY + 150, kServerListX + 366,
                                  kServerListY + 196) &&
                            Changed(f, b, kServerListX + 25, kServerListY + 150, kServerListX + 366,
                                    kServerListY + 196) > 0.3;
                 },
                 [] { ClickAt(kServerListX + 195, kServerListY + 173); }});
    s.push_back({"channels",
                 [](const CFrame& f, const CFrame& b) {
                     return Changed(f, b, kServerListX + 28, kServerListY + 152, kServerListX + 315,
                                    kServerListY + 431) > 0.3;
                 },
                 [] { ClickAt(kServerListX + 415, kServerListY + 291); }});
    s.push_back({"channel-chosen",
                 [](const CFrame& f, const CFrame& b) {
                     return Changed(f, b, kServerListX + 69, kServerListY + 561, kServerListX + 196,
                                    kServerListY + 589) > 0.3;
                 },
                 [] { ClickAt(kServerListX + 132, kServerListY + 575); }});
    // In the channel: the room and user lists, and the lobby server has the player there. The
    // user list's close button asks the logout question.
    s.push_back({"lists",
                 [this](const CFrame& f, const CFrame& b) {
                     return Server().nLobbyChannel == 2 && Changed(f, b, 209, 59, 1015, 700) > 0.3;
                 },
                 [] { ClickAt(kUserListCloseX, kUserListCloseY); }});
    s.push_back({"logout-question",
                 [](const CFrame& f, const CFrame&) { return Shows(f, "WARNING", 398, 292, 820, 320); },
                 [] { ClickAt(kWarningOkX, kWarningOkY); }});
    // Logged out: the lists are gone, and the lobby keeps its whole 1024 x 768 (a frame of another
    // size never passes here). The options row at the menu bar's foot opens the options.
    s.push_back({"logged-out",
                 [this](const CFrame& f, const CFrame& b) {
                     m_server = m_servers.Account();
                     return m_server.nLobbyChannel < 0 && f.LobbySized() && !Shows(f, "WARNING", 398, 292, 820, 320) &&
                            Changed(f, b, 209, 59, 1015, 700) > 0.3;
                 },
                 [] { ClickAt(kMenuX, kMenuOptionsY); }});
    // The options still hold the chosen mode: it is the rounds', not the lobby's.
    s.push_back({"options-again",
                 [](const CFrame& f, const CFrame&) {
                     return OptionsShown(f) && Shows(f, kChosenMode, kFieldLeft, kFieldTop, kFieldRight, kFieldBottom);
                 },
                 [] { ClickAt(kOptionsCloseX, kOptionsCloseY); }});
    s.push_back({"options-closed-again",
                 [](const CFrame& f, const CFrame&) { return f.LobbySized() && !OptionsShown(f); },
                 [] { ClickAt(kMenuX, kMenuQuitY); }});
    s.push_back({"quit-box",
                 [](const CFrame& f, const CFrame&) {
                     return Shows(f, kQuitQuestion, kBoxX + 10, kBoxY + 40, kBoxX + 420, kBoxY + 145) &&
                            Shows(f, "Cancel", kBoxX + 220, kBoxY + 158, kBoxX + 347, kBoxY + 186);
                 },
                 [] { ClickAt(kBoxX + 283, kBoxY + 172); }});
    s.push_back({"quit-cancelled",
                 [](const CFrame& f, const CFrame&) {
                     return f.LobbySized() && !Shows(f, kQuitQuestion, kBoxX + 10, kBoxY + 40, kBoxX + 420, kBoxY + 145);
                 },
                 [] { ClickAt(kMenuX, kMenuLoginY); }});
    s.push_back({"login-again",
                 [](const CFrame& f, const CFrame& b) { return Changed(f, b, kLoginX0, kLoginY0, kLoginX1, kLoginY1) > 0.3; },
                 [] { ClickAt(kMenuX, kMenuHelpY); }});
    // The help row above the options opens its picture (512 x 512 at (256, 128)).
    s.push_back({"help",
                 [](const CFrame& f, const CFrame& b) { return Changed(f, b, 256, 128, 768, 640) > 0.3; },
                 nullptr});

    int nResult = -1;
    ClearFrames("play/display-mode");
    const std::string strLog = RunClient(&Poller, &nResult, kDriverLimit, "0");
    for (const auto& [strName, frame] : s_state.shots)
        if (frame.Whole())
            WriteFrame((strName + ".png").c_str(), frame.nWidth, frame.nHeight, frame.px, "play/display-mode");
    EXPECT_EQ(nResult, 0);
    std::string strLastSize;
    if (!s_state.shots.empty())
        strLastSize = std::to_string(s_state.shots.back().second.nWidth) + " x " +
                      std::to_string(s_state.shots.back().second.nHeight);
    EXPECT_TRUE(s_state.strFailedStep.empty())
        << "the story stopped at the step \"" << s_state.strFailedStep << "\" on a frame of " << strLastSize << "\n"
        << strLog;
    EXPECT_EQ(s_state.nStep, s_state.steps.size());
    s_pText = nullptr;
}

// The options' language tab in the strip of tabs, its box (40, 120, 180, 220) on that page.
constexpr int kTabStripTop = kOptionsY + 40, kTabStripBottom = kOptionsY + 70;
constexpr int kLanguageRight = kOptionsX + 180;

// The share of [x0, x1) x [y0, y1) in the dark blue of the round clock's plates (the sky behind
// them is light).
double ClockBlueShare(const CFrame& f, int x0, int y0, int x1, int y1) {
    if (!f.LobbySized()) return 0.0;
    int nBlue = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const std::uint32_t c = f.At(x, y);
            const int r = static_cast<int>((c >> 16) & 0xFFu), g = static_cast<int>((c >> 8) & 0xFFu),
                      b = static_cast<int>(c & 0xFFu);
            nBlue += b > r + 40 && g < 0x70 ? 1 : 0;
        }
    return static_cast<double>(nBlue) / ((x1 - x0) * (y1 - y0));
}

// A player who picks Korean in the options before logging in finds the room list of the channel
// with the round clock's plates over it, as an English player does: the clock's caption plate
// (196, 5) 361 x 66 and its digits' plate (557, 5) 185 x 66 once the server has told the time left.
TEST_F(ClientDisplayModeStoryTest, PlayKoreanChosenInTheOptionsBeforeTheLoginShowsTheRoomListsClock) {
    const client_test::CFrameTextReader reader(m_tree.NativePath("Data"));
    ASSERT_GT(reader.Fonts(), 0);
    s_pText = &reader;
    const std::string strPassword = m_servers.Password();
    std::vector<CStep>& s = s_state.steps;
    s.push_back({"start-up-picture", [](const CFrame& f, const CFrame&) { return StartUpShown(f); },
                 [] { Press(VK_ESCAPE); }});
    s.push_back({"menu", [](const CFrame& f, const CFrame&) { return f.LobbySized() && !StartUpShown(f); },
                 [] { ClickAt(kMenuX, kMenuOptionsY); }});
    // The options on their display page; the player finds the language tab by its caption.
    s.push_back({"options",
                 [](const CFrame& f, const CFrame&) {
                     if (!OptionsShown(f) || s_pText == nullptr) return false;
                     const RECT strip = {kOptionsX, kTabStripTop, kOptionsX + 450, kTabStripBottom};
                     const client_test::CFrameTextMatch m = s_pText->Find(f.px, f.nWidth, f.nHeight, "Language", &strip);
                     s_state.nTabX = m.bFound ? m.x + m.nWidth / 2 : -1;
                     return m.bFound;
                 },
                 [] { ClickAt(s_state.nTabX, (kTabStripTop + kTabStripBottom) / 2); }});
    s.push_back({"language-page",
                 [](const CFrame& f, const CFrame&) {
                     return Shows(f, "English", kFieldLeft, kFieldTop, kLanguageRight, kFieldBottom);
                 },
                 [] { ClickAt(kLanguageRight - 10, kFieldTop + 13); }});
    s.push_back({"languages",
                 [](const CFrame& f, const CFrame&) {
                     for (int y = kFieldBottom; y + 16 <= kListBottom; y += 2)
                         if (Shows(f, "Korean", kFieldLeft, y, kLanguageRight, y + 16)) {
                             s_state.nItemY = y + 8;
                             return true;
                         }
                     return false;
                 },
                 [] { ClickAt(kFieldLeft + 40, s_state.nItemY); }});
    s.push_back({"language-chosen",
                 [](const CFrame& f, const CFrame&) {
                     return Shows(f, "Korean", kFieldLeft, kFieldTop, kLanguageRight, kFieldBottom);
                 },
                 [] { ClickAt(kOptionsCloseX, kOptionsCloseY); }});
    // Closed, the options take the language: the lobby behind them is the Korean one.
    s.push_back({"options-closed",
                 [](const CFrame& f, const CFrame& b) {
                     return Changed(f, b, kOptionsX, kOptionsY, kOptionsX + 450, kOptionsY + 605) > 0.3;
                 },
                 [] { ClickAt(kMenuX, kMenuLoginY); }});
    s.push_back({"login",
                 [](const CFrame& f, const CFrame& b) { return Changed(f, b, kLoginX0, kLoginY0, kLoginX1, kLoginY1) > 0.3; },
                 [strPassword] { Type("demo1\t" + strPassword + "\r"); }});
    s.push_back({"server-list",
                 [this](const CFrame& f, const CFrame& b) {
                     return Server().nAuthLogins == 1 && Changed(f, b, kServerListX + 25, kServerListY + 150,
                                                                 kServerListX + 366, kServerListY + 196) > 0.3;
                 },
                 [] { ClickAt(kServerListX + 195, kServerListY + 173); }});
    s.push_back({"channels",
                 [](const CFrame& f, const CFrame& b) {
                     return Changed(f, b, kServerListX + 28, kServerListY + 152, kServerListX + 315,
                                    kServerListY + 431) > 0.3;
                 },
                 [] { ClickAt(kServerListX + 415, kServerListY + 291); }});
    s.push_back({"channel-chosen",
                 [](const CFrame& f, const CFrame& b) {
                     return Changed(f, b, kServerListX + 69, kServerListY + 561, kServerListX + 196,
                                    kServerListY + 589) > 0.3;
                 },
                 [] { ClickAt(kServerListX + 132, kServerListY + 575); }});
    s.push_back({"lists",
                 [this](const CFrame& f, const CFrame& b) {
                     return Server().nLobbyChannel == 2 && Changed(f, b, 209, 59, 1015, 700) > 0.3;
                 },
                 nullptr});
    // The server's ping answer tells the time left: both plates stand over the lists.
    s.push_back({"clock",
                 [](const CFrame& f, const CFrame&) {
                     return ClockBlueShare(f, 196, 5, 557, 71) > 0.4 && ClockBlueShare(f, 557, 5, 742, 71) > 0.4;
                 },
                 nullptr});

    int nResult = -1;
    ClearFrames("play/language");
    const std::string strLog = RunClient(&Poller, &nResult, kDriverLimit, "0");
    for (const auto& [strName, frame] : s_state.shots)
        if (frame.Whole()) WriteFrame((strName + ".png").c_str(), frame.nWidth, frame.nHeight, frame.px, "play/language");
    EXPECT_EQ(nResult, 0);
    EXPECT_TRUE(s_state.strFailedStep.empty())
        << "the story stopped at the step \"" << s_state.strFailedStep << "\"\n"
        << strLog;
    EXPECT_EQ(s_state.nStep, s_state.steps.size());
    s_pText = nullptr;
}

}  // namespace display_mode_story
