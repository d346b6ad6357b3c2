// The lobby as a new user walks it: WinMain in-process in login mode 0 on a generated installation,
// the local test servers of the same process (with the demo's standing room) on a thread of their
// own, and every step taken with injected mouse clicks and keys. The walk goes from the menu bar
// through the login, the server list and its channel page to the room and user lists, into the
// standing room (ready, a chat line), out again, into a room of the player's own that starts a
// round on the demo map, out of the round through the game exit box, and through the warning box
// back to the login. Shorter walks go from the room list into a round of the player's own, where
// the server's board and result lines show their windows, through the menu bar's grid into the
// inventory, and through the training screen onto the demo map, offline, up to the own soldier
// standing on the spawn point chosen. After each step the frame is written to
// test-output/lobby/walk-<n>-<step>.png; each step waits on the screens' states and on what the
// server recorded, as long as it takes within the run's bound (a loaded machine's frames and
// loading take what they take; only a run that hangs ends there).
#include "engine/camera/Camera.h"
#include "engine/script/Script.h"
#include "engine/services/GameGlobals.h"
#include "game/client/tests/ClientRunFixture.h"
#include "game/client/tests/FrameText.h"
#include "game/leveldata/ControlPoint.h"
#include "game/leveldata/FrameFlags.h"
#include "game/leveldata/LadderInfo.h"
#include "game/leveldata/LevelData.h"
#include "game/leveldata/LevelFlags.h"
#include "game/leveldata/PlayerSpawn.h"
#include "game/loading/LoadingThread.h"
#include "game/tables/ItemTable.h"
#include "models/static/StandardMeshObject.h"
#include "models/terrain/Terrain.h"
#include "net/keys/SessionKeys.h"
#include "net/services/EquipGrid.h"
#include "net/services/LobbyScreens.h"
#include "net/services/RoomServices.h"
#include "net/services/SpawnMapWnd.h"
#include "net/session/AuthConnection.h"
#include "net/session/ClientSession.h"
#include "net/session/RoomRecords.h"
#include "net/session/RoomSlots.h"
#include "net/session/SessionEndpoints.h"
#include "screens/ingame/GameResultWnd.h"
#include "screens/ingame/HudWnd.h"
#include "screens/ingame/ScoreBoardWnd.h"
#include "screens/ingame/TrainingDlg.h"
#include "screens/lobby/ConfirmBox.h"
#include "screens/lobby/CreateRoomDlg.h"
#include "screens/lobby/GameExitDlg.h"
#include "screens/lobby/LoginDlg.h"
#include "screens/lobby/MessageBox.h"
#include "screens/lobby/OptionDlg.h"
#include "screens/lobby/RoomListDlg.h"
#include "screens/lobby/RoomLobbyDlg.h"
#include "screens/lobby/RoomSettingPanel.h"
#include "screens/lobby/ServerListDlg.h"
#include "screens/lobby/UserListDlg.h"
#include "screens/lobby/WarningDlg.h"
#include "screens/shop/InventoryDlg.h"
#include "screens/shop/ShopDlg.h"
#include "screens/shop/TimeLeft.h"
#include "soldier/chars/Char.h"
#include "soldier/chars/SoldierList.h"
#include "soldier/chars/models/CharModel.h"
#include "tools/kvcontent/AtlasPictures.h"
#include "tools/kvcontent/ContentRows.h"
#include "tools/kvcontent/formats/ItemTableWriter.h"
#include "tools/kvserver/Accounts.h"
#include "tools/kvserver/DemoRoom.h"
#include "tools/kvserver/FrameCodec.h"
#include "tools/kvserver/LocalServer.h"
#include "tools/kvserver/tests/PeerStateFrames.h"
#include "tools/kvserver/tests/WireClient.h"
#include "ui/panels/GameTimerPanel.h"
#include "ui/toolkit/IconTextures.h"

#include <kv/testing/LoopbackPeers.h>
#include <kv/testing/SdlEventInjector.h>
#include <kv/testing/WaitFactor.h>
#include <kv/win32/Input.h>
#include <kv/win32/Message.h>
#include <kv/winsock/WinSock.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using kvserver::testing::CWireClient;

constexpr int kWalkSettleFrames = 12;  // the screens' 0.3 s fades at the loop's frame rate, and some
// How long the whole walk may run after its first frame, below the loop driver's end limit, so a
// walk whose state never comes stops with the frame of its step kept (the client's loop is ended
// by the test, not by the driver).
constexpr std::chrono::seconds kWalkRunLimit{240};
constexpr std::chrono::seconds kWalkDriverLimit = kWalkRunLimit + std::chrono::seconds(20);
constexpr int kWalkRepeatFrames = 15;  // how long a person waits before clicking again
constexpr int kWalkClicks = 3;         // a button inside two frame panels takes up to three
constexpr const char* kWalkRoomChat = "hello-room";

// The lobby requests the walk checks in the server's record.
constexpr int kWalkOpUserList = 0x7100;
constexpr int kWalkOpChat = 0x7400;
constexpr int kWalkOpScoreBoard = 0x7550;
constexpr int kUnansweredScore = -12345;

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
            if (!m_server.Core().AddAccount(kvserver::MakeAccount(
                    "demo" + std::to_string(i), m_passwords[i - 1], "Demo" + std::to_string(i), i)))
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
        return m_cv.wait_for(lock, platform::testing::Scaled(std::chrono::seconds(10)),
                             [&] { return m_nDone >= nTicket; });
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

    // The lobby user of an account (a copy; nConnection -1 when it is not logged in).
    kvserver::LobbyUser Player(const char* szAccount) {
        kvserver::LobbyUser out;
        (void)Run([&](kvserver::CLocalServer& server, const kvserver::ReceivedTraffic&) {
            if (const kvserver::LobbyUser* p = UserOf(server, szAccount)) out = *p;
        });
        return out;
    }
    kvserver::LobbyUser FirstPlayer() { return Player("demo1"); }

    // The second player joins room nRoom and marks itself ready there; false when the join was
    // refused.
    bool SecondPlayerJoinsReady(int nRoom) {
        bool bJoined = false;
        (void)Run([&](kvserver::CLocalServer& server, const kvserver::ReceivedTraffic&) {
            m_pSecond->Send("29456 " + std::to_string(nRoom) + " NULL");
            bJoined = kvserver::testing::Tokens(m_pSecond->NextOf(0x7310)).at(2) == "1";
            const kvserver::LobbyUser* pUser = UserOf(server, "demo2");
            if (!bJoined || pUser == nullptr) return;
            m_pSecond->Send("30000 " + std::to_string(pUser->nSlot) + " " + std::to_string(nRoom) +
                            " 2 50 1 0 1 0 0 0 0 0 0 0");
        });
        return bJoined;
    }
    // The second player's respawn request at the spawn point of this id.
    void SecondPlayerRespawns(int nRoom, int nSpawnId) {
        (void)Run([&](kvserver::CLocalServer& server, const kvserver::ReceivedTraffic&) {
            if (const kvserver::LobbyUser* pUser = UserOf(server, "demo2"))
                m_pSecond->Send("30000 " + std::to_string(pUser->nSlot) + " " + std::to_string(nRoom) +
                                " 2 150 1 0 " + std::to_string(nSpawnId) + " 0 1 0 0 0 0 0");
        });
    }
    // The second player's own death (command 157, of kind 1: a fall), as its client reports one.
    void SecondPlayerDies(int nRoom) {
        (void)Run([&](kvserver::CLocalServer& server, const kvserver::ReceivedTraffic&) {
            if (const kvserver::LobbyUser* pUser = UserOf(server, "demo2"))
                m_pSecond->Send("30000 " + std::to_string(pUser->nSlot) + " " + std::to_string(nRoom) +
                                " 2 157 1 0 0 1 0 0 0 0 0 0");
        });
    }
    // The second player's peer socket joins the room host and reports its own address, as a
    // client's login and address timer do; false when the host did not answer each.
    bool SecondPlayerJoinsHost(platform::testing::CTestUdpSocket& udp) {
        bool bJoined = false;
        (void)Run([&](kvserver::CLocalServer& server, const kvserver::ReceivedTraffic&) {
            const kvserver::LobbyUser* pUser = UserOf(server, "demo2");
            if (pUser == nullptr) return;
            const auto answered = [&] {
                std::string answer;
                for (int i = 0; i < 2000; ++i) {
                    if (udp.ReceiveDatagram(answer, 0)) return true;
                    server.Step(1);
                }
                return false;
            };
            kvserver::FrameHeader join;
            join.nType = kvserver::kFrameJoin;
            join.byFlag = 1;
            join.nSenderId = pUser->nPlayerId;
            join.nValue = static_cast<uint32_t>(pUser->nIdNumber);
            const std::vector<uint8_t> joinBytes = kvserver::BuildControlFrame(join);
            if (!udp.SendDatagram(std::string(joinBytes.begin(), joinBytes.end()), server.Ports().nPeer) ||
                !answered())
                return;
            uint8_t block[16];
            kvserver::WriteAddressBlock({winsock::htonl(0x7F000001u), winsock::htons(udp.Port())}, block);
            (void)XorBytes(reinterpret_cast<char*>(block), sizeof block, kClientKey);
            kvserver::FrameHeader own;
            own.nType = kvserver::kFrameData;
            own.nSenderId = pUser->nPlayerId;
            own.nRoom = -1;
            own.nSenderIndex = -1;
            own.nCommand = 0x2100;
            const std::vector<uint8_t> ownBytes = kvserver::BuildDataFrame(own, block, sizeof block);
            bJoined = udp.SendDatagram(std::string(ownBytes.begin(), ownBytes.end()), server.Ports().nPeer) &&
                      answered();
        });
        return bJoined;
    }
    // A copy of room nNumber; nNumber -1 in it when there is none.
    kvserver::Room RoomCopy(int nNumber) {
        kvserver::Room out;
        (void)Run([&](kvserver::CLocalServer& server, const kvserver::ReceivedTraffic&) {
            if (const kvserver::Room* p = server.Core().FindRoom(nNumber)) out = *p;
        });
        return out;
    }
    // A line pushed to the first player's lobby connection.
    void PushToFirstPlayer(const std::string& line) {
        const int nConnection = FirstPlayer().nConnection;
        (void)Run([&](kvserver::CLocalServer& server, const kvserver::ReceivedTraffic&) {
            if (nConnection >= 0) server.PushLine(nConnection, line);
        });
    }

    // While paused the servers take no step (jobs still run); what falls due meanwhile, such as a
    // round's go, comes with the first step after.
    void Pause(bool bPaused) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bPaused = bPaused;
    }

private:
    static const kvserver::LobbyUser* UserOf(kvserver::CLocalServer& server, const std::string& strAccount) {
        for (const kvserver::LobbyUser& u : server.Core().Users()) {
            const kvserver::Account* pAccount = server.Core().AccountOf(u);
            if (u.nConnection >= 0 && pAccount != nullptr && pAccount->strName == strAccount) return &u;
        }
        return nullptr;
    }

    void Serve() {
        std::unique_lock<std::mutex> lock(m_mutex);
        while (!m_bStop) {
            if (m_bPaused) {
                (void)m_cv.wait_for(lock, std::chrono::milliseconds(2));
            } else {
                lock.unlock();
                m_server.Step(2);
                lock.lock();
            }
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
    bool m_bPaused = false;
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
    UINT nWidth = 0, nHeight = 0;  // the frame's own size: the client changes its mode along the walk
};

// What the main thread's poller saw, read by the test once WinMain has returned.
struct CWalkState {
    std::vector<CWalkStep> steps;
    std::size_t nStep = 0;
    bool bReached = false;                           // the current step's state holds; it settles
    int nFrames = 0;                                 // frames since the step began or since it was reached
    std::chrono::steady_clock::time_point deadline;  // the run's bound, set at its first frame
    bool bStarted = false;
    int nRepeatsLeft = 0;  // how often the last step's act may still be taken again
    float fLastTime = -1.0f;
    bool bDone = false;
    std::string strFailedStep;  // the step whose state never came
    std::vector<CWalkShot> shots;
    UINT nWidth = 0, nHeight = 0;
    bool bLoadingShot = false;  // the loading screen's frame is kept
    int nLoadingFrames = 0;     // frames drawn while a level loads
};
CWalkState s_walk;
std::unique_ptr<platform::testing::SdlEventInjector> s_pWalkInput;

// The back buffer now, at its own size; the walk keeps the last size seen.
CWalkShot TakeWalkShot(std::string strName) {
    CWalkShot shot{std::move(strName), {}, 0, 0};
    shot.px = client_test::ReadClientBackBuffer(&shot.nWidth, &shot.nHeight);
    s_walk.nWidth = shot.nWidth;
    s_walk.nHeight = shot.nHeight;
    return shot;
}

// The walk's frame of that name, or null.
const CWalkShot* WalkShotNamed(const char* szName) {
    for (const CWalkShot& shot : s_walk.shots)
        if (shot.strName == szName && !shot.px.empty()) return &shot;
    return nullptr;
}

// The share of the frame's pixels in (l, t)-(r, b) that are plainly red: red well above green and
// blue, as the round clock's time-over notice and ended plate are drawn.
double WalkRedShare(const CWalkShot& shot, int l, int t, int r, int b) {
    int nRed = 0, nAll = 0;
    for (int y = t; y < b; ++y)
        for (int x = l; x < r; ++x) {
            const std::uint32_t c = shot.px[static_cast<std::size_t>(y) * shot.nWidth + x];
            const int nR = static_cast<int>((c >> 16) & 0xFFu), nG = static_cast<int>((c >> 8) & 0xFFu),
                      nB = static_cast<int>(c & 0xFFu);
            nRed += nR > nG + 40 && nR > nB + 40 ? 1 : 0;
            ++nAll;
        }
    return nAll > 0 ? static_cast<double>(nRed) / nAll : 0.0;
}

// How many of the frame's pixels in (l, t)-(r, b) pass the test.
int WalkCountWhere(const CWalkShot& shot, int l, int t, int r, int b, bool (*pTest)(int nR, int nG, int nB)) {
    int n = 0;
    for (int y = t; y < b; ++y)
        for (int x = l; x < r; ++x) {
            const std::uint32_t c = shot.px[static_cast<std::size_t>(y) * shot.nWidth + x];
            n += pTest(static_cast<int>((c >> 16) & 0xFFu), static_cast<int>((c >> 8) & 0xFFu),
                       static_cast<int>(c & 0xFFu))
                     ? 1
                     : 0;
        }
    return n;
}

bool WalkLightInk(int nR, int nG, int nB) {
    return nR > 200 && nG > 200 && nB > 200;
}

// The share of the frame's pixels in (l, t)-(r, b) that are the dark blue of the round clock's
// plates while time is left (the sky behind them is light).
double WalkClockBlueShare(const CWalkShot& shot, int l, int t, int r, int b) {
    int nBlue = 0, nAll = 0;
    for (int y = t; y < b; ++y)
        for (int x = l; x < r; ++x) {
            const std::uint32_t c = shot.px[static_cast<std::size_t>(y) * shot.nWidth + x];
            const int nR = static_cast<int>((c >> 16) & 0xFFu), nG = static_cast<int>((c >> 8) & 0xFFu),
                      nB = static_cast<int>(c & 0xFFu);
            nBlue += nB > nR + 40 && nG < 0x70 ? 1 : 0;
            ++nAll;
        }
    return nAll > 0 ? static_cast<double>(nBlue) / nAll : 0.0;
}

// The share of the pixels of (l, t)-(r, b) in a frame of nWidth within nTolerance of nColour in
// each channel: how much of a piece an icon's or a digit's ink covers.
double WalkInkShare(const std::vector<std::uint32_t>& px, UINT nWidth, int l, int t, int r, int b,
                    std::uint32_t nColour, int nTolerance) {
    int nInk = 0, nAll = 0;
    for (int y = t; y < b; ++y)
        for (int x = l; x < r; ++x) {
            const std::uint32_t c = px[static_cast<std::size_t>(y) * nWidth + x];
            bool bNear = true;
            for (int nShift = 0; nShift <= 16; nShift += 8)
                bNear = bNear && std::abs(static_cast<int>((c >> nShift) & 0xFFu) -
                                          static_cast<int>((nColour >> nShift) & 0xFFu)) <= nTolerance;
            nInk += bNear ? 1 : 0;
            ++nAll;
        }
    return nAll > 0 ? static_cast<double>(nInk) / nAll : 0.0;
}

// How a tool button of the room lobby's bar (left, top, right, bottom on the screen at (209, 59))
// reads in the frame: the share of its pixels that differ from the bar beside the buttons in the
// same row, and how many are light enough to be its icon.
struct CWalkButtonLook {
    double fDiffering = 0.0;
    int nLight = 0;
};
CWalkButtonLook WalkLookAtLobbyButton(const CWalkShot& shot, int l, int t, int r, int b) {
    constexpr int kScreenX = 209, kScreenY = 59, kBarOnlyX = 450;  // right of the last button
    const auto at = [&shot](int x, int y) { return shot.px[static_cast<std::size_t>(y) * shot.nWidth + x]; };
    const auto channel = [](std::uint32_t c, int nShift) { return static_cast<int>((c >> nShift) & 0xFFu); };
    CWalkButtonLook look;
    int nDiffering = 0, nAll = 0;
    for (int y = kScreenY + t; y < kScreenY + b; ++y)
        for (int x = kScreenX + l; x < kScreenX + r; ++x) {
            const std::uint32_t c = at(x, y), bar = at(kScreenX + kBarOnlyX, y);
            int nDiff = 0;
            for (int nShift = 0; nShift <= 16; nShift += 8)
                nDiff += std::abs(channel(c, nShift) - channel(bar, nShift));
            nDiffering += nDiff > 30 ? 1 : 0;
            ++nAll;
            if (channel(c, 0) > 170 && channel(c, 8) > 170 && channel(c, 16) > 170) ++look.nLight;
        }
    look.fDiffering = nAll > 0 ? static_cast<double>(nDiffering) / nAll : 0.0;
    return look;
}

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
        if (w.nFrames++ % kWalkRepeatFrames == 0) WalkPressKey(VK_ESCAPE);
        return;
    }
    // The loading screen passes by between two steps: its first settled frame is kept for the sheet.
    if (g_bLevelLoading.load() != 0 && !w.bLoadingShot && ++w.nLoadingFrames > 2) {
        w.bLoadingShot = true;
        w.shots.push_back(TakeWalkShot("walk-5-loading"));
    }
    const CWalkStep& step = w.steps[w.nStep];
    if (!w.bStarted) {
        w.bStarted = true;
        w.deadline = std::chrono::steady_clock::now() + platform::testing::Scaled(kWalkRunLimit);
    }
    ++w.nFrames;
    if (!w.bReached) {
        if (w.nStep > 0 && w.nRepeatsLeft > 0 && w.nFrames % kWalkRepeatFrames == 0 && !step.reached()) {
            --w.nRepeatsLeft;
            w.steps[w.nStep - 1].act();
        }
        if (step.reached()) {
            w.bReached = true;
            w.nFrames = 0;
        } else if (std::chrono::steady_clock::now() > w.deadline) {
            // The road broke here: the last frame is kept for a person to see where.
            w.strFailedStep = step.szName;
            w.shots.push_back(TakeWalkShot(std::string("walk-failed-") + step.szName));
            w.bDone = true;
            s_pWalkInput.reset();
            (void)PostMessageA(g_hMainWnd, WM_CLOSE, 0, 0);
        }
        return;
    }
    if (w.nFrames < kWalkSettleFrames) return;
    if (step.bShot)
        w.shots.push_back(TakeWalkShot("walk-" + std::to_string(step.nStage) + "-" + step.szName));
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
        if (g_RoomListRows[i].roomNumber >= 0 &&
            std::strcmp(g_RoomListRows[i].title, kvserver::kDemoRoomTitle) == 0)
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
        s.push_back(
            {1, "menu", true,
             [] { return g_bEngineDataLoaded.load() != 0 && g_bUICreated && g_ImagePopup.IsVisible() == 0; },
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
                     [] { WalkClickOn(g_pServerListDlg->GetServerButton(0)); }, m_nClicks});
        s.push_back({2, "channels", true,
                     [] { return g_pServerListDlg->GetPage() == CServerListDlg::kChannelPage; },
                     [] { WalkClickOn(g_pServerListDlg->GetChannelButton(kvserver::kDemoRoomChannel - 1)); },
                     m_nClicks});
        s.push_back({2, "channel-2", true,
                     [] {
                         return g_ChannelType == kvserver::kDemoRoomChannel &&
                                g_pServerListDlg->GetChosenChannel() == kvserver::kDemoRoomChannel - 1;
                     },
                     [] { WalkClickOn(g_pServerListDlg->GetConnectButton()); }, m_nClicks});
        s.push_back({3, "lists", true,
                     [] {
                         // The lobby's clock runs once the server has answered a ping.
                         return WalkShown(g_pRoomListDlg) && WalkShown(g_pUserListDlg) &&
                                !WalkShown(g_pServerListDlg) && WalkDemoRoomRow() >= 0 &&
                                WalkUserListed("Demo1") && WalkUserListed("Demo2") &&
                                CGameTimerPanel::GetInstance()->GetRemaining() > 0;
                     },
                     [this] {
                         m_nUserPagesBefore = m_servers.CountLines(kWalkOpUserList);
                         // The user list's previous-page button (37, 29, 96, 77) of the screen at (757, 59).
                         WalkClickAt(757 + 66, 59 + 53);
                     }});
        s.push_back({3, "page", false,
                     [this] { return m_servers.CountLines(kWalkOpUserList) > m_nUserPagesBefore; }, nullptr});
    }

    // Step 4: the double click on the standing room, the room lobby with its two players, ready.
    // and a chat line.
    void AddStepsIntoTheStandingRoom() {
        std::vector<CWalkStep>& s = s_walk.steps;
        s.back().act = [] { WalkClickOn(g_pRoomListDlg->GetRow(WalkDemoRoomRow()), true); };
        s.push_back({4, "room", true,
                     [this] {
                         if (!WalkShown(g_pRoomLobbyDlg) || !WalkShown(g_pRoomSettingPanel) ||
                             WalkShown(g_pRoomListDlg) || LobbyScreens::ShownPlayerCount() != 2)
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
        s.push_back({4, "chat", true,
                     [this] { return m_servers.CountLines(kWalkOpChat, kWalkRoomChat) == 1; },
                     // The second team's header (289, 88, 559, 125 of the screen at (209, 59)) moves
                     // the player over.
                     [] { WalkClickAt(209 + 424, 59 + 106); }});
        s.push_back({4, "team-b", true,
                     [this] {
                         const kvserver::LobbyUser me = m_servers.FirstPlayer();
                         if (me.nRoom != 0 || me.nSlot < 0) return false;
                         return m_servers.RoomCopy(0).slots[static_cast<std::size_t>(me.nSlot)].nTeam == 1 &&
                                LobbyScreens::ShownPlayerCount() == 2;
                     },
                     nullptr});
    }

    // Step 5: leave to the room list (when the walk stands in the standing room), create a room of
    // the player's own as its master, start the round: command 4 and state 2 from the server, the
    // demo map loaded on the loading thread and the round's first frame drawn.
    void AddStepsToARoundOfItsOwn(bool bFromTheStandingRoom = true) {
        std::vector<CWalkStep>& s = s_walk.steps;
        if (bFromTheStandingRoom) {
            s.back().act = [] { WalkClickAt(kWalkLeaveX, kWalkButtonBarY); };
            s.push_back({5, "left", true,
                         [this] {
                             return WalkShown(g_pRoomListDlg) && !WalkShown(g_pRoomLobbyDlg) &&
                                    m_servers.FirstPlayer().nRoom < 0 && m_servers.RoomCopy(0).nNumber == 0;
                         },
                         nullptr});
        }
        s.back().act = [] { WalkClickAt(kWalkCreateX, kWalkButtonBarY); };
        // A room lobby the walk has not clicked in before takes the first click as its focus.
        AddStepsIntoAnOwnRoom(bFromTheStandingRoom ? 0 : m_nClicks);
        AddTheRoundsStep();
    }

    // The create form (open when the step before has acted) makes a room of the player's own, whose
    // master it is; the master's act presses the start button, nStartRepeats times more if the
    // room lobby's first click only takes the focus.
    void AddStepsIntoAnOwnRoom(int nStartRepeats = 0) {
        std::vector<CWalkStep>& s = s_walk.steps;
        // The form offers a title of its own; the room takes it.
        s.push_back({5, "create", true, [] { return WalkShown(g_pCreateRoomDlg); },
                     [this] {
                         char szText[CGUIEditBox::kMaxTextLength] = {};
                         (void)g_pCreateRoomDlg->GetTitleInput().GetEditText(szText);
                         m_strOwnTitle = szText;
                         WalkClickOn(g_pCreateRoomDlg->GetOkButton());
                     },
                     m_nClicks});
        s.push_back({5, "master", true,
                     [this] {
                         const CClientSession* p = g_pClientSession;
                         if (!WalkShown(g_pRoomLobbyDlg) || p == nullptr ||
                             p->room.masterSlot != p->ownSlot.slotIndex)
                             return false;
                         const kvserver::LobbyUser me = m_servers.FirstPlayer();
                         const kvserver::Room room = m_servers.RoomCopy(me.nRoom);
                         m_nOwnRoom = me.nRoom;
                         return me.nRoom > 0 && !m_strOwnTitle.empty() && room.strTitle == m_strOwnTitle &&
                                room.nMaster == me.nSlot && WalkShown(&g_pRoomLobbyDlg->GetStartButton());
                     },
                     [] { WalkClickOn(g_pRoomLobbyDlg->GetStartButton()); }, nStartRepeats});
    }

    // The round of the own room: the server's room in play, the map in, the loader ended. The
    // server's go follows the start after a fixed delay, which a loaded machine's loading can
    // outlast (and a go before the world is in is dropped): the servers wait, as a server waiting
    // for its players would, from the start until this client has loaded, and go on with the
    // round step's act, once the walk has settled there (the step after waits for the go).
    void AddTheRoundsStep() {
        std::vector<CWalkStep>& s = s_walk.steps;
        s.push_back({5, "started", false,
                     [this] {
                         if (m_servers.RoomCopy(m_nOwnRoom).nState != 2) return false;
                         m_servers.Pause(true);
                         return true;
                     },
                     nullptr});
        s.push_back({5, "round", true,
                     [] {
                         // The map is in and the loader has ended; the frame after the settling
                         // ones is the round's.
                         return g_pClientSession != nullptr && g_bLevelLoaded.load() != 0 &&
                                g_bLoadingDone.load() != 0;
                     },
                     [this] { m_servers.Pause(false); }});
    }

    // Step 7: in the round, the board and the result as the server sends them, through the
    // client's own keys and handlers: Tab asks for the board, whose answer (0x7550) fills the
    // scores and shows the board in place of the display; a second Tab closes it and the display
    // comes back; the master's end of the game brings the result line (0x7560), which shows the
    // final result with the line's values.
    void AddStepsToTheBoardAndTheResult() {
        std::vector<CWalkStep>& s = s_walk.steps;
        s.push_back({7, "hud", false,
                     [] {
                         const CClientSession* p = g_pClientSession;
                         return p != nullptr && g_HudWnd.IsVisible() != 0 &&
                                g_HudWnd.m_nChatKind ==
                                    (p->room.roomKind == 1 ? CHudWnd::kChatTeam : CHudWnd::kChatAll);
                     },
                     [] {
                         // A score no answer carries: the board's step waits for the answer's own.
                         if (CRoomPlayerSlot* pOwn = RoomSlotAt(g_pClientSession->ownSlot.slotIndex))
                             pOwn->roundStats.scoreA = kUnansweredScore;
                         WalkPressKey(VK_TAB);
                     }});
        s.push_back({7, "score-board", true,
                     [this] {
                         const CClientSession* p = g_pClientSession;
                         const CRoomPlayerSlot* pOwn =
                             p != nullptr ? RoomSlotAt(p->ownSlot.slotIndex) : nullptr;
                         return pOwn != nullptr && pOwn->roundStats.scoreA != kUnansweredScore &&
                                g_ScoreBoardWnd.IsVisible() != 0 && g_HudWnd.IsVisible() == 0 &&
                                m_servers.CountLines(kWalkOpScoreBoard) == 1;
                     },
                     [] { WalkPressKey(VK_TAB); }});
        s.push_back({7, "board-closed", false,
                     [] { return g_ScoreBoardWnd.IsVisible() == 0 && g_HudWnd.IsVisible() != 0; },
                     [] { (void)ingame::SendEndGame(); }});
        s.push_back({7, "game-result", true,
                     [this] {
                         const CClientSession* p = g_pClientSession;
                         if (p == nullptr || g_GameResultWnd.IsVisible() == 0 || g_HudWnd.IsVisible() != 0)
                             return false;
                         const int nOwn = p->ownSlot.slotIndex;
                         if (nOwn < 0 || nOwn >= kRoomSlots) return false;
                         m_nResultEarned = g_RoomSlots[nOwn].roundStats.earned;
                         m_nResultFinal = g_GameResultWnd.GetFinalResult();
                         m_nResultWinningTeam = g_GameResultWnd.GetWinningTeam();
                         return true;
                     },
                     nullptr});
    }

    // Step 8: row 1 of the menu bar opens the equipment grid beside the shop; the grid's first tab
    // opens the inventory, which lists the account's weapons and other items with the time left.
    void AddStepsIntoTheInventory() {
        std::vector<CWalkStep>& s = s_walk.steps;
        s.back().act = [] { WalkClickAt(100, 470); };
        s.push_back({8, "shop", true, [] { return WalkShown(&g_EquipGrid) && WalkShown(g_pShopDlg); },
                     [] {
                         CRectangle rc;
                         (void)g_EquipGrid.GetWindowRect(&rc);
                         // The first tab (29, 596, 132 x 26) of the grid as it was laid out.
                         WalkClickAt(rc.left + 29 + 66, rc.top + 596 + 13);
                     },
                     kWalkClicks});
        s.push_back({8, "inventory", true,
                     [this] {
                         if (!WalkShown(g_pInventoryDlg)) return false;
                         for (int nTab : {CInventoryDlg::kWeaponTab, CInventoryDlg::kItemTab}) {
                             int nTimed = 0;
                             const int nCount = CInventoryDlg::GetListCount(nTab);
                             for (int i = 0; i < nCount; ++i) {
                                 const CAccountItem* p = CInventoryDlg::GetEntry(nTab, i);
                                 if (p != nullptr && CInventoryDlg::IsSelectable(p) &&
                                     SecondsLeft(p->expiry) > 0)
                                     ++nTimed;
                             }
                             m_inventoryListed[nTab] = nCount;
                             m_inventoryTimed[nTab] = nTimed;
                         }
                         return true;
                     },
                     nullptr});
    }

    // Step 6: the game exit box leaves the room; a pushed hello refusal shows the warning box,
    // whose OK logs out; row 1 of the menu bar opens the login again.
    void AddStepsOutAndBackToTheLogin() {
        std::vector<CWalkStep>& s = s_walk.steps;
        // After the round's step, whose act lets the servers go on.
        s.back().act = [before = s.back().act] {
            if (before) before();
            WalkPressKey(VK_ESCAPE);
        };
        s.push_back({6, "exit-box", true, [] { return WalkShown(g_pGameExitDlg); },
                     [] { WalkClickOn(g_pGameExitDlg->GetOkButton()); }, kWalkClicks});
        s.push_back({6, "out-of-round", true,
                     [this] {
                         return WalkShown(g_pRoomListDlg) && !WalkShown(g_pGameExitDlg) &&
                                m_servers.FirstPlayer().nRoom < 0 &&
                                m_servers.RoomCopy(m_nOwnRoom).nNumber < 0;
                     },
                     [this] { m_servers.PushToFirstPlayer("1 24832 90020\n"); }});
        s.push_back(
            {6, "warning", true,
             [] { return WalkShown(g_pWarningDlg) && WalkBoxText(g_pWarningDlg) == GetScriptString("m5"); },
             [] { WalkClickOn(g_pWarningDlg->GetOkButton()); }, kWalkClicks});
        s.push_back({6, "logged-out", true,
                     [this] {
                         return g_pClientSession == nullptr && g_pAuthConnection == nullptr &&
                                !WalkShown(g_pWarningDlg) && WalkLobbyScreensHidden() &&
                                m_servers.FirstPlayer().nConnection < 0;
                     },
                     [] { WalkClickAt(100, 470); }});
        s.push_back({6, "login-again", true,
                     [] { return WalkShown(g_pLoginDlg) && g_pAuthConnection != nullptr; }, nullptr});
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

    // Before the login the player looks at the options: the menu bar's options row opens the screen
    // (450 x 605 at 287, 81), its close button (at its title bar's right end) closes it, and the
    // walk goes on with the login row.
    void AddTheOptionsOnTheWay() {
        std::vector<CWalkStep>& s = s_walk.steps;
        const std::function<void()> login = s.front().act;
        s.front().act = [] { WalkClickAt(100, 609 + 18); };  // row 5 of the menu bar
        const std::vector<CWalkStep> detour = {
            {1, "options", true, [] { return WalkShown(g_pOptionDlg); },
             [] { WalkClickAt(287 + 450 - 26, 81 + 14); }},
            {1, "options-closed", false, [] { return !WalkShown(g_pOptionDlg); }, login}};
        s.insert(s.begin() + 1, detour.begin(), detour.end());
    }

    // The box shows the refusal's text, and its detail "(0)" with bDetail (some texts stand alone).
    void WalkToARefusedLogin(int nResult, const char* szTextId, bool bDetail, const char* szShot);

    // Runs the walk and writes its frames; on a failure the client's log goes beside them.
    void Walk() {
        int nResult = -1;
        g_bQuit = 0;  // an earlier run of this test ended with it set
        const std::string strLog = RunClient(&WalkPoller, &nResult, kWalkDriverLimit, "0");
        for (const CWalkShot& shot : s_walk.shots) {
            if (shot.px.empty()) continue;
            WriteFrame((shot.strName + ".png").c_str(), shot.nWidth, shot.nHeight, shot.px, m_szFrameFolder);
        }
        EXPECT_EQ(nResult, 0);
        if (!s_walk.strFailedStep.empty() || s_walk.nStep != s_walk.steps.size()) {
            const std::string strFile =
                (std::filesystem::current_path() / "test-output" / m_szFrameFolder / "walk-failed.log")
                    .string();
            (void)platform::testing::WriteBytes(platform::fs::NativeToWindows(strFile), strLog);
            ADD_FAILURE() << "the walk stopped at step " << s_walk.nStep << " (" << s_walk.strFailedStep
                          << "); the client's log is in " << strFile;
        }
        m_strLog = strLog;
    }

    CWalkServers m_servers;
    // Where the walk's frames go under test-output/.
    const char* m_szFrameFolder = "lobby";
    // How often a click on the road to the room and into a round of the player's own may be
    // repeated; a player's walk clicks once.
    int m_nClicks = kWalkClicks;
    int m_nUserPagesBefore = 0;
    int m_nOwnRoom = -1;
    std::string m_strOwnTitle;
    float m_fLastPulse = -1.0f;
    std::string m_strLog;
    // What the result window showed, read on the main thread when it came.
    int64_t m_nResultEarned = -1;
    int m_nResultFinal = -1;
    int m_nResultWinningTeam = -1;
    // The inventory's two lists when it came: their lengths and the entries with time left.
    int m_inventoryListed[2] = {-1, -1};
    int m_inventoryTimed[2] = {-1, -1};
};

// Every button on the road answers the first click: the server and channel pictures, connect, the
// room lobby's ready, leave and start, the room list's create and the form's OK. The walk reads the
// screens' own state and clicks where their controls stand; the story cases play the same road
// through the frames alone.
TEST_F(ClientLobbyWalkTest, FromTheMenuBarIntoTheStandingRoomAndARoundOfItsOwn) {
    m_nClicks = 0;
    AddStepsToTheLists();
    AddTheOptionsOnTheWay();
    AddStepsIntoTheStandingRoom();
    AddStepsToARoundOfItsOwn();
    AddStepsOutAndBackToTheLogin();
    Walk();
    ASSERT_EQ(s_walk.nStep, s_walk.steps.size());
    // The start went out as the master's room command 1, and the server answered with command 4.
    EXPECT_EQ(m_servers.CountLines(0x7530, (std::to_string(m_nOwnRoom) + " 1 1 ").c_str()), 1);
    // The standing room is still there for the next player.
    EXPECT_EQ(m_servers.RoomCopy(0).nNumber, 0);
    // The room lobby's tool buttons are drawn over their bar, each with its icon: ready, invite,
    // hold, kick and leave (start is the master's, in ready's place).
    const CWalkShot* pRoom = WalkShotNamed("walk-4-room");
    ASSERT_NE(pRoom, nullptr);
    ASSERT_GE(pRoom->nWidth, 1024u);
    ASSERT_GE(pRoom->nHeight, 768u);
    struct CButton {
        const char* szName;
        int l, t, r, b;
    };
    for (const CButton& button : {CButton{"ready", 24, 29, 83, 77}, CButton{"invite", 93, 29, 152, 77},
                                  CButton{"hold", 154, 29, 213, 77}, CButton{"kick", 215, 29, 274, 77},
                                  CButton{"leave", 285, 29, 344, 77}}) {
        const CWalkButtonLook look = WalkLookAtLobbyButton(*pRoom, button.l, button.t, button.r, button.b);
        EXPECT_GT(look.fDiffering, 0.5) << button.szName << ": the button is not drawn over the bar";
        EXPECT_GE(look.nLight, 40) << button.szName << ": no icon on the button";
    }
    // The round clock counts the play time left from the login on, and nothing of it stands over
    // the lobby's controls: the room list's channel buttons (the chosen second one where the
    // clock's time-over notice would blink) show no notice, the clock's right plate is the running
    // one, and the screens' titles read in their title bars (the clock's plates hang over the top
    // of them), before and after a team change and a round.
    const client_test::CFrameTextReader reader(m_tree.NativePath("Data"));
    ASSERT_GT(reader.Fonts(), 0);
    const CWalkShot* pLater = WalkShotNamed("walk-6-out-of-round");
    ASSERT_NE(pLater, nullptr);
    for (const char* szShot : {"walk-3-lists", "walk-5-left", "walk-6-out-of-round"}) {
        const CWalkShot* pShot = WalkShotNamed(szShot);
        ASSERT_NE(pShot, nullptr) << szShot;
        // The channel buttons (and the notice's place over the second) look the same in every
        // frame of the room list: a notice in one of them differs from the others.
        int nDiffering = 0, nAll = 0;
        for (int y = 140; y < 380; ++y)
            for (int x = 23; x < 194; ++x, ++nAll)
                nDiffering += pShot->px[static_cast<std::size_t>(y) * pShot->nWidth + x] !=
                                      pLater->px[static_cast<std::size_t>(y) * pLater->nWidth + x]
                                  ? 1
                                  : 0;
        EXPECT_LT(nDiffering, nAll / 100) << szShot << ": something covers the channel buttons";
        EXPECT_LT(WalkRedShare(*pShot, 23, 240, 193, 330), 0.05)
            << szShot << ": a notice covers the channel buttons";
        EXPECT_GT(WalkClockBlueShare(*pShot, 557, 5, 742, 57), 0.4)
            << szShot << ": the clock shows no time left";
        const RECT title{209, 59, 560, 88};
        EXPECT_TRUE(reader.Shows(pShot->px, pShot->nWidth, pShot->nHeight, "ROOMLIST", &title)) << szShot;
    }
    for (const char* szShot : {"walk-4-room", "walk-4-team-b", "walk-5-master"}) {
        const CWalkShot* pShot = WalkShotNamed(szShot);
        ASSERT_NE(pShot, nullptr) << szShot;
        const RECT title{209, 59, 560, 88};
        EXPECT_TRUE(reader.Shows(pShot->px, pShot->nWidth, pShot->nHeight, "ROOMLOBBY", &title)) << szShot;
        EXPECT_GT(WalkClockBlueShare(*pShot, 557, 5, 742, 57), 0.4)
            << szShot << ": the clock shows no time left";
    }
    // The round's first frame, before the own soldier is in, shows the map from the map's camera
    // point: its lower part right of the display's panel is ground, not one flat colour.
    const CWalkShot* pRound = WalkShotNamed("walk-5-round");
    ASSERT_NE(pRound, nullptr);
    std::vector<std::uint32_t> lower;
    for (UINT y = pRound->nHeight * 4 / 5; y < pRound->nHeight; ++y)
        for (UINT x = pRound->nWidth / 3; x < pRound->nWidth; ++x)
            lower.push_back(pRound->px[static_cast<std::size_t>(y) * pRound->nWidth + x] & 0xFFFFFFu);
    std::sort(lower.begin(), lower.end());
    const auto nColours = std::unique(lower.begin(), lower.end()) - lower.begin();
    EXPECT_GT(nColours, 16) << "the round frame's lower part is flat";
    // The two team scores at the top read as digits in their light yellow ink (dimmed where their
    // panel is drawn under them) over the view, not as light boxes: the ink covers part of their
    // row and the rest is the view, the panel or the digits' shadow.
    int nScoreInk = 0, nScoreAll = 0;
    for (int y = 28; y < 52; ++y)
        for (int x = 465; x < 575; ++x, ++nScoreAll) {
            const std::uint32_t c = pRound->px[static_cast<std::size_t>(y) * pRound->nWidth + x];
            const int nR = static_cast<int>((c >> 16) & 0xFFu), nG = static_cast<int>((c >> 8) & 0xFFu),
                      nB = static_cast<int>(c & 0xFFu);
            nScoreInk += nR > 0x80 && nG > 0x80 && nB + 0x20 < nR ? 1 : 0;
        }
    const double fScoreInk = static_cast<double>(nScoreInk) / nScoreAll;
    EXPECT_GT(fScoreInk, 0.03) << "no team score in the round's frame";
    EXPECT_LT(fScoreInk, 0.35) << "the team scores are light boxes, not digits";
}

// A round of the player's own room, straight from the room list: the board the server answers
// with, and the result of the game the master ends, each in its window.
TEST_F(ClientLobbyWalkTest, InARoundTheServersBoardAndResultLinesShowTheirWindows) {
    AddStepsToTheLists();
    AddStepsToARoundOfItsOwn(false);
    AddStepsToTheBoardAndTheResult();
    Walk();
    ASSERT_EQ(s_walk.nStep, s_walk.steps.size());
    EXPECT_EQ(m_servers.CountLines(kWalkOpScoreBoard), 1);
    // The server pays 100 Ridoz a game and 50 a kill; nobody scored, so the tie names no loser.
    EXPECT_EQ(m_nResultEarned, 100);
    EXPECT_EQ(m_nResultFinal, 1);
    EXPECT_EQ(m_nResultWinningTeam, 1);
    // The board's two side marks (166 x 85 at (125, 65) and (726, 65)) carry their words whole:
    // the bar drawn after them (rows 87 to 101, x 254 to 765) crosses both, so their light
    // letters lie below it and none in its rows.
    const CWalkShot* pBoard = WalkShotNamed("walk-7-score-board");
    ASSERT_NE(pBoard, nullptr);
    ASSERT_EQ(pBoard->nWidth, 1024u);
    ASSERT_EQ(pBoard->nHeight, 768u);
    for (const int x0 : {125, 726}) {
        EXPECT_EQ(WalkCountWhere(*pBoard, x0 + 2, 87, x0 + 164, 102, &WalkLightInk), 0)
            << "the bar crosses the letters of the side mark at x " << x0;
        EXPECT_GT(WalkCountWhere(*pBoard, x0 + 2, 102, x0 + 164, 148, &WalkLightInk), 60)
            << "no word on the side mark at x " << x0;
    }
}

// The contrast (WCAG) of the two colours that cover most of the frame's rectangle (l, t)-(r, b):
// over a band of a picture holding its caption, the ground and the caption's letters.
double WalkTwoColourContrast(const CWalkShot& shot, int l, int t, int r, int b) {
    std::map<std::uint32_t, int> counts;
    for (int y = t; y < b; ++y)
        for (int x = l; x < r; ++x)
            ++counts[shot.px[static_cast<std::size_t>(y) * shot.nWidth + x] & 0xFFFFFFu];
    std::uint32_t first = 0, second = 0;
    int nFirst = -1, nSecond = -1;
    for (const auto& [c, n] : counts) {
        if (n > nFirst) {
            second = first;
            nSecond = nFirst;
            first = c;
            nFirst = n;
        } else if (n > nSecond) {
            second = c;
            nSecond = n;
        }
    }
    const auto luminance = [](std::uint32_t c) {
        const auto channel = [](std::uint32_t v) {
            const double f = static_cast<double>(v & 0xFFu) / 255.0;
            return f <= 0.03928 ? f / 12.92 : std::pow((f + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c >> 16) + 0.7152 * channel(c >> 8) + 0.0722 * channel(c);
    };
    const double a = luminance(first), z = luminance(second);
    return (std::max(a, z) + 0.05) / (std::min(a, z) + 0.05);
}

// The channel page's first picture is one picture of its own channel, not three stacked buttons:
// the room list's channel tabs take their pressed looks from its left column (the same atlas
// area), and there, under the board that names the first channel, the picture shows the night and
// no board naming another channel. A picked channel's picture is lit, and its name reads on it
// at 4.5 : 1 or more. In the room list the second channel's picked tab is that piece of the night,
// no other channel's name on it.
TEST_F(ClientLobbyWalkTest, TheFirstChannelsPictureShowsItsChannelAloneAndAPickedChannelsNameReads) {
    AddStepsToTheLists();
    Walk();
    ASSERT_EQ(s_walk.nStep, s_walk.steps.size());
    const CWalkShot* pChannels = WalkShotNamed("walk-2-channels");
    ASSERT_NE(pChannels, nullptr);
    ASSERT_EQ(pChannels->nWidth, 1024u);
    ASSERT_EQ(pChannels->nHeight, 768u);
    constexpr int kPictureX = 275, kPictureY = 211;  // the first channel's picture, 287 x 279
    // The board with the first channel's name, at the second and third tabs' places (9, 110) and
    // (9, 178), 171 x 66: the name on the first, no letters on the others.
    EXPECT_GT(WalkCountWhere(*pChannels, kPictureX + 9, kPictureY + 9, kPictureX + 180, kPictureY + 108,
                             &WalkLightInk),
              171 * 99 / 15)
        << "no name on the first channel's board";
    for (const int y : {110, 178})
        EXPECT_EQ(WalkCountWhere(*pChannels, kPictureX + 9, kPictureY + y, kPictureX + 180,
                                 kPictureY + y + 66, &WalkLightInk),
                  0)
            << "letters on the first channel's picture at the room list's tab at y " << y;
    // The second channel picked: its picture (566, 211)-(759, 490), its name in the middle band.
    const CWalkShot* pPicked = WalkShotNamed("walk-2-channel-2");
    ASSERT_NE(pPicked, nullptr);
    const double fContrast = WalkTwoColourContrast(*pPicked, 566 + 8, 211 + 100, 759 - 8, 211 + 180);
    EXPECT_GE(fContrast, 4.5) << "the picked channel's name on its picture";
    // The room list with the second channel picked: its tab (22, 242)-(193, 308) is the night.
    const CWalkShot* pLists = WalkShotNamed("walk-3-lists");
    ASSERT_NE(pLists, nullptr);
    const int nTab = 171 * 66;
    const int nNight = WalkCountWhere(*pLists, 22, 242, 193, 308,
                                      [](int nR, int, int nB) { return nB > 120 && nB > nR + 80; });
    EXPECT_GT(nNight, nTab / 2) << "the picked tab is not the picture's night";
    EXPECT_EQ(WalkCountWhere(*pLists, 22, 242, 193, 308, &WalkLightInk), 0) << "letters on the picked tab";
}

// From the room list through the menu bar to the grid, and from its first tab to the inventory
// with what the server lists for the demo account.
TEST_F(ClientLobbyWalkTest, TheGridsFirstTabOpensTheInventoryWithTheDemoAccountsItems) {
    ASSERT_TRUE(m_servers.Run([](kvserver::CLocalServer& server, const kvserver::ReceivedTraffic&) {
        if (kvserver::Account* p = server.Core().AccountNamed("demo1"))
            p->strInventory = kvserver::DemoInventory();
    }));
    AddStepsToTheLists();
    AddStepsIntoTheInventory();
    Walk();
    ASSERT_EQ(s_walk.nStep, s_walk.steps.size());
    // Eight demo weapons and the three usable items, every one with its rental time still running.
    EXPECT_EQ(m_inventoryListed[CInventoryDlg::kWeaponTab], 8);
    EXPECT_EQ(m_inventoryTimed[CInventoryDlg::kWeaponTab], 8);
    EXPECT_EQ(m_inventoryListed[CInventoryDlg::kItemTab], 3);
    EXPECT_EQ(m_inventoryTimed[CInventoryDlg::kItemTab], 3);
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

// A refused lobby login (a second login on the connection, or an authentication that expired)
// shows the server's refusal in the warning box; its OK brings the server list back for another
// try, and no screen is lost.
void ClientLobbyWalkTest::WalkToARefusedLogin(int nResult, const char* szTextId, bool bDetail,
                                              const char* szShot) {
    AddStepsToTheLists();
    s_walk.steps.resize(7);  // up to the connect button
    const std::string strAnswer = "1 25088 " + std::to_string(nResult) + " 0\n";
    ASSERT_TRUE(m_servers.Run([&](kvserver::CLocalServer& server, const kvserver::ReceivedTraffic&) {
        server.Core().ReplaceAnswer(0x6200, strAnswer);
    }));
    s_walk.steps.push_back({2, szShot, true,
                            [szTextId, bDetail] {
                                CConfirmBox* pBox = WalkConfirmBox();
                                char szText[512] = {};
                                if (pBox != nullptr) (void)pBox->GetTextControl().GetText(szText);
                                // The client's own text table, which only its run has loaded.
                                return pBox != nullptr &&
                                       GetScriptString(szTextId) + (bDetail ? "(0)" : "") == szText;
                            },
                            [] { WalkClickOn(WalkConfirmBox()->GetOkButton()); }, kWalkClicks});
    s_walk.steps.push_back(
        {2, "refused", false,
         [] { return WalkConfirmBox() == nullptr && WalkShown(g_pServerListDlg) && g_bUICreated; }, nullptr});
    Walk();
    ASSERT_EQ(s_walk.nStep, s_walk.steps.size());
}

// The local server's refusals, each with the reason the player reads: "The account is already
// connected.(0)" and "The login time has run out." (a text that stands alone).
TEST_F(ClientLobbyWalkTest, ASecondLoginIsRefusedInTheWarningBox) {
    WalkToARefusedLogin(91040, "m759", true, "second-login");
}

TEST_F(ClientLobbyWalkTest, AnExpiredAuthenticationIsRefusedInTheWarningBox) {
    WalkToARefusedLogin(92050, "m762_1", false, "expired-login");
}

// The shop and the equipment grid as a new user meets them: from the lobby lists the menu bar's
// shop entry opens both side by side; a click on a weapon cell, buy and OK rent it for Ridoz; the
// server's answer lowers the balance and puts the weapon in the grid's list of the first slot of
// branch 1, a click on its row equips it there, and the preview soldier holds it. The last frame
// is test-output/screens/shop-walk.png.
class ClientShopWalkTest : public ClientLobbyWalkTest {
protected:
    // The slot whose list the walk opens, and the type letters it takes (the demo branch table).
    static constexpr int kSlot = 0;
    static constexpr const char* kSlotLetters = "BCG";
    // Where the grid (at (8, 59) on the 1024 x 768 back buffer) lays out slot 0 and the rows of its
    // slid-out list, and where the shop stands.
    static constexpr int kGridX = 8, kGridY = 59, kShopX = 472, kShopY = 59;
    static constexpr int kSlotX = kGridX + 342, kSlotY = kGridY + 82 + 31;
    static constexpr int kListRowX = kGridX + 200 + 231 + 100, kListRowY = kGridY + 117 + 55,
                         kListRowStep = 110;

    // The visible shop cell showing a weapon the slot takes and the player does not own; -1 none.
    static int RentableCell(int* pnKey) {
        CShopDlg& shop = *g_pShopDlg;
        const int nFirst = CShopDlg::FirstVisiblePosition(shop.GetScrollBar().GetPos());
        for (int i = 0; i < CShopDlg::kCells; ++i) {
            const int nKey = shop.ListedAt(nFirst + i);
            const ItemData* pItem = nKey >= 0 ? g_ItemTable.GetItem(nKey, CShopDlg::kWeaponKind) : nullptr;
            if (pItem == nullptr || std::strchr(kSlotLetters, pItem->Code[1]) == nullptr || Owns(pItem->Code))
                continue;
            *pnKey = nKey;
            return i;
        }
        return -1;
    }
    static bool Owns(const char* szCode) {
        const CClientSession* p = g_pClientSession;
        for (int i = 0; p != nullptr && i < p->defaultItemCount && i < kListedItems; ++i)
            if (p->defaultItems[i] != nullptr && p->defaultItems[i]->item != nullptr &&
                std::strcmp(p->defaultItems[i]->item->Code, szCode) == 0)
                return true;
        return false;
    }
    // The row of the open list that holds the rented weapon; -1 none.
    int RentedRow() const {
        const CClientSession* p = g_pClientSession;
        if (p == nullptr) return -1;
        for (int r = 1; r < g_EquipGrid.GetRowCount(); ++r) {
            const int i = g_EquipGrid.GetListRow(r);
            if (i >= 0 && i < kListedItems && p->defaultItems[i] != nullptr &&
                p->defaultItems[i]->item != nullptr && p->defaultItems[i]->item->Index == m_nKey &&
                p->defaultItems[i]->item->Code[0] == 'D')
                return r;
        }
        return -1;
    }
    static std::string SlotCode() {
        const CClientSession* p = g_pClientSession;
        const CEquipSlot& slot = p->equipment[g_EquipGrid.GetCurrentBranch()][kSlot];
        return slot.used != 0 && slot.item != nullptr ? slot.item->Code : "";
    }

    void AddStepsIntoTheShop() {
        std::vector<CWalkStep>& s = s_walk.steps;
        s.back().act = [] { WalkClickAt(100, 470); };  // row 1 of the menu bar, with a session: the shop
        s.push_back({7, "shop", true,
                     [] {
                         return WalkShown(g_pShopDlg) && WalkShown(&g_EquipGrid) &&
                                !WalkShown(g_pRoomListDlg) && !WalkShown(g_pUserListDlg) &&
                                g_pShopDlg->CountListed() > 0 && g_EquipGrid.GetPreview() != nullptr;
                     },
                     [this] {
                         // Chosen once; a click again only while the cell is not selected yet.
                         if (m_nCell < 0) m_nCell = RentableCell(&m_nKey);
                         if (m_nCell >= 0 && g_pShopDlg->GetSelectedItem() != m_nKey)
                             WalkClickOn(g_pShopDlg->GetCell(m_nCell));
                     },
                     kWalkClicks});
        s.push_back({7, "weapon", false,
                     [this] {
                         return m_nCell >= 0 && g_pShopDlg->GetSelectedItem() == m_nKey &&
                                g_pShopDlg->GetSelectedPeriod() >= 0;
                     },
                     [this] {
                         const ItemData* pItem = g_ItemTable.GetItem(m_nKey, CShopDlg::kWeaponKind);
                         m_strCode = pItem->Code;
                         m_nPrice = pItem->Prices[g_pShopDlg->GetSelectedPeriod()];
                         m_nRidozBefore = g_pClientSession->ownSlot.ridoz;
                         if (WalkConfirmBox() == nullptr) WalkClickOn(g_pShopDlg->GetBuyButton());
                     },
                     kWalkClicks});
        s.push_back({7, "confirm", true, [] { return WalkConfirmBox() != nullptr; },
                     [] {
                         if (CConfirmBox* pBox = WalkConfirmBox()) WalkClickOn(pBox->GetOkButton());
                     },
                     kWalkClicks});
        // The answer says so in the message box, over the middle of both screens; its OK closes it.
        s.push_back({7, "rented", true,
                     [this] {
                         return WalkConfirmBox() == nullptr && g_pClientSession != nullptr &&
                                g_pClientSession->ownSlot.ridoz != m_nRidozBefore &&
                                Owns(m_strCode.c_str()) && WalkShown(g_pMessageBox) &&
                                WalkBoxText(g_pMessageBox) == GetScriptString("m778");
                     },
                     [] {
                         if (WalkShown(g_pMessageBox)) WalkClickOn(g_pMessageBox->GetOkButton());
                     },
                     kWalkClicks});
        s.push_back({7, "rented-seen", false, [] { return !WalkShown(g_pMessageBox); },
                     [this] {
                         m_nRidozAfter = g_pClientSession->ownSlot.ridoz;
                         // A second click on the open slot would close its list again.
                         if (g_EquipGrid.GetSelectedSlot() != kSlot) WalkClickAt(kSlotX, kSlotY);
                     },
                     kWalkClicks});
        s.push_back({7, "grid-list", true,
                     [this] {
                         return g_EquipGrid.GetSelectedSlot() == kSlot &&
                                g_EquipGrid.GetListSlide() >= CEquipGrid::kListClickSlide &&
                                RentedRow() > 0 && RentedRow() < CEquipGrid::kVisibleRows;
                     },
                     [this] {
                         if (SlotCode() != m_strCode && RentedRow() > 0)
                             WalkClickAt(kListRowX, kListRowY + kListRowStep * RentedRow());
                     },
                     kWalkClicks});
        s.push_back({7, "equipped", false,
                     [this] {
                         const CChar* pPreview = g_EquipGrid.GetPreview();
                         return g_pClientSession != nullptr && SlotCode() == m_strCode &&
                                pPreview != nullptr && pPreview->m_nWeapon == m_nKey;
                     },
                     nullptr});
        // A few frames later, for the soldier to have taken the weapon's stance. Then the same
        // screens once without the weapon icon pages and the selected weapon's ratings: what the
        // icons and the bars cover.
        s.push_back({7, "shop-walk", true, [] { return true; },
                     [this] {
                         m_savedIcons = g_WeaponIconTextures;
                         g_WeaponIconTextures.clear();
                         ItemData* pItem = g_ItemTable.GetItem(m_nKey, CShopDlg::kWeaponKind);
                         for (int j = 0; j < kShownRatings; ++j) {
                             m_anSavedRatings[j] = pItem->WeaponStats[j];
                             pItem->WeaponStats[j] = 0;
                         }
                     }});
        s.push_back({7, "bare", true, [] { return true; },
                     [this] {
                         g_WeaponIconTextures = m_savedIcons;
                         ItemData* pItem = g_ItemTable.GetItem(m_nKey, CShopDlg::kWeaponKind);
                         for (int j = 0; j < kShownRatings; ++j) pItem->WeaponStats[j] = m_anSavedRatings[j];
                     }});
    }
    // The frame of the named shot, or null.
    static const std::vector<std::uint32_t>* Shot(const char* szName) {
        for (const CWalkShot& shot : s_walk.shots)
            if (shot.strName == szName && shot.nWidth == s_walk.nWidth &&
                shot.px.size() == std::size_t{shot.nWidth} * shot.nHeight)
                return &shot.px;
        return nullptr;
    }
    // Pixels of [x0, x1) x [y0, y1) where the frames differ, and where a frame differs from a colour.
    static int ChangedIn(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b, int x0,
                         int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const std::size_t i =
                    static_cast<std::size_t>(y) * s_walk.nWidth + static_cast<std::size_t>(x);
                n += (a[i] & 0xFFFFFFu) != (b[i] & 0xFFFFFFu) ? 1 : 0;
            }
        return n;
    }
    static int OtherThan(const std::vector<std::uint32_t>& a, std::uint32_t nColour, int x0, int y0, int x1,
                         int y1) {
        const std::vector<std::uint32_t> plain(a.size(), nColour);
        return ChangedIn(a, plain, x0, y0, x1, y1);
    }

    static constexpr int kShownRatings = 4;
    std::vector<CBaseTexture*> m_savedIcons;
    std::int16_t m_anSavedRatings[kShownRatings] = {};

    int m_nCell = -1;
    int m_nKey = -1;
    int m_nPrice = 0;
    std::int64_t m_nRidozBefore = 0;
    std::int64_t m_nRidozAfter = 0;
    std::string m_strCode;
};

TEST_F(ClientShopWalkTest, RentAWeaponInTheShopAndEquipItInTheGrid) {
    AddStepsToTheLists();
    AddStepsIntoTheShop();
    Walk();
    ASSERT_EQ(s_walk.nStep, s_walk.steps.size());
    EXPECT_EQ(m_nRidozAfter, m_nRidozBefore - m_nPrice) << m_strCode;
    EXPECT_GT(m_nPrice, 0);
    // One rent and one equip request went out, each naming the weapon.
    EXPECT_EQ(m_servers.CountLines(0x7600, m_strCode.c_str()), 1);
    EXPECT_EQ(m_servers.CountLines(0x7512, m_strCode.c_str()), 1);

    const std::vector<std::uint32_t>* pShot = Shot("walk-7-shop-walk");
    const std::vector<std::uint32_t>* pBare = Shot("walk-7-bare");
    ASSERT_NE(pShot, nullptr);
    ASSERT_NE(pBare, nullptr);
    ASSERT_EQ(s_walk.nWidth, 1024u);
    WriteFrame("shop-walk.png", s_walk.nWidth, s_walk.nHeight, *pShot, "screens");
    // The selected cell's icon (two cells of 236 x 84 a row from (28, 117) of the shop, the icon
    // 121 x 51 at (5, 26) of its cell), and the rating bars (from (123, 524) of the shop, left of
    // their percentages) where the grid's list panel, slid out to x 637, leaves them in view.
    const int nCellX = kShopX + 28 + 236 * (m_nCell % 2) + 5, nCellY = kShopY + 117 + 84 * (m_nCell / 2) + 26;
    EXPECT_GT(ChangedIn(*pShot, *pBare, nCellX, nCellY, nCellX + 121, nCellY + 51), 121 * 51 / 4)
        << "the cell's icon";
    // Each icon is a drawing of its weapon in light ink over its plate: the shop cell's and those of
    // the grid's four equipped slots (121 x 51 at (289, 88 + 63 j) of the grid), neither a bare
    // number nor a plain plate. A weapon's plate fills the top three quarters of its icon (the
    // grid writes the name under it), 38 of the 51 rows the grid draws: the share is of those.
    constexpr std::uint32_t kIconInk = 0xF4F4ECu;
    constexpr int kSlotPlateRows = 38;
    const double fCellInk =
        WalkInkShare(*pShot, s_walk.nWidth, nCellX, nCellY, nCellX + 121, nCellY + 51, kIconInk, 24);
    EXPECT_GT(fCellInk, 0.08) << "the shop cell's icon shows no drawing";
    EXPECT_LT(fCellInk, 0.5) << "the shop cell's icon is a plain light plate";
    for (int j = 0; j < 4; ++j) {
        const int x = kGridX + 289, y = kGridY + 88 + 63 * j;
        const double fSlotInk =
            WalkInkShare(*pShot, s_walk.nWidth, x, y, x + 121, y + kSlotPlateRows, kIconInk, 24);
        EXPECT_GT(fSlotInk, 0.08) << "slot " << j + 1 << "'s icon shows no drawing";
        EXPECT_LT(fSlotInk, 0.5) << "slot " << j + 1 << "'s icon is a plain light plate";
    }
    EXPECT_GT(ChangedIn(*pShot, *pBare, 640, kShopY + 520, 715, kShopY + 600), 20) << "the rating bars";
    // The soldier in the grid's preview area (30..234 x 86..584) apart from the panel's fill.
    const std::uint32_t fill = (*pShot)[static_cast<std::size_t>(kGridY + 100) * s_walk.nWidth + kGridX + 40];
    EXPECT_GT(OtherThan(*pShot, fill, kGridX + 30, kGridY + 86, kGridX + 234, kGridY + 584), 1000)
        << "the soldier";
}

// A Korean player's lobby: the machine's keyboard is a Korean one, so the client starts with the
// Korean tables (texts and the atlases with Hangul captions). The walk goes through the login, the
// server list and the room lists into the shop, and its frames go to test-output/korean/. The
// Hangul texts on them stand in solid strokes: most of the pixels a text covers carry its own
// colour, not a faint blend with what is behind it; the shop's tabs and buy button show the
// Korean atlas's captions. Like the other walks it waits on the screens' own state between its
// steps, so it is a frame case, not a play case.
class ClientKoreanWalkTest : public ClientLobbyWalkTest {
protected:
    static constexpr std::uintptr_t kKoreanKeyboard = 0x04120412;
    void SetUp() override {
        m_hSavedLayout = GetKeyboardLayout(0);
        (void)ActivateKeyboardLayout(reinterpret_cast<HKL>(kKoreanKeyboard), 0);
        ClientLobbyWalkTest::SetUp();
        m_szFrameFolder = "korean";
    }
    void TearDown() override {
        ClientLobbyWalkTest::TearDown();
        (void)ActivateKeyboardLayout(m_hSavedLayout, 0);
    }

    void AddStepsIntoTheShop() {
        std::vector<CWalkStep>& s = s_walk.steps;
        s.back().act = [] { WalkClickAt(100, 470); };  // row 1 of the menu bar, with a session: the shop
        s.push_back({7, "shop", true,
                     [] {
                         return WalkShown(g_pShopDlg) && WalkShown(&g_EquipGrid) &&
                                !WalkShown(g_pRoomListDlg) && g_pShopDlg->CountListed() > 0;
                     },
                     nullptr});
    }

    HKL m_hSavedLayout = nullptr;
};

// How solidly a light text in a box of a frame is drawn: against each row's ground (its commonest
// colour in the box), the pixels that stand apart are the text's; its ink is the lightest of them.
// Solid strokes carry that ink over most of their pixels; strokes blended faintly into the ground
// stand apart from it by only part of the way.
struct CStrokeLook {
    int nInked = 0;
    int nSolid = 0;     // within a small distance of the ink
    int nContrast = 0;  // the ink's largest channel difference from its row's ground
    [[nodiscard]] double Solid() const { return nInked > 0 ? static_cast<double>(nSolid) / nInked : 0.0; }
};
CStrokeLook LookAtStrokes(const CWalkShot& shot, const RECT& box) {
    const auto at = [&shot](int x, int y) {
        return shot.px[static_cast<std::size_t>(y) * shot.nWidth + x] & 0xFFFFFFu;
    };
    const auto distance = [](std::uint32_t a, std::uint32_t b) {
        int d = 0;
        for (int nShift = 0; nShift <= 16; nShift += 8)
            d = std::max(d, std::abs(static_cast<int>((a >> nShift) & 0xFFu) -
                                     static_cast<int>((b >> nShift) & 0xFFu)));
        return d;
    };
    const auto lightness = [](std::uint32_t c) {
        return ((c >> 16) & 0xFFu) + ((c >> 8) & 0xFFu) + (c & 0xFFu);
    };
    std::vector<std::pair<std::uint32_t, std::uint32_t>> inked;  // (pixel, its row's ground)
    for (int y = box.top; y < box.bottom; ++y) {
        std::vector<std::uint32_t> row;
        for (int x = box.left; x < box.right; ++x) row.push_back(at(x, y));
        std::sort(row.begin(), row.end());
        std::uint32_t ground = row.front();
        std::size_t nBest = 0;
        for (std::size_t i = 0; i < row.size();) {
            std::size_t j = i;
            while (j < row.size() && row[j] == row[i]) ++j;
            if (j - i > nBest) nBest = j - i, ground = row[i];
            i = j;
        }
        for (int x = box.left; x < box.right; ++x)
            if (distance(at(x, y), ground) > 40) inked.emplace_back(at(x, y), ground);
    }
    CStrokeLook look;
    if (inked.empty()) return look;
    const auto ink = *std::max_element(inked.begin(), inked.end(), [&](const auto& a, const auto& b) {
        return lightness(a.first) < lightness(b.first);
    });
    look.nInked = static_cast<int>(inked.size());
    look.nContrast = distance(ink.first, ink.second);
    for (const auto& [c, ground] : inked) look.nSolid += distance(c, ink.first) <= 60 ? 1 : 0;
    return look;
}

TEST_F(ClientKoreanWalkTest, TheLoginRoomListAndShopReadInKorean) {
    AddStepsToTheLists();
    AddStepsIntoTheShop();
    Walk();
    ASSERT_EQ(s_walk.nStep, s_walk.steps.size());
    // The boxes of Hangul texts the screens draw in the interface's fonts, each light on a plain
    // ground (the tables' Korean texts in brackets).
    struct CSeen {
        const char* szShot;
        const char* szWhat;
        RECT box;
    };
    const CSeen seen[] = {
        {"walk-1-login", "the remember-ID box's label [아이디 저장]", {605, 418, 665, 436}},
        {"walk-1-login", "OK [확인]", {520, 461, 565, 478}},
        {"walk-1-login", "Cancel [취소]", {655, 461, 705, 478}},
        {"walk-3-lists", "the room list's channel in its title [목표 채널]", {288, 65, 342, 81}},
        {"walk-7-shop", "the grid's Ridoz label [리도즈]", {362, 694, 402, 711}},
    };
    for (const CSeen& want : seen) {
        const CWalkShot* pShot = WalkShotNamed(want.szShot);
        ASSERT_NE(pShot, nullptr) << want.szShot;
        const CStrokeLook look = LookAtStrokes(*pShot, want.box);
        EXPECT_GT(look.nInked, 60) << want.szShot << ": " << want.szWhat << " is not there";
        EXPECT_GE(look.nContrast, 120) << want.szShot << ": " << want.szWhat << " is dim";
        EXPECT_GT(look.Solid(), 0.5) << want.szShot << ": " << want.szWhat << "'s strokes are faint";
    }
    // The shop's balance line, its label [내 리도즈] written at (319, 565) of the shop in crimson
    // (194, 3, 67): the strokes carry that colour, and the ground they stand on (the commonest
    // colour of the box) sets them off as a large text needs, a contrast ratio of 3 or more.
    {
        const CWalkShot* pShot = WalkShotNamed("walk-7-shop");
        ASSERT_NE(pShot, nullptr);
        const RECT box = {472 + 317, 59 + 563, 472 + 385, 59 + 581};
        std::map<std::uint32_t, int> counts;
        int nCrimson = 0;
        for (int y = box.top; y < box.bottom; ++y)
            for (int x = box.left; x < box.right; ++x) {
                const std::uint32_t c =
                    pShot->px[static_cast<std::size_t>(y) * pShot->nWidth + x] & 0xFFFFFFu;
                ++counts[c];
                const int r = static_cast<int>((c >> 16) & 0xFFu), g = static_cast<int>((c >> 8) & 0xFFu),
                          b = static_cast<int>(c & 0xFFu);
                nCrimson += std::abs(r - 194) <= 40 && g <= 50 && std::abs(b - 67) <= 40 ? 1 : 0;
            }
        const std::uint32_t ground =
            std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
                return a.second < b.second;
            })->first;
        const auto luminance = [](int r, int g, int b) {
            const auto channel = [](int v) {
                const double c = v / 255.0;
                return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
            };
            return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b);
        };
        const double fGround =
            luminance(static_cast<int>((ground >> 16) & 0xFFu), static_cast<int>((ground >> 8) & 0xFFu),
                      static_cast<int>(ground & 0xFFu));
        const double fInk = luminance(194, 3, 67);
        const double fRatio = (std::max(fGround, fInk) + 0.05) / (std::min(fGround, fInk) + 0.05);
        EXPECT_GT(nCrimson, 40) << "the label's strokes";
        EXPECT_GE(fRatio, 3.0) << "the label's ground " << std::hex << ground;
    }
    // The shop's tabs (Ridoz chosen) and its buy button show the Korean atlas's Hangul captions,
    // not the English ones: where the Korean picture has caption ink the frame is light, and where
    // only the English picture has it the frame mostly is not. The shop stands at (472, 59), drawn
    // at its size.
    const CWalkShot* pShop = WalkShotNamed("walk-7-shop");
    ASSERT_NE(pShop, nullptr);
    ASSERT_EQ(pShop->nWidth, 1024u);
    struct CCaptioned {
        const char* szWhat;
        kvcontent::EScreenAtlas eAtlas;
        int u, v, w, h;  // in the atlas
        int x, y;        // on the screen
    };
    const CCaptioned captioned[] = {
        {"Ridoz tab", kvcontent::EScreenAtlas::RoomHold, 0, 0, 114, 48, 472 + 5, 59 + 31},
        {"Cash tab", kvcontent::EScreenAtlas::RoomHold, 114, 0, 108, 48, 472 + 119, 59 + 31},
        {"buy button", kvcontent::EScreenAtlas::EquipList, 176, 406, 127, 28, 472 + 340, 59 + 512},
    };
    const auto isInk = [](std::uint32_t c) { return (c & 0xFFFFFFu) == 0xF4F4ECu; };
    const auto isLight = [](std::uint32_t c) {
        return ((c >> 16) & 0xFFu) > 0xA0u && ((c >> 8) & 0xFFu) > 0xA0u && (c & 0xFFu) > 0xA0u;
    };
    for (const CCaptioned& c : captioned) {
        const kvcontent::CAtlasPicture& atlas = kvcontent::ScreenAtlasPicture(c.eAtlas);
        int nKorean = 0, nKoreanLit = 0, nEnglishOnly = 0, nEnglishOnlyLit = 0;
        for (int v = 2; v < c.h - 2; ++v)
            for (int u = 2; u < c.w - 2; ++u) {
                const auto tu = static_cast<unsigned>(c.u + u), tv = static_cast<unsigned>(c.v + v);
                const bool bKorean = isInk(kvcontent::AtlasPictureTexel(atlas, 512, tu, tv, true));
                const bool bEnglish = isInk(kvcontent::AtlasPictureTexel(atlas, 512, tu, tv, false));
                const bool bLit =
                    isLight(pShop->px[static_cast<std::size_t>(c.y + v) * pShop->nWidth + c.x + u]);
                if (bKorean) nKorean += 1, nKoreanLit += bLit ? 1 : 0;
                if (bEnglish && !bKorean) nEnglishOnly += 1, nEnglishOnlyLit += bLit ? 1 : 0;
            }
        ASSERT_GT(nKorean, 40) << c.szWhat;
        EXPECT_GT(nKoreanLit, nKorean * 7 / 10) << c.szWhat << ": the Hangul caption is not in the frame";
        EXPECT_LT(nEnglishOnlyLit, nEnglishOnly * 3 / 10)
            << c.szWhat << ": the English caption is in the frame";
    }
}

// Two players in one round: this client in-process and the second player on bare connections,
// whose soldier the test plays on its peer socket as a client's game code would: it answers the
// client's confirm requests, keeps the state records the client sends it, and sends its own
// soldier's states (written by the client's own record writer) walking along x, a few frames
// apart, once it knows the client's address.
class ClientTwoPlayersTest : public ClientLobbyWalkTest {
protected:
    static constexpr std::size_t kPartnerStates = 8;
    static constexpr int kPartnerStateFrames = 4;      // frames between two of its states
    static constexpr int kPartnerSettleFrames = 30;    // after its last state, for the smoothing
    static constexpr float kPartnerStride = 6.0f;      // x units between two of its states
    static constexpr float kOwnWalkRoom = 40.0f;       // from the client's start to the ladder's line
    static constexpr float kOwnBesideLadder = 40.0f;   // x units beside the ladder's rails, clear of them
    static constexpr float kOwnWalkLimit = 100.0f;     // the open way ahead of the client's soldier
    static constexpr std::size_t kOwnWalkRecords = 3;  // the walking states the partner is to get

    void SetUp() override {
        ClientLobbyWalkTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(m_udp.IsOpen());
        ASSERT_TRUE(m_servers.SecondPlayerJoinsHost(m_udp));
        const kvserver::LobbyUser partner = m_servers.Player("demo2");
        m_nPartnerId = partner.nPlayerId;
    }

    // The view along +z, level: past the ladder's rails.
    static void LookAlongZ() {
        g_pCamera->m_fYaw = 0.0f;
        g_pCamera->m_fPitch = 0.0f;
    }

    // The partner's part of a frame, on the main thread.
    void PlayThePartner() {
        std::string datagram;
        uint16_t nFrom = 0;
        while (m_udp.ReceiveDatagram(datagram, nFrom, 0)) {
            kvserver::FrameHeader h;
            CharStateRecord r;
            if (kvserver_test::ReadStateFrame(datagram, h, r)) {
                m_received.push_back(r);
                continue;
            }
            if (!kvserver::ParseFrame(reinterpret_cast<const uint8_t*>(datagram.data()),
                                      static_cast<int>(datagram.size()), h) ||
                h.nType != kvserver::kFrameConfirm || h.byFlag != 1 || nFrom == m_servers.Ports().nPeer)
                continue;
            // The client asks straight from its peer socket: the partner confirms, from now on directly.
            m_nClientPort = nFrom;
            kvserver::FrameHeader confirm;
            confirm.nType = kvserver::kFrameConfirm;
            confirm.nSenderId = m_nPartnerId;
            confirm.nRoom = static_cast<int16_t>(m_nOwnRoom);
            confirm.nSenderIndex = static_cast<int16_t>(m_nPartnerSlot);
            const std::vector<uint8_t> bytes = kvserver::BuildControlFrame(confirm);
            (void)m_udp.SendDatagram(std::string(bytes.begin(), bytes.end()), nFrom);
        }
        const CChar* pPartner = CharData::GetChar(m_nPartnerSlot);
        if (!m_sent.empty() && pPartner != nullptr) m_seen.push_back(pPartner->m_vPos);
        ++m_nPartnerFrames;
        // The next state waits until the client has placed the soldier on the first one: on a
        // loaded machine the first state may reach the client's network pump only after the
        // partner's next few frames, and two states taken in one pass would smooth the soldier
        // past the first place before any frame showed it there.
        if (m_sent.size() == 1 && !m_bPartnerPlaced) {
            m_bPartnerPlaced = pPartner != nullptr &&
                               std::fabs(pPartner->m_vPos.x - m_sent.front().x) < 0.01f &&
                               std::fabs(pPartner->m_vPos.z - m_sent.front().z) < 0.01f;
            if (!m_bPartnerPlaced) return;
        }
        if (m_nClientPort == 0 || m_sent.size() >= kPartnerStates ||
            m_nPartnerFrames % kPartnerStateFrames != 0)
            return;
        const CVector3 v =
            m_vPartnerStart.Add(CVector3(kPartnerStride * static_cast<float>(m_sent.size()), 0.0f, 0.0f));
        if (SendPartnerState(v, CChar::kMoveMoving)) {
            m_sent.push_back(v);
            m_nPartnerFrames = 0;
        }
    }

    // One state of the partner's soldier at v in this move state (W held while it moves), straight
    // to the client's peer socket.
    bool SendPartnerState(const CVector3& v, int16_t nMove) {
        if (m_nClientPort == 0) return false;
        CharStateRecord r;
        r.slotIndex = static_cast<int16_t>(m_nPartnerSlot);
        r.soldierBytes[0] = nMove == CChar::kMoveMoving ? 1 : 0;
        r.aimLength = 1.0f;
        r.actionState = nMove;
        r.position[0] = v.x;
        r.position[1] = v.y;
        r.position[2] = v.z;
        return m_udp.SendDatagram(
            kvserver_test::StateFrame(r, m_nPartnerId, static_cast<int16_t>(m_nOwnRoom)), m_nClientPort);
    }

    // The client's soldier walks while the partner gets his states: W goes down with the first
    // state the partner got (before that the client is still asking its peer to confirm, and a walk
    // then would go unseen) and comes up once the partner has got a few states of the walk, or at
    // the end of the open way. Both are counted in states and units, not frames: how far a held
    // key takes him follows the frames' length, and a loaded machine's long frames walked him on
    // into whatever stood ahead.
    void WalkWhileThePartnerWatches() {
        if (m_bOwnWalkEnded) return;
        CChar* pOwn = CharData::GetLocalChar();
        if (!m_bOwnWalkStarted) {
            if (m_received.empty() || pOwn == nullptr) return;
            m_bOwnWalkStarted = true;
            m_vOwnFrom = pOwn->m_vPos;
            s_pWalkInput->KeyDown('W');
            return;
        }
        const auto nWalking = static_cast<std::size_t>(
            std::count_if(m_received.begin(), m_received.end(),
                          [](const CharStateRecord& r) { return r.soldierBytes[0] == 1; }));
        const bool bAtTheEnd = pOwn != nullptr && pOwn->m_vPos.z - m_vOwnFrom.z >= kOwnWalkLimit;
        if (pOwn == nullptr || (nWalking < kOwnWalkRecords && !bAtTheEnd)) return;
        m_bOwnWalkEnded = true;
        m_vOwnTo = pOwn->m_vPos;
        m_nOwnMove = pOwn->m_nMove;
        s_pWalkInput->KeyUp('W');
    }

    // From the room the client made: the partner joins it and gets ready, the client starts the
    // round, both soldiers enter it, and the client's soldier walks (W held) while the partner's
    // states come in; then W goes.
    void AddStepsToTheRoundTogether() {
        AddStepsIntoTheRoundTogether();
        s_walk.steps.push_back({7, "moving", true,
                                [this] {
                                    LookAlongZ();
                                    PlayThePartner();
                                    WalkWhileThePartnerWatches();
                                    return m_sent.size() == kPartnerStates &&
                                           m_nPartnerFrames >= kPartnerSettleFrames &&
                                           m_received.size() >= 4 && m_bOwnWalkEnded;
                                },
                                nullptr});
    }

    // From the room the client made until both soldiers stand in the round.
    void AddStepsIntoTheRoundTogether() {
        std::vector<CWalkStep>& s = s_walk.steps;
        s.back().act = [] { WalkClickAt(kWalkCreateX, kWalkButtonBarY); };
        AddStepsIntoAnOwnRoom();
        s.back().act = [this] {
            ASSERT_TRUE(m_servers.SecondPlayerJoinsReady(m_nOwnRoom));
            m_nPartnerSlot = m_servers.Player("demo2").nSlot;
        };
        s.push_back({7, "together", true,
                     [this] {
                         const kvserver::Room room = m_servers.RoomCopy(m_nOwnRoom);
                         return m_nPartnerSlot >= 0 && LobbyScreens::ShownPlayerCount() == 2 &&
                                room.slots[static_cast<std::size_t>(m_nPartnerSlot)].bReady;
                     },
                     [] { WalkClickOn(g_pRoomLobbyDlg->GetStartButton()); }, kWalkClicks});
        AddTheRoundsStep();
        s.push_back({7, "go", false,
                     [] { return g_pClientSession->roundRunning != 0 && !g_PlayerSpawns.empty(); },
                     [this] { m_servers.SecondPlayerRespawns(m_nOwnRoom, g_PlayerSpawns.back()->id); }});
        s.push_back({7, "both-soldiers", true,
                     [this] {
                         const CChar* pOwn = CharData::GetLocalChar();
                         const CChar* pPartner = CharData::GetChar(m_nPartnerSlot);
                         return pOwn != nullptr && pOwn->m_nMove != CChar::kMoveDead && pPartner != nullptr &&
                                pPartner->m_nMove != CChar::kMoveDead;
                     },
                     [this] {
                         m_nOwnSlot = g_pClientSession->ownSlot.slotIndex;
                         // The spawn point is the room's random choice, some facing a wall: the
                         // walk starts where the way is known to be open, on flat ground beside
                         // the demo ladder, along its rails and clear of them.
                         CChar* pOwn = CharData::GetLocalChar();
                         const LadderInfo* pLadder = g_Ladders.empty() ? nullptr : g_Ladders.front();
                         if (pLadder != nullptr && g_pTerrain != nullptr) {
                             const float x = pLadder->top.m[3][0] + kOwnBesideLadder;
                             const float z = pLadder->pObject->m_Transform.position.z - kOwnWalkRoom;
                             float fGround = 0.0f;
                             (void)g_pTerrain->GetHeight(&fGround, x, z);
                             (void)pOwn->SetPosition(x, fGround, z);
                             pOwn->m_fFallRefHeight = fGround;
                         }
                         LookAlongZ();
                         m_vOwnFrom = pOwn->m_vPos;
                         m_vPartnerStart = m_vOwnFrom.Add(CVector3(-60.0f, 0.0f, 0.0f));
                         s_pWalkInput->Focus(true);
                     }});
    }

    platform::testing::CTestUdpSocket m_udp;
    int16_t m_nPartnerId = 0;
    int m_nPartnerSlot = -1;
    int m_nOwnSlot = -1;
    uint16_t m_nClientPort = 0;     // the client's peer socket, once it asked the partner to confirm
    int m_nPartnerFrames = 0;       // frames since the partner's last state
    bool m_bPartnerPlaced = false;  // the client showed the partner's soldier on its first state
    CVector3 m_vPartnerStart;
    CVector3 m_vOwnFrom, m_vOwnTo;  // the client's soldier when W went down and when it came up
    int m_nOwnMove = -1;
    bool m_bOwnWalkStarted = false;  // W went down
    bool m_bOwnWalkEnded = false;    // W came up
    std::vector<CVector3> m_sent;    // the positions of the partner's states
    std::vector<CVector3> m_seen;    // the partner's soldier on the client, each frame after the first state
    std::vector<CharStateRecord> m_received;  // the client's states the partner got
};

TEST_F(ClientTwoPlayersTest, EachSeesTheOthersSoldierMove) {
    AddStepsToTheLists();
    AddStepsToTheRoundTogether();
    Walk();
    ASSERT_EQ(s_walk.nStep, s_walk.steps.size());

    // The client's soldier walking, as the partner got it: the client's slot, standing, an aim,
    // and, in the records sent while W was held, moving along +z from where the walk started.
    ASSERT_GE(m_received.size(), 4u);
    float fSpan = 0.0f;
    int nWalking = 0;
    for (const CharStateRecord& r : m_received) {
        EXPECT_EQ(r.slotIndex, m_nOwnSlot);
        EXPECT_EQ(r.mode, CChar::kStanceStand);
        EXPECT_GT(r.aimLength, 0.0f);
        if (r.soldierBytes[0] != 1) continue;
        ++nWalking;
        EXPECT_NEAR(r.position[0], m_vOwnFrom.x, 2.0f);  // the first frame still aims as before
        fSpan = std::max(fSpan, r.position[2] - m_vOwnFrom.z);
    }
    EXPECT_GE(nWalking, 3) << "no record of the walk";
    EXPECT_GT(fSpan, 10.0f) << "the partner did not see the client's soldier move: " << m_received.size()
                            << " records; it went from (" << m_vOwnFrom.x << ", " << m_vOwnFrom.y << ", "
                            << m_vOwnFrom.z << ") to (" << m_vOwnTo.x << ", " << m_vOwnTo.y << ", "
                            << m_vOwnTo.z << "), move " << m_nOwnMove;

    // The partner's soldier on the client: placed at once on its first state, then smoothed
    // towards each next one (positions between two states), and at the last one in the end.
    ASSERT_EQ(m_sent.size(), kPartnerStates);
    const auto placed = std::find_if(m_seen.begin(), m_seen.end(), [&](const CVector3& v) {
        return std::fabs(v.x - m_sent.front().x) < 0.01f && std::fabs(v.z - m_sent.front().z) < 0.01f;
    });
    ASSERT_NE(placed, m_seen.end()) << "the partner's first state did not place its soldier";
    int nBetween = 0;
    for (auto it = placed; it != m_seen.end(); ++it) {
        EXPECT_NEAR(it->y, m_sent.front().y, 0.01f);
        EXPECT_NEAR(it->z, m_sent.front().z, 0.01f);
        if (it != placed) {
            EXPECT_GE(it->x, (it - 1)->x - 0.01f) << "the soldier went back";
        }
        const bool bAtState = std::any_of(m_sent.begin(), m_sent.end(),
                                          [&](const CVector3& v) { return std::fabs(v.x - it->x) < 0.01f; });
        nBetween += bAtState ? 0 : 1;
    }
    EXPECT_GT(nBetween, 0) << "the soldier jumped from state to state";
    EXPECT_NEAR(m_seen.back().x, m_sent.back().x, 0.01f);

    // The room master's lobby before the start: the hold badge (37 x 13 at (144, 22) of the lobby,
    // which stands at (210, 59)) shows whole, its word over the tops of the buttons it hangs over:
    // light strokes on its amber plate down to its lower rows.
    const CWalkShot* pRoom = WalkShotNamed("walk-7-together");
    ASSERT_NE(pRoom, nullptr);
    ASSERT_EQ(pRoom->nWidth, 1024u);
    int nAmber = 0, nStrokes = 0, nLowStrokes = 0;
    for (int y = 59 + 22; y < 59 + 35; ++y)
        for (int x = 210 + 144; x < 210 + 181; ++x) {
            const std::uint32_t c = pRoom->px[static_cast<std::size_t>(y) * pRoom->nWidth + x];
            const int r = static_cast<int>((c >> 16) & 0xFFu), g = static_cast<int>((c >> 8) & 0xFFu),
                      b = static_cast<int>(c & 0xFFu);
            nAmber += r > g + 30 && g > b + 30 ? 1 : 0;
            const bool bStroke = r >= 0xE0 && g >= 0xE0 && b >= 0xD0;
            nStrokes += bStroke ? 1 : 0;
            nLowStrokes += bStroke && y >= 59 + 28 ? 1 : 0;
        }
    EXPECT_GT(nAmber, 37 * 13 / 4) << "the badge's plate";
    EXPECT_GE(nStrokes, 20) << "the badge's word";
    EXPECT_GE(nLowStrokes, 6) << "the lower half of the badge's word is covered";
}

// The partner's soldier dies away from his spawn point and comes back there, standing still, as
// the shooter's client sees him: the partner walks away along x, dies by the world's hand where he
// stopped (command 157, relayed by the room), sends the state a dead soldier sends on landing there,
// and is respawned at his spawn point by the room, from where he sends the states of a soldier
// standing still. With bLateDeathState the landing state is overtaken by the respawn: it reaches
// the client after the room's respawn command, as a state on the wire may beside the lobby's
// stream, and the states of the new life follow it.
class ClientTwoPlayersRespawnTest : public ClientTwoPlayersTest {
protected:
    static constexpr std::size_t kStillStates = 6;
    static constexpr float kNear = 3.0f;  // x and z units within which a soldier stands at a place

    struct CSeen {
        bool bLooked = false;
        CVector3 vPos, vDrawn;  // the partner's soldier and the translation it is drawn with
        int nMove = -1;
        bool bRagdoll = false;
        int nAtDeathSpot = 0;  // soldiers of other slots than the own one standing there
    };

    static bool Near(const CVector3& a, const CVector3& b) {
        return std::fabs(a.x - b.x) < kNear && std::fabs(a.z - b.z) < kNear;
    }

    const CChar* Partner() const { return CharData::GetChar(m_nPartnerSlot); }
    int PartnerStateStamp() const { return g_RoomSlots[m_nPartnerSlot].lastStateTime; }

    // The landing state of the dead soldier at the death spot; the next step waits until the
    // client took it.
    void SendTheDeathState() {
        m_nStamp = PartnerStateStamp();
        (void)SendPartnerState(m_vDeathSpot, CChar::kMoveDead);
    }
    void AddTheDeathStateTakenStep(const char* szName, std::function<void()> act) {
        s_walk.steps.push_back({7, szName, false,
                                [this] {
                                    PlayThePartner();
                                    if (PartnerStateStamp() == m_nStamp) return false;
                                    const CChar* p = Partner();
                                    m_bAtDeathSpotOnTheState = p != nullptr && Near(p->m_vPos, m_vDeathSpot);
                                    return true;
                                },
                                std::move(act)});
    }

    void AddStepsThroughTheDeathAndReturn(bool bLateDeathState) {
        AddStepsIntoTheRoundTogether();
        std::vector<CWalkStep>& s = s_walk.steps;
        s.back().act = [this, entered = s.back().act] {
            entered();
            const PlayerSpawn* pSpawn = g_PlayerSpawns.back();  // the one the partner asked for
            m_nSpawnId = pSpawn->id;
            // Where his client puts him: above the point, whence he falls to the ground.
            m_vSpawn = pSpawn->transform.position.Add(CVector3(0.0f, 2.0f, 0.0f));
            m_vPartnerStart = m_vSpawn;
        };
        s.push_back({7, "partner-away", false,
                     [this] {
                         PlayThePartner();
                         const CChar* p = Partner();
                         return m_sent.size() == kPartnerStates && p != nullptr &&
                                std::fabs(p->m_vPos.x - m_sent.back().x) < 0.01f &&
                                std::fabs(p->m_vPos.z - m_sent.back().z) < 0.01f;
                     },
                     [this] {
                         m_vDeathSpot = m_sent.back();
                         m_servers.SecondPlayerDies(m_nOwnRoom);
                     }});
        const auto respawn = [this] { m_servers.SecondPlayerRespawns(m_nOwnRoom, m_nSpawnId); };
        s.push_back({7, "partner-dead", false,
                     [this] {
                         PlayThePartner();
                         const CChar* p = Partner();
                         return p != nullptr && p->m_nMove == CChar::kMoveDead;
                     },
                     [this, bLateDeathState, respawn] {
                         if (bLateDeathState)
                             respawn();
                         else
                             SendTheDeathState();
                     }});
        if (!bLateDeathState) AddTheDeathStateTakenStep("death-state", respawn);
        s.push_back({7, "partner-back", false,
                     [this] {
                         PlayThePartner();
                         const CChar* p = Partner();
                         return p != nullptr && p->m_nMove != CChar::kMoveDead;
                     },
                     [this, bLateDeathState] {
                         if (bLateDeathState) SendTheDeathState();
                     }});
        if (bLateDeathState) AddTheDeathStateTakenStep("late-death-state", nullptr);
        s.push_back({7, "partner-stands", false,
                     [this] {
                         PlayThePartner();
                         ++m_nStandFrames;
                         if (m_nStill < kStillStates) {
                             if (m_nStandFrames % kPartnerStateFrames == 0 &&
                                 SendPartnerState(m_vSpawn, CChar::kMoveStill))
                                 ++m_nStill;
                             m_nSettled = 0;
                             return false;
                         }
                         if (++m_nSettled < kPartnerSettleFrames) return false;
                         Look();
                         return true;
                     },
                     nullptr});
    }

    // What the client shows of the soldiers once the partner stood still for a while.
    void Look() {
        const CChar* p = Partner();
        if (p == nullptr) return;
        m_shown.bLooked = true;
        m_shown.vPos = p->m_vPos;
        if (p->m_pModel != nullptr) {
            const CMatrix4& m = p->m_pModel->m_WorldMatrix;
            m_shown.vDrawn = CVector3(m.m[3][0], m.m[3][1], m.m[3][2]);
        }
        m_shown.nMove = p->m_nMove;
        m_shown.bRagdoll = p->m_pRagdoll != nullptr;
        for (int i = 0; i < 32; ++i) {
            const CChar* c = CharData::GetChar(i);
            if (c != nullptr && i != m_nOwnSlot && Near(c->m_vPos, m_vDeathSpot)) ++m_shown.nAtDeathSpot;
        }
    }

    void ExpectThePartnerStandsAtHisSpawnPoint(bool bLateDeathState) {
        AddStepsToTheLists();
        AddStepsThroughTheDeathAndReturn(bLateDeathState);
        Walk();
        ASSERT_EQ(s_walk.nStep, s_walk.steps.size());
        ASSERT_TRUE(m_shown.bLooked);
        ASSERT_FALSE(Near(m_vDeathSpot, m_vSpawn)) << "he died where he came back";
        EXPECT_TRUE(Near(m_shown.vPos, m_vSpawn))
            << "the partner's soldier stands at (" << m_shown.vPos.x << ", " << m_shown.vPos.z
            << "), his spawn point is at (" << m_vSpawn.x << ", " << m_vSpawn.z << "), he died at ("
            << m_vDeathSpot.x << ", " << m_vDeathSpot.z << ")";
        EXPECT_TRUE(Near(m_shown.vDrawn, m_vSpawn))
            << "his body is drawn at (" << m_shown.vDrawn.x << ", " << m_shown.vDrawn.z << ")";
        EXPECT_NE(m_shown.nMove, CChar::kMoveDead) << "the soldier of his new life is dead";
        if (bLateDeathState) {
            EXPECT_FALSE(m_bAtDeathSpotOnTheState)
                << "the last life's state put the new soldier where he died";
        }
        EXPECT_FALSE(m_shown.bRagdoll) << "his new soldier lies in the last life's ragdoll";
        EXPECT_EQ(m_shown.nAtDeathSpot, 0) << "a soldier stands where he died";
    }

    int m_nSpawnId = -1;
    CVector3 m_vSpawn, m_vDeathSpot;
    int m_nStamp = 0;                       // the partner slot's last state time before a state of the test's
    bool m_bAtDeathSpotOnTheState = false;  // the partner's soldier once the client took the death state
    std::size_t m_nStill = 0;
    int m_nStandFrames = 0;
    int m_nSettled = 0;
    CSeen m_shown;
};

TEST_F(ClientTwoPlayersRespawnTest, TheShooterSeesTheRespawnedSoldierAtHisSpawnPoint) {
    ExpectThePartnerStandsAtHisSpawnPoint(false);
}

TEST_F(ClientTwoPlayersRespawnTest, ADeathStateOvertakenByTheRespawnLeavesTheNewSoldierAlive) {
    ExpectThePartnerStandsAtHisSpawnPoint(true);
}

// The game event (0x3401) a member's client sends when its guided rocket locks on a vehicle: kind
// 200 to the rider's slot (at 8), the weapon kind 3 (at 16), the weapon's item number (at 20) and
// the target's position (at 28), one block behind its length, scrambled with the client key.
std::string LockOnEventFrame(int nSenderSlot, int16_t nSenderId, int16_t nRoom, int nRiderSlot, int nItem,
                             const CVector3& vAt) {
    GameEventRecord r;
    r.slotIndex = nSenderSlot;
    r.kind = 200;
    const auto put = [&r](int nOffset, const void* pWord) { std::memcpy(r.values + nOffset - 8, pWord, 4); };
    const std::int32_t nMode = 0, nKind = 3;
    put(8, &nRiderSlot);
    put(12, &nMode);
    put(16, &nKind);
    put(20, &nItem);
    put(28, &vAt.x);
    put(32, &vAt.y);
    put(36, &vAt.z);
    BYTE bytes[kGameEventBytes];
    WriteGameEvent(r, bytes);
    std::string payload = {static_cast<char>(kGameEventBytes), 0};
    payload.append(reinterpret_cast<const char*>(bytes), sizeof bytes);
    for (char& c : payload) c = static_cast<char>(c ^ static_cast<char>(kClientKey));
    kvserver::FrameHeader h;
    h.nType = kvserver::kFrameData;
    h.nSenderId = nSenderId;
    h.nRoom = nRoom;
    h.nSenderIndex = static_cast<int16_t>(nSenderSlot);
    h.nCommand = 0x3401;
    const std::vector<uint8_t> frame = kvserver::BuildDataFrame(
        h, reinterpret_cast<const uint8_t*>(payload.data()), static_cast<int>(payload.size()));
    return std::string(frame.begin(), frame.end());
}

// The pixels of (l, t)-(r, b) in the warm signal colours of the lock-on warning (its yellow sign
// and red reticle) where the frame before it, from the same view, showed another colour.
// With bByRed, their red summed: the more opaque the pulsing warning, the more.
int WarmPixelsNew(const CWalkShot& shot, const CWalkShot& before, int l, int t, int r, int b,
                  bool bByRed = false) {
    const auto warm = [](std::uint32_t c) {
        const int nR = static_cast<int>((c >> 16) & 0xFFu), nB = static_cast<int>(c & 0xFFu);
        return nR >= 180 && nR > nB + 90;
    };
    const auto apart = [](std::uint32_t a, std::uint32_t c) {
        int d = 0;
        for (int nShift = 0; nShift <= 16; nShift += 8)
            d = std::max(d, std::abs(static_cast<int>((a >> nShift) & 0xFFu) -
                                     static_cast<int>((c >> nShift) & 0xFFu)));
        return d > 40;
    };
    if (shot.px.empty() || before.px.size() != shot.px.size()) return 0;
    int n = 0;
    for (int y = t; y < b; ++y)
        for (int x = l; x < r; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * shot.nWidth + x;
            if (warm(shot.px[i]) && apart(shot.px[i], before.px[i]))
                n += bByRed ? static_cast<int>((shot.px[i] >> 16) & 0xFFu) : 1;
        }
    return n;
}

// A guided rocket locked on the player: the other member's client, its rocket locked, sends the
// lock-on event to the player's slot, and the player's display pulses the lock-on warning (the
// sign over the reticle in the middle of the screen, four times a second while the warning sound
// plays) with the weapon's name and "is locked on you!" under it. The walk drives the client by
// input into a round with the partner, whom the test plays on the wire; a pure play case would
// need an aircraft on the demo map and a second client aiming a zoomed guided launcher at it with
// Shift held, and the in-process harness runs one client. The frame with the warning at its
// brightest is test-output/screens/lock-on-warning.png.
TEST_F(ClientTwoPlayersTest, AGuidedRocketsLockOnShowsTheWarningWithTheWeaponsName) {
    const formats::ItemTableText items = formats::DemoItemTable();
    int nGuided = -1;
    std::string strGuidedName;
    for (std::size_t i = 0; i < items.rows[3].size(); ++i)
        if (items.rows[3][i].blocks[0][2] == "DK01") {
            nGuided = static_cast<int>(i);
            strGuidedName = items.rows[3][i].blocks[0][1];
        }
    ASSERT_GE(nGuided, 0) << "the demo table's guided launcher";

    const client_test::CFrameTextReader reader(m_tree.NativePath("Data"));
    ASSERT_GT(reader.Fonts(), 0);
    const RECT line{0, 548, 1024, 600};
    const std::string strLine = strGuidedName + " is locked on you!";

    AddStepsToTheLists();
    AddStepsIntoTheRoundTogether();
    std::vector<CWalkStep>& s = s_walk.steps;
    CWalkShot before, brightest, read;
    // The partner's rocket locks on the player where he stands: its event to the player's slot.
    const auto lockOn = [this, nGuided] {
        const CChar* pOwn = CharData::GetLocalChar();
        if (pOwn == nullptr) return false;
        (void)m_udp.SendDatagram(
            LockOnEventFrame(m_nPartnerSlot, m_nPartnerId, static_cast<int16_t>(m_nOwnRoom), m_nOwnSlot,
                             nGuided, pOwn->m_vPos),
            m_nClientPort);
        return true;
    };
    client_test::CFrameTextMatch match;
    int nBrightest = -1, nWarnedFrames = 0;
    // The partner answers the client's request to confirm its peer; then its client's rocket locks.
    s.push_back({7, "lock-on", false,
                 [this] {
                     LookAlongZ();
                     PlayThePartner();
                     return m_nClientPort != 0;
                 },
                 [&] {
                     before = TakeWalkShot("lock-on-before");
                     ASSERT_TRUE(lockOn());
                 }});
    // A second and a half of frames, the warning pulsing: the one whose sign stands out most is
    // kept, and the first whose line under it reads. The line reads at the pulse's bright moments
    // only; where frames come slowly none of them may fall on one, and the partner's rocket stays
    // locked: its lock-on comes again, and the player looks on, until the line has read or the
    // fourth lock has pulsed out.
    constexpr int kLooksPerLock = 45, kLocks = 4;
    int nLocks = 1;
    s.push_back({7, "warned", false,
                 [&] {
                     LookAlongZ();
                     PlayThePartner();
                     CWalkShot shot = TakeWalkShot("lock-on-warning");
                     if (!match.bFound) {
                         match = reader.Find(shot.px, shot.nWidth, shot.nHeight, strLine.c_str(), &line);
                         if (match.bFound) read = shot;
                     }
                     const int n = WarmPixelsNew(shot, before, 448, 484, 576, 548, true);
                     if (n > nBrightest) nBrightest = n, brightest = std::move(shot);
                     if (++nWarnedFrames < kLooksPerLock * nLocks) return false;
                     if (match.bFound || nLocks == kLocks) return true;
                     ++nLocks;
                     (void)lockOn();
                     return false;
                 },
                 nullptr});
    Walk();
    ASSERT_EQ(s_walk.nStep, s_walk.steps.size());
    ASSERT_EQ(brightest.nWidth, 1024u);
    WriteFrame("lock-on-warning.png", brightest.nWidth, brightest.nHeight, brightest.px, "screens");

    // The sign and the reticle (128 x 64 at (448, 484)) in their colours where the view before the
    // lock showed none; nowhere else on the screen does the warning draw them.
    ASSERT_EQ(before.nWidth, 1024u);
    EXPECT_GT(WarmPixelsNew(brightest, before, 448, 484, 576, 548), 60)
        << "no lock-on warning in the middle of the screen";
    EXPECT_LT(WarmPixelsNew(brightest, before, 0, 0, 448, 480), 20) << "warm colours away from the warning";
    // The line under it names the weapon, centred under the sign.
    ASSERT_TRUE(match.bFound) << strLine;
    EXPECT_NEAR(match.x + match.nWidth / 2, 512, 24) << "the line stands at " << match.x;
    WriteFrame("lock-on-warning-line.png", read.nWidth, read.nHeight, read.px, "screens");
}

}  // namespace

namespace {

// The first round start after a level is loaded opens the equipment choice: the grid and the spawn
// map come up with the display and the player's soldier waits; after the choice and the spawn
// map's button it enters onto the chosen point. A player without a soldier enters with the round
// clock's next respawn whatever it does, so from the go until the choice the servers hold their
// clock (jobs still run): the walk settles and looks at the choice for as long as a loaded machine
// takes, and no respawn can come before the button.
TEST_F(ClientLobbyWalkTest, TheFirstRoundStartOfALevelOpensTheEquipmentBeforeTheSoldierEnters) {
    // Every button answers its first click: a click repeated while the round loads would land on
    // what the round shows.
    m_nClicks = 0;
    AddStepsToTheLists();
    std::vector<CWalkStep>& s = s_walk.steps;
    s.back().act = [] { WalkClickAt(kWalkCreateX, kWalkButtonBarY); };
    AddStepsIntoAnOwnRoom(0);
    // The go must find the level loaded (a client still loading drops it and enters later with
    // the round clock): the servers wait while this client loads.
    AddTheRoundsStep();
    int nRegensAtTheChoice = -1;
    std::string strSeen;  // what the round start showed, for a walk that stops there
    s.push_back(
        {7, "equipment", true,
         [this, &strSeen] {
             const CClientSession* p = g_pClientSession;
             strSeen = std::string("round ") +
                       (p != nullptr && p->roundRunning != 0 ? "running" : "waiting") + ", grid " +
                       (WalkShown(&g_EquipGrid) ? "shown" : "hidden") + ", spawn map " +
                       (WalkShown(&g_SpawnMapWnd) ? "shown" : "hidden") + ", display " +
                       (g_HudWnd.IsVisible() != 0 ? "shown" : "hidden") + ", first start " +
                       (g_HudWnd.m_bFirstStart ? "set" : "clear") + ", soldier " +
                       (CharData::GetLocalChar() != nullptr ? "in" : "none");
             // The go shows them all (the display only until the next frame puts it under the
             // grid); from then on the servers wait for the choice.
             if (strSeen !=
                 "round running, grid shown, spawn map shown, display shown, first start clear, soldier none")
                 return false;
             m_servers.Pause(true);
             return true;
         },
         [this, &nRegensAtTheChoice] {
             // Counted at the first click only: a click again may come while the respawn
             // the first one led to is on its way.
             if (nRegensAtTheChoice < 0) nRegensAtTheChoice = m_servers.CountLines(0x7530, " 2 150 ");
             RoomServices::SetChosenSpawnArea(WalkOwnSpawnArea());
             WalkClickSpawnButton();
             m_servers.Pause(false);
         },
         kWalkClicks});
    s.push_back({7, "entered", true, [] { return WalkOwnSoldierOnChosenArea(); }, nullptr});
    Walk();
    ASSERT_EQ(s_walk.nStep, s_walk.steps.size()) << strSeen;
    EXPECT_EQ(nRegensAtTheChoice, 0) << "the soldier was sent in before the choice";
    EXPECT_GE(m_servers.CountLines(0x7530, " 2 150 "), 1);
}

}  // namespace
