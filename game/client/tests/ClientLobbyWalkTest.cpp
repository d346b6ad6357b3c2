// The lobby as a new user walks it: WinMain in-process in login mode 0 on a generated installation,
// the local test servers of the same process (with the demo's standing room) on a thread of their
// own, and every step taken with injected mouse clicks and keys. The walk goes from the menu bar
// through the login, the server list and its channel page to the room and user lists, into the
// standing room (ready, a chat line), out again, into a room of the player's own that starts a
// round on the demo map, out of the round through the game exit box, and through the warning box
// back to the login. Another walk goes from the room list through the training screen onto the
// demo map, offline, up to the own soldier standing on the spawn point chosen. After each step the
// frame is written to test-output/lobby/walk-<n>-<step>.png; each step waits on the screens' states
// and on what the server recorded, within a bound of frames.
#include "engine/script/Script.h"
#include "engine/services/GameGlobals.h"
#include "game/client/tests/ClientRunFixture.h"
#include "game/leveldata/ControlPoint.h"
#include "game/leveldata/FrameFlags.h"
#include "game/leveldata/LevelData.h"
#include "game/leveldata/LevelFlags.h"
#include "game/leveldata/PlayerSpawn.h"
#include "game/loading/LoadingThread.h"
#include "net/keys/SessionKeys.h"
#include "net/services/LobbyScreens.h"
#include "net/services/RoomServices.h"
#include "net/services/SpawnMapWnd.h"
#include "net/session/AuthConnection.h"
#include "net/session/ClientSession.h"
#include "net/session/RoomRecords.h"
#include "net/session/SessionEndpoints.h"
#include "screens/ingame/TrainingDlg.h"
#include "screens/lobby/ConfirmBox.h"
#include "screens/lobby/CreateRoomDlg.h"
#include "screens/lobby/GameExitDlg.h"
#include "screens/lobby/LoginDlg.h"
#include "screens/lobby/MessageBox.h"
#include "screens/lobby/RoomListDlg.h"
#include "screens/lobby/RoomLobbyDlg.h"
#include "screens/lobby/RoomSettingPanel.h"
#include "screens/lobby/ServerListDlg.h"
#include "screens/lobby/UserListDlg.h"
#include "screens/lobby/WarningDlg.h"
#include "soldier/chars/Char.h"
#include "soldier/chars/SoldierList.h"
#include "tools/kvcontent/ContentRows.h"
#include "tools/kvserver/Accounts.h"
#include "tools/kvserver/DemoRoom.h"
#include "tools/kvserver/LocalServer.h"
#include "tools/kvserver/tests/WireClient.h"

#include <kv/testing/SdlEventInjector.h>
#include <kv/win32/Input.h>
#include <kv/win32/Message.h>

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using kvserver::testing::CWireClient;

constexpr int kWalkSettleFrames = 12;      // the screens' 0.3 s fades at the loop's frame rate, and some
constexpr int kWalkStepFrameLimit = 3000;  // the most frames one step may wait for its state
constexpr int kWalkRepeatFrames = 15;      // how long a person waits before clicking again
constexpr int kWalkClicks = 3;             // a button inside two frame panels takes up to three
constexpr const char* kWalkRoomChat = "hello-room";

// The lobby requests the walk checks in the server's record.
constexpr int kWalkOpUserList = 0x7100;
constexpr int kWalkOpChat = 0x7400;

// The local test servers on loopback, stepped on a thread of their own while the client runs. What
// the test asks of them (the record, the rooms, a second player, a pushed line) runs on that thread
// between two steps, so nothing of the servers is touched from two threads.
class CWalkServers {
public:
    bool Start() {
        int nError = 0;
        if (!m_server.Start("127.0.0.1", {}, &nError)) return false;
        for (int i = 1; i <= 2; ++i) {
            m_passwords[i - 1] = kvserver::RandomPassword();
            if (!m_server.Core().AddAccount(kvserver::MakeAccount("demo" + std::to_string(i), m_passwords[i - 1],
                                                                  "Demo" + std::to_string(i), i)))
                return false;
        }
        if (kvserver::OpenDemoRoom(m_server.Core()) < 0) return false;
        m_server.RecordInto(&m_traffic);
        m_thread = std::thread([this] { Serve(); });
        return true;
    }
    ~CWalkServers() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_bStop = true;
        }
        if (m_thread.joinable()) m_thread.join();
        m_server.RecordInto(nullptr);
    }
    CWalkServers() = default;
    CWalkServers(const CWalkServers&) = delete;
    CWalkServers& operator=(const CWalkServers&) = delete;

    [[nodiscard]] kvserver::ServerPorts Ports() const { return m_server.Ports(); }
    [[nodiscard]] const std::string& Password(int nDemo) const { return m_passwords[nDemo - 1]; }

    // Runs job on the servers' thread between two steps and returns once it ran; false when the
    // thread did not take it within ten seconds.
    bool Run(const std::function<void(kvserver::CLocalServer&, const kvserver::ReceivedTraffic&)>& job) {
        std::unique_lock<std::mutex> lock(m_mutex);
        const uint64_t nTicket = ++m_nQueued;
        m_jobs.push_back(job);
        return m_cv.wait_for(lock, std::chrono::seconds(10), [&] { return m_nDone >= nTicket; });
    }

    // The lines of this opcode the servers received; those containing szText when it is given.
    int CountLines(int nOpcode, const char* szText = nullptr) {
        int nCount = 0;
        const std::string strOpcode = std::to_string(nOpcode) + " ";
        (void)Run([&](kvserver::CLocalServer&, const kvserver::ReceivedTraffic& traffic) {
            for (const kvserver::ReceivedLine& line : traffic.lines)
                if (line.text.rfind(strOpcode, 0) == 0 &&
                    (szText == nullptr || line.text.find(szText) != std::string::npos))
                    ++nCount;
        });
        return nCount;
    }

    // A second player ("demo2") logged in on the lobby and in channel nChannel over bare
    // connections of the servers' thread; false when a step was refused.
    bool EnterSecondPlayer(int nChannel) {
        bool bIn = false;
        (void)Run([&](kvserver::CLocalServer& server, const kvserver::ReceivedTraffic&) {
            CWireClient auth(server, server.Ports().nAuth);
            (void)auth.NextOf(0x1200);
            auth.Send("4352 0 demo2 " + m_passwords[1] + " NULL Demo2 0 20 NULL");
            const std::string answer = auth.NextOf(0x1100);
            m_pSecond = std::make_unique<CWireClient>(server, server.Ports().nLobby);
            m_pSecond->Send(std::string("24832 ") + kHelloToken + " 1");
            (void)m_pSecond->NextOf(0x6100);
            m_pSecond->Send(kvserver::testing::LoginLine("demo2", 2, answer));
            const bool bLoggedIn = kvserver::testing::Tokens(m_pSecond->NextOf(0x6200)).at(2) == "1";
            m_pSecond->Send("28673 " + std::to_string(nChannel));
            bIn = bLoggedIn && kvserver::testing::Tokens(m_pSecond->NextOf(0x7001)).at(2) == "1";
        });
        return bIn;
    }

    // The lobby user of the account "demo1" (a copy; nConnection -1 when it is not logged in).
    kvserver::LobbyUser FirstPlayer() {
        kvserver::LobbyUser out;
        (void)Run([&](kvserver::CLocalServer& server, const kvserver::ReceivedTraffic&) {
            for (const kvserver::LobbyUser& u : server.Core().Users()) {
                const kvserver::Account* pAccount = server.Core().AccountOf(u);
                if (u.nConnection >= 0 && pAccount != nullptr && pAccount->strName == "demo1") out = u;
            }
        });
        return out;
    }
    // A copy of room nNumber; nNumber -1 in it when there is none.
    kvserver::Room RoomCopy(int nNumber) {
        kvserver::Room out;
        (void)Run([&](kvserver::CLocalServer& server, const kvserver::ReceivedTraffic&) {
            if (const kvserver::Room* p = server.Core().FindRoom(nNumber)) out = *p;
        });
        return out;
    }
    // A line pushed to the first player's lobby connection, or that connection dropped.
    void PushToFirstPlayer(const std::string& line) {
        const int nConnection = FirstPlayer().nConnection;
        (void)Run([&](kvserver::CLocalServer& server, const kvserver::ReceivedTraffic&) {
            if (nConnection >= 0) server.PushLine(nConnection, line);
        });
    }
    void DropFirstPlayer() {
        const int nConnection = FirstPlayer().nConnection;
        (void)Run([&](kvserver::CLocalServer& server, const kvserver::ReceivedTraffic&) {
            if (nConnection >= 0) server.Drop(nConnection);
        });
    }

private:
    void Serve() {
        std::unique_lock<std::mutex> lock(m_mutex);
        while (!m_bStop) {
            lock.unlock();
            m_server.Step(2);
            lock.lock();
            while (!m_jobs.empty()) {
                const auto job = std::move(m_jobs.front());
                m_jobs.erase(m_jobs.begin());
                lock.unlock();
                job(m_server, m_traffic);
                lock.lock();
                ++m_nDone;
                m_cv.notify_all();
            }
        }
        m_pSecond.reset();
    }

    kvserver::CLocalServer m_server;
    kvserver::ReceivedTraffic m_traffic;
    std::string m_passwords[2];
    std::unique_ptr<CWireClient> m_pSecond;  // the servers' thread only
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<std::function<void(kvserver::CLocalServer&, const kvserver::ReceivedTraffic&)>> m_jobs;
    uint64_t m_nQueued = 0;
    uint64_t m_nDone = 0;
    bool m_bStop = false;
    std::thread m_thread;
};

// One step of the walk: the state it waits for (polled at every new frame on the main thread),
// then, once the screens have settled, the frame (written when szShot names it) and the input
// that leads on. A null act ends the walk with a close of the window.
struct CWalkStep {
    int nStage = 0;                 // 1 to 6: the part of the road
    const char* szName = "";        // what the step shows
    bool bShot = false;             // its frame is written as walk-<stage>-<name>.png
    std::function<bool()> reached;  // main thread
    std::function<void()> act;      // main thread; may be empty
    // How often the act may be taken again while the next step's state does not come: a click on
    // a screen's frame panel that has not had the focus yet gives it the focus and goes no further
    // (the toolkit's focus rule), so a person clicks again.
    int nRepeats = 0;
};

struct CWalkShot {
    std::string strName;
    std::vector<std::uint32_t> px;
};

// What the main thread's poller saw, read by the test once WinMain has returned.
struct CWalkState {
    std::vector<CWalkStep> steps;
    std::size_t nStep = 0;
    bool bReached = false;  // the current step's state holds; it settles
    int nFrames = 0;        // frames since the step began or since it was reached
    int nRepeatsLeft = 0;   // how often the last step's act may still be taken again
    float fLastTime = -1.0f;
    bool bDone = false;
    std::string strFailedStep;  // the step whose state never came
    std::vector<CWalkShot> shots;
    UINT nWidth = 0, nHeight = 0;
};
CWalkState s_walk;
std::unique_ptr<platform::testing::SdlEventInjector> s_pWalkInput;

bool WalkNewFrame() {
    if (g_pGameApp->m_fTime == s_walk.fLastTime) return false;
    s_walk.fLastTime = g_pGameApp->m_fTime;
    return true;
}

void WalkClickAt(int x, int y, bool bDouble = false) {
    s_pWalkInput->MouseMove(x, y, 0, 0);
    s_pWalkInput->MouseButton(0, true);
    s_pWalkInput->MouseButton(0, false);
    if (!bDouble) return;
    s_pWalkInput->MouseButton(0, true, 2);
    s_pWalkInput->MouseButton(0, false, 2);
}

// A click in the middle of the control as it was last drawn.
void WalkClickOn(CGUIWindow& control, bool bDouble = false) {
    CRectangle rc;
    (void)control.GetWindowRect(&rc);
    WalkClickAt((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2, bDouble);
}

void WalkPressKey(int vk) {
    s_pWalkInput->KeyDown(vk);
    s_pWalkInput->KeyUp(vk);
}

bool WalkShown(CGUIWindow* pWindow) {
    return pWindow != nullptr && pWindow->IsVisible() != 0;
}

// Runs inside PeekMessageA of every pass of the main loop, on its thread.
void WalkPoller() {
    CWalkState& w = s_walk;
    if (g_pGameApp == nullptr || g_hMainWnd == nullptr || w.bDone || !WalkNewFrame()) return;
    if (!s_pWalkInput) s_pWalkInput = std::make_unique<platform::testing::SdlEventInjector>(g_hMainWnd);
    // The start-up picture may come up after the first frames, over the middle of the screens: a
    // person closes it whenever it shows.
    if (g_bUICreated && g_ImagePopup.IsVisible() != 0) {
        (void)client_test::CloseStartUpPicture();
        return;
    }
    const CWalkStep& step = w.steps[w.nStep];
    ++w.nFrames;
    if (!w.bReached) {
        if (w.nStep > 0 && w.nRepeatsLeft > 0 && w.nFrames % kWalkRepeatFrames == 0 && !step.reached()) {
            --w.nRepeatsLeft;
            w.steps[w.nStep - 1].act();
        }
        if (step.reached()) {
            w.bReached = true;
            w.nFrames = 0;
        } else if (w.nFrames > kWalkStepFrameLimit) {
            // The road broke here: the last frame is kept for a person to see where.
            w.strFailedStep = step.szName;
            w.shots.push_back({std::string("walk-failed-") + step.szName, client_test::ReadClientBackBuffer(&w.nWidth, &w.nHeight)});
            w.bDone = true;
            s_pWalkInput.reset();
            (void)PostMessageA(g_hMainWnd, WM_CLOSE, 0, 0);
        }
        return;
    }
    if (w.nFrames < kWalkSettleFrames) return;
    if (step.bShot)
        w.shots.push_back({"walk-" + std::to_string(step.nStage) + "-" + step.szName,
                           client_test::ReadClientBackBuffer(&w.nWidth, &w.nHeight)});
    if (step.act) step.act();
    w.nRepeatsLeft = step.nRepeats;
    w.bReached = false;
    w.nFrames = 0;
    if (++w.nStep == w.steps.size()) {
        w.bDone = true;
        s_pWalkInput.reset();
        (void)PostMessageA(g_hMainWnd, WM_CLOSE, 0, 0);
    }
}

// The row of the room list that shows the standing room; -1 when none does.
int WalkDemoRoomRow() {
    for (int i = 0; i < kRoomListRows; ++i)
        if (g_RoomListRows[i].roomNumber >= 0 && std::strcmp(g_RoomListRows[i].title, kvserver::kDemoRoomTitle) == 0)
            return i;
    return -1;
}

bool WalkUserListed(const char* szNickname) {
    for (const CRoomPlayerSlot& row : g_UserListRows)
        if (row.profile.idNumber >= 0 && std::strcmp(row.profile.nickname, szNickname) == 0) return true;
    return false;
}

bool WalkOwnSlotReady() {
    const CClientSession* p = g_pClientSession;
    return p != nullptr && p->ownSlot.slotIndex >= 0 && p->ownSlot.slotIndex < kRoomSlots &&
           g_RoomSlots[p->ownSlot.slotIndex].ready != 0;
}

// The confirmation box while one is up, else null.
CConfirmBox* WalkConfirmBox() {
    std::vector<CGUIWindow*> shown;
    (void)GUI::GetVisibleWindows(shown);
    for (CGUIWindow* pWindow : shown)
        if (pWindow->GetID() == CConfirmBox::kBoxId) return static_cast<CConfirmBox*>(pWindow);
    return nullptr;
}

// The text a box shows now.
std::string WalkBoxText(CMessageBox* pBox) {
    char szText[512] = {};
    if (pBox != nullptr) (void)pBox->GetTextControl().GetText(szText);
    return szText;
}

// The first control point with spawns of the own side in the offline room, else the first with any.
int WalkOwnSpawnArea() {
    int nAny = -1;
    for (std::size_t i = 0; i < LevelData::ControlPoints.size(); ++i) {
        const ControlPoint* pPoint = LevelData::ControlPoints[i];
        if (pPoint == nullptr || pPoint->spawns.empty()) continue;
        if (pPoint->team == g_RoomSlots[0].team) return static_cast<int>(i);
        if (nAny < 0) nAny = static_cast<int>(i);
    }
    return nAny;
}

// The spawn map's spawn button (381, 609, 127 x 28 of its 529 x 661 layout), on the window as it
// was last scaled to the back buffer.
void WalkClickSpawnButton() {
    CRectangle rc;
    (void)g_SpawnMapWnd.GetWindowRect(&rc);
    const int w = rc.right - rc.left, h = rc.bottom - rc.top;
    WalkClickAt(rc.left + (381 + 63) * w / 529, rc.top + (609 + 14) * h / 661);
}

// The own soldier stands on a spawn point of the chosen area and the spawn button is back.
bool WalkOwnSoldierOnChosenArea() {
    CChar* pOwn = CharData::GetLocalChar();
    const int nArea = RoomServices::GetChosenSpawnArea();
    if (pOwn == nullptr || nArea < 0 || RoomServices::GetLocalRespawnState() != CSpawnMapWnd::kButtonNormal)
        return false;
    for (const PlayerSpawn* pSpawn : LevelData::ControlPoints[static_cast<std::size_t>(nArea)]->spawns) {
        if (pSpawn == nullptr) continue;
        const float dx = pOwn->m_vPos.x - pSpawn->transform.position.x;
        const float dz = pOwn->m_vPos.z - pSpawn->transform.position.z;
        if (dx * dx + dz * dz < 1.0f) return true;
    }
    return false;
}

bool WalkLobbyScreensHidden() {
    return !WalkShown(g_pRoomListDlg) && !WalkShown(g_pUserListDlg) && !WalkShown(g_pRoomLobbyDlg) &&
           !WalkShown(g_pRoomSettingPanel);
}

// Where the room lobby's leave button (285, 29, 59 x 48) and the room list's create button (113, 29)
// lie on the screens placed at (209, 59).
constexpr int kWalkLeaveX = 209 + 285 + 29, kWalkCreateX = 209 + 113 + 29, kWalkButtonBarY = 59 + 29 + 24;

class ClientLobbyWalkTest : public client_test::ClientInstallTest {
protected:
    void SetUp() override {
        ClientInstallTest::SetUp();
        if (HasFatalFailure()) return;
        s_walk = CWalkState{};
        // What earlier runs of this process left in the lobby's globals.
        g_ChannelType = -1;
        g_dwLastServerConnectTime = 0;
        ASSERT_TRUE(m_servers.Start());
        ASSERT_TRUE(m_servers.EnterSecondPlayer(kvserver::kDemoRoomChannel));
    }
    void TearDown() override {
        s_walk = CWalkState{};
        ClientInstallTest::TearDown();
    }

    // Steps 1 to 3: the menu bar, the login, the server list and its second channel, the room and
    // user lists of that channel with a page request.
    void AddStepsToTheLists() {
        std::vector<CWalkStep>& s = s_walk.steps;
        const kvserver::ServerPorts ports = m_servers.Ports();
        s.push_back({1, "menu", true,
                     [] { return g_bEngineDataLoaded.load() != 0 && client_test::CloseStartUpPicture(); },
                     [ports] {
                         // The settings are read once per process; this run's servers take their place.
                         g_SessionEndpoints.authPort = static_cast<short>(ports.nAuth);
                         g_SessionEndpoints.lobbyPort = static_cast<short>(ports.nLobby);
                         g_SessionEndpoints.peerPort = static_cast<short>(ports.nPeer);
                         WalkClickAt(100, 470);  // row 1 of the menu bar
                     }});
        s.push_back({1, "login", false, [] { return WalkShown(g_pLoginDlg) && g_pAuthConnection != nullptr; },
                     [] { s_pWalkInput->Text("demo1"); }});
        const std::string strPassword = m_servers.Password(1);
        s.push_back({1, "login", true,
                     [] {
                         char szId[CGUIEditBox::kMaxTextLength] = {};
                         (void)g_pLoginDlg->GetIdEdit().GetEditText(szId);
                         return std::strcmp(szId, "demo1") == 0;
                     },
                     [strPassword] {
                         WalkPressKey(VK_TAB);
                         s_pWalkInput->Text(strPassword.c_str());
                     }});
        s.push_back({1, "password", false, [] { return true; }, [] { WalkPressKey(VK_RETURN); }});
        s.push_back({2, "servers", true,
                     [] {
                         return WalkShown(g_pServerListDlg) && !WalkShown(g_pLoginDlg) &&
                                g_pServerListDlg->GetEntry(0).free == 0 &&
                                std::strcmp(g_pServerListDlg->GetEntry(0).name, "Local") == 0 &&
                                g_pServerListDlg->GetEntry(0).index == 21;
                     },
                     [] { WalkClickOn(g_pServerListDlg->GetServerButton(0)); }, kWalkClicks});
        s.push_back({2, "channels", true,
                     [] { return g_pServerListDlg->GetPage() == CServerListDlg::kChannelPage; },
                     [] { WalkClickOn(g_pServerListDlg->GetChannelButton(kvserver::kDemoRoomChannel - 1)); },
                     kWalkClicks});
        s.push_back({2, "channel-2", true,
                     [] {
                         return g_ChannelType == kvserver::kDemoRoomChannel &&
                                g_pServerListDlg->GetChosenChannel() == kvserver::kDemoRoomChannel - 1;
                     },
                     [] { WalkClickOn(g_pServerListDlg->GetConnectButton()); }, kWalkClicks});
        s.push_back({3, "lists", true,
                     [] {
                         return WalkShown(g_pRoomListDlg) && WalkShown(g_pUserListDlg) && !WalkShown(g_pServerListDlg) &&
                                WalkDemoRoomRow() >= 0 && WalkUserListed("Demo1") && WalkUserListed("Demo2");
                     },
                     [this] {
                         m_nUserPagesBefore = m_servers.CountLines(kWalkOpUserList);
                         // The user list's previous-page button (37, 29, 96, 77) of the screen at (757, 59).
                         WalkClickAt(757 + 66, 59 + 53);
                     }});
        s.push_back({3, "page", false, [this] { return m_servers.CountLines(kWalkOpUserList) > m_nUserPagesBefore; },
                     nullptr});
    }

    // Step 4: the double click on the standing room, the room lobby with its two players, ready.
    // and a chat line.
    void AddStepsIntoTheStandingRoom() {
        std::vector<CWalkStep>& s = s_walk.steps;
        s.back().act = [] { WalkClickOn(g_pRoomListDlg->GetRow(WalkDemoRoomRow()), true); };
        s.push_back({4, "room", true,
                     [this] {
                         if (!WalkShown(g_pRoomLobbyDlg) || !WalkShown(g_pRoomSettingPanel) || WalkShown(g_pRoomListDlg) ||
                             LobbyScreens::ShownPlayerCount() != 2)
                             return false;
                         // The own slot pulses: its phase moves from frame to frame.
                         const float fPhase = g_pRoomLobbyDlg->GetPulsePhase();
                         const bool bMoved = m_fLastPulse >= 0.0f && fPhase != m_fLastPulse;
                         m_fLastPulse = fPhase;
                         return bMoved;
                     },
                     [] { WalkClickOn(g_pRoomLobbyDlg->GetReadyButton()); }});
        s.push_back({4, "ready", true,
                     [this] {
                         const kvserver::Room room = m_servers.RoomCopy(0);
                         const kvserver::LobbyUser me = m_servers.FirstPlayer();
                         return WalkOwnSlotReady() && me.nRoom == 0 && me.nSlot >= 0 &&
                                room.slots[static_cast<std::size_t>(me.nSlot)].bReady;
                     },
                     [] {
                         WalkClickOn(g_pRoomLobbyDlg->GetChatInput());
                         s_pWalkInput->Text(kWalkRoomChat);
                     }});
        s.push_back({4, "chat-typed", false,
                     [] {
                         char szText[CGUIEditBox::kMaxTextLength] = {};
                         (void)g_pRoomLobbyDlg->GetChatInput().GetEditText(szText);
                         return std::strcmp(szText, kWalkRoomChat) == 0;
                     },
                     [] { WalkPressKey(VK_RETURN); }});
        s.push_back({4, "chat", true, [this] { return m_servers.CountLines(kWalkOpChat, kWalkRoomChat) == 1; }, nullptr});
    }

    // Step 5: leave to the room list, create a room of the player's own as its master, start the
    // round: command 4 and state 2 from the server, the demo map loaded on the loading thread and
    // the round's first frame drawn.
    void AddStepsToARoundOfItsOwn() {
        std::vector<CWalkStep>& s = s_walk.steps;
        s.back().act = [] { WalkClickAt(kWalkLeaveX, kWalkButtonBarY); };
        s.push_back({5, "left", true,
                     [this] {
                         return WalkShown(g_pRoomListDlg) && !WalkShown(g_pRoomLobbyDlg) &&
                                m_servers.FirstPlayer().nRoom < 0 && m_servers.RoomCopy(0).nNumber == 0;
                     },
                     [] { WalkClickAt(kWalkCreateX, kWalkButtonBarY); }});
        // The form offers a title of its own; the room takes it.
        s.push_back({5, "create", true, [] { return WalkShown(g_pCreateRoomDlg); },
                     [this] {
                         char szText[CGUIEditBox::kMaxTextLength] = {};
                         (void)g_pCreateRoomDlg->GetTitleInput().GetEditText(szText);
                         m_strOwnTitle = szText;
                         WalkClickOn(g_pCreateRoomDlg->GetOkButton());
                     },
                     kWalkClicks});
        s.push_back({5, "master", true,
                     [this] {
                         const CClientSession* p = g_pClientSession;
                         if (!WalkShown(g_pRoomLobbyDlg) || p == nullptr || p->room.masterSlot != p->ownSlot.slotIndex)
                             return false;
                         const kvserver::LobbyUser me = m_servers.FirstPlayer();
                         const kvserver::Room room = m_servers.RoomCopy(me.nRoom);
                         m_nOwnRoom = me.nRoom;
                         return me.nRoom > 0 && !m_strOwnTitle.empty() && room.strTitle == m_strOwnTitle &&
                                room.nMaster == me.nSlot &&
                                WalkShown(&g_pRoomLobbyDlg->GetStartButton());
                     },
                     [] { WalkClickOn(g_pRoomLobbyDlg->GetStartButton()); }});
        s.push_back({5, "round", true,
                     [this] {
                         // The map is in and the loader has ended; the frame after the settling
                         // ones is the round's.
                         return g_pClientSession != nullptr && g_bLevelLoaded.load() != 0 &&
                                g_bLoadingDone.load() != 0 && m_servers.RoomCopy(m_nOwnRoom).nState == 2;
                     },
                     nullptr});
    }

    // Step 6: the game exit box leaves the room; a pushed hello refusal shows the warning box,
    // whose OK logs out; row 1 of the menu bar opens the login again.
    void AddStepsOutAndBackToTheLogin() {
        std::vector<CWalkStep>& s = s_walk.steps;
        s.back().act = [] { WalkPressKey(VK_ESCAPE); };
        s.push_back({6, "exit-box", true, [] { return WalkShown(g_pGameExitDlg); },
                     [] { WalkClickOn(g_pGameExitDlg->GetOkButton()); }, kWalkClicks});
        s.push_back({6, "out-of-round", true,
                     [this] {
                         return WalkShown(g_pRoomListDlg) && !WalkShown(g_pGameExitDlg) &&
                                m_servers.FirstPlayer().nRoom < 0 && m_servers.RoomCopy(m_nOwnRoom).nNumber < 0;
                     },
                     [this] { m_servers.PushToFirstPlayer("1 24832 90020\n"); }});
        s.push_back({6, "warning", true,
                     [] { return WalkShown(g_pWarningDlg) && WalkBoxText(g_pWarningDlg) == GetScriptString("m5"); },
                     [] { WalkClickOn(g_pWarningDlg->GetOkButton()); }, kWalkClicks});
        s.push_back({6, "logged-out", true,
                     [this] {
                         return g_pClientSession == nullptr && g_pAuthConnection == nullptr && !WalkShown(g_pWarningDlg) &&
                                WalkLobbyScreensHidden() && m_servers.FirstPlayer().nConnection < 0;
                     },
                     [] { WalkClickAt(100, 470); }});
        s.push_back({6, "login-again", true, [] { return WalkShown(g_pLoginDlg) && g_pAuthConnection != nullptr; },
                     nullptr});
    }

    // Step 7: from the room list the menu bar's training row opens the training screen over the
    // hidden lists; the arrows step to the next map and back to the demo map, and OK starts it
    // offline: the screen goes, the level loads under the spawn map, and once a spawn point is
    // chosen the own soldier stands in it.
    void AddStepsIntoTraining() {
        std::vector<CWalkStep>& s = s_walk.steps;
        s.back().act = [] { WalkClickAt(100, 424 + 18); };  // row 0 of the menu bar
        s.push_back({7, "training", true,
                     [] {
                         return WalkShown(g_pTrainingDlg) && !WalkShown(g_pRoomListDlg) &&
                                !WalkShown(g_pUserListDlg) && g_pTrainingDlg->GetMapIndex() == 0 &&
                                g_pTrainingDlg->GetMapCount() > 1;
                     },
                     [] { WalkClickOn(g_pTrainingDlg->GetNextButton()); }, kWalkClicks});
        s.push_back({7, "next-map", true, [] { return g_pTrainingDlg->GetMapIndex() == 1; },
                     [] { WalkClickOn(g_pTrainingDlg->GetPreviousButton()); }, kWalkClicks});
        s.push_back({7, "demo-map", true,
                     [] {
                         const int nMap = g_pTrainingDlg->GetMapIndex();
                         return nMap == 0 &&
                                std::strcmp(g_pTrainingDlg->GetMapName(nMap), kvcontent::kDemoMapName) == 0;
                     },
                     [] { WalkClickOn(g_pTrainingDlg->GetOkButton()); }, kWalkClicks});
        s.push_back({7, "offline", true,
                     [] {
                         return g_pClientSession != nullptr && g_pClientSession->offlineMode != 0 &&
                                g_bLevelLoaded.load() != 0 && g_bLoadingDone.load() != 0 &&
                                !WalkShown(g_pTrainingDlg) && WalkShown(&g_SpawnMapWnd);
                     },
                     // The spawn map's choice of the own side's point, through its seam, then its
                     // spawn button; the offline room's next respawn tick puts the soldier there.
                     [] {
                         RoomServices::SetChosenSpawnArea(WalkOwnSpawnArea());
                         WalkClickSpawnButton();
                     },
                     kWalkClicks});
        s.push_back({7, "spawn-asked", false,
                     [] { return RoomServices::GetLocalRespawnState() == CSpawnMapWnd::kButtonOff; },
                     nullptr});
        // The offline room's respawn tick (at most eleven seconds on) puts the soldier on a spawn
        // point of the chosen area and makes the button usable again.
        s.push_back({7, "soldier", true, [] { return WalkOwnSoldierOnChosenArea(); }, nullptr});
    }

    void WalkToARefusedLogin(int nResult, const char* szTextId, const char* szShot);

    // Runs the walk and writes its frames; on a failure the client's log goes beside them.
    void Walk() {
        int nResult = -1;
        g_bQuit = 0;  // an earlier run of this test ended with it set
        const std::string strLog = RunClient(&WalkPoller, &nResult, std::chrono::seconds(240), "0");
        for (const CWalkShot& shot : s_walk.shots)
            if (!shot.px.empty()) WriteFrame((shot.strName + ".png").c_str(), s_walk.nWidth, s_walk.nHeight, shot.px, "lobby");
        EXPECT_EQ(nResult, 0);
        if (!s_walk.strFailedStep.empty() || s_walk.nStep != s_walk.steps.size()) {
            const std::string strFile =
                (std::filesystem::current_path() / "test-output" / "lobby" / "walk-failed.log").string();
            (void)platform::testing::WriteBytes(platform::fs::NativeToWindows(strFile), strLog);
            ADD_FAILURE() << "the walk stopped at step " << s_walk.nStep << " (" << s_walk.strFailedStep
                          << "); the client's log is in " << strFile;
        }
        m_strLog = strLog;
    }

    CWalkServers m_servers;
    int m_nUserPagesBefore = 0;
    int m_nOwnRoom = -1;
    std::string m_strOwnTitle;
    float m_fLastPulse = -1.0f;
    std::string m_strLog;
};

TEST_F(ClientLobbyWalkTest, FromTheMenuBarIntoTheStandingRoomAndARoundOfItsOwn) {
    AddStepsToTheLists();
    AddStepsIntoTheStandingRoom();
    AddStepsToARoundOfItsOwn();
    AddStepsOutAndBackToTheLogin();
    Walk();
    ASSERT_EQ(s_walk.nStep, s_walk.steps.size());
    // The start went out as the master's room command 1, and the server answered with command 4.
    EXPECT_EQ(m_servers.CountLines(0x7530, (std::to_string(m_nOwnRoom) + " 1 1 ").c_str()), 1);
    // The standing room is still there for the next player.
    EXPECT_EQ(m_servers.RoomCopy(0).nNumber, 0);
}

// A new user's first training game: logged in, from the room list through the training screen
// onto the demo map, offline.
TEST_F(ClientLobbyWalkTest, FromTheRoomListThroughTheTrainingScreenOntoTheDemoMapOffline) {
    AddStepsToTheLists();
    AddStepsIntoTraining();
    Walk();
    ASSERT_EQ(s_walk.nStep, s_walk.steps.size());
    // The offline room asked the servers for nothing: no room was made there.
    EXPECT_EQ(m_servers.CountLines(kvserver::kOpCreateRoom), 0);
}

// The server drops the lobby connection while the player sits in the standing room: the lobby
// screens go, the message box gives the close reason, and the frames go on.
TEST_F(ClientLobbyWalkTest, ADroppedLobbyConnectionHidesTheLobbyAndSaysWhy) {
    AddStepsToTheLists();
    AddStepsIntoTheStandingRoom();
    s_walk.steps.resize(s_walk.steps.size() - 3);  // in the room, before ready
    s_walk.steps.back().act = [this] { m_servers.DropFirstPlayer(); };
    s_walk.steps.push_back({4, "dropped", true,
                            [] {
                                return WalkLobbyScreensHidden() && WalkShown(g_pMessageBox) &&
                                       WalkBoxText(g_pMessageBox).rfind(GetScriptString("m126"), 0) == 0;
                            },
                            nullptr});
    // Frames are still drawn well after the drop.
    s_walk.steps.push_back({4, "after-drop", false, [] { return true; }, nullptr});
    Walk();
    ASSERT_EQ(s_walk.nStep, s_walk.steps.size());
    EXPECT_EQ(m_servers.RoomCopy(0).slots[1].nUser, -1) << "the dropped player left the standing room";
}

// A refused lobby login (a second login on the connection, or an authentication that expired)
// shows the server's refusal in the warning box; its OK brings the server list back for another
// try, and no screen is lost.
void ClientLobbyWalkTest::WalkToARefusedLogin(int nResult, const char* szTextId, const char* szShot) {
    AddStepsToTheLists();
    s_walk.steps.resize(7);  // up to the connect button
    const std::string strAnswer = "1 25088 " + std::to_string(nResult) + " 0\n";
    ASSERT_TRUE(m_servers.Run([&](kvserver::CLocalServer& server, const kvserver::ReceivedTraffic&) {
        server.Core().ReplaceAnswer(0x6200, strAnswer);
    }));
    s_walk.steps.push_back({2, szShot, true,
                            [szTextId] {
                                CConfirmBox* pBox = WalkConfirmBox();
                                char szText[512] = {};
                                if (pBox != nullptr) (void)pBox->GetTextControl().GetText(szText);
                                // The client's own text table, which only its run has loaded.
                                return pBox != nullptr && GetScriptString(szTextId) + "(0)" == szText;
                            },
                            [] { WalkClickOn(WalkConfirmBox()->GetOkButton()); }, kWalkClicks});
    s_walk.steps.push_back({2, "refused", false,
                            [] { return WalkConfirmBox() == nullptr && WalkShown(g_pServerListDlg) && g_bUICreated; },
                            nullptr});
    Walk();
    ASSERT_EQ(s_walk.nStep, s_walk.steps.size());
}

TEST_F(ClientLobbyWalkTest, ASecondLoginIsRefusedInTheWarningBox) {
    WalkToARefusedLogin(91020, "m757", "second-login");
}

TEST_F(ClientLobbyWalkTest, AnExpiredAuthenticationIsRefusedInTheWarningBox) {
    WalkToARefusedLogin(91010, "m762", "expired-login");
}

}  // namespace
