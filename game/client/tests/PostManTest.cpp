/*
 * Calls PostMan, the client's window message handler, and checks what each message leaves in the
 * globals and in the fakes' call list. That list is shared by the fakes and the recording camera
 * and renderer, so it shows the order in which they hear of a message. The fixture clears the
 * shared state before each test; a test that changes further globals puts them back itself. Log
 * lines are checked first as formatted text and then through WM_LOG_MESSAGE, at the end from a
 * second thread while the main thread runs the message loop.
 */
#include "game/client/PostMan.h"

#include "engine/camera/Camera.h"
#include "engine/services/GameGlobals.h"
#include "engine/services/GameMessages.h"
#include "game/app/GameApp.h"
#include "game/client/MainLoop.h"
#include "game/client/tests/ClientTestWindow.h"
#include "game/client/tests/fakes/ClientSeamFakes.h"
#include "game/leveldata/LevelData.h"
#include "game/loading/EngineData.h"
#include "game/world/GameManagers.h"
#include "soldier/chars/SoldierList.h"
#include "ui/console/Console.h"
#include "ui/console/tests/fakes/ConsoleFakes.h"

#include <kv/testing/FakeClock.h>
#include <kv/win32/Message.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using client_fakes::State;

SYSTEMTIME Time(WORD wYear, WORD wMonth, WORD wDay, WORD wHour, WORD wMinute, WORD wSecond) {
    // Zeroing the whole structure gives the weekday and milliseconds, which no caller sets, a
    // fixed value.
    SYSTEMTIME st{};
    st.wYear = wYear;
    st.wMonth = wMonth;
    st.wDay = wDay;
    st.wHour = wHour;
    st.wMinute = wMinute;
    st.wSecond = wSecond;
    return st;
}

// Records the messages that reach the camera and the renderer, in the one call list.
class CRecordingCamera : public CCamera {
public:
    LRESULT HandleMessage(HWND, UINT msg, WPARAM, LPARAM) override {
        State().calls.push_back("camera 0x" + Hex(msg));
        return 0;
    }
    // Upper case without leading zeros, so WM_KEYDOWN becomes "100". The tests build their
    // expected strings with the same function, and 16 characters hold the eight digits of a 32-bit
    // value with its terminator.
    static std::string Hex(UINT n) {
        char sz[16];
        std::snprintf(sz, sizeof sz, "%X", n);
        return sz;
    }
};
class CRecordingApp : public CGameApp {
public:
    LRESULT HandleMessage(HWND, UINT msg, WPARAM, LPARAM) override {
        State().calls.push_back("renderer 0x" + CRecordingCamera::Hex(msg));
        return 0;
    }
};

class PostManTest : public ::testing::Test {
protected:
    void SetUp() override {
        client_fakes::Reset();
        console_fakes::Reset();
        std::strcpy(g_szStatusText, "Blank");
        g_fIdleTime = 0.0f;
        // A fresh tracker has no remembered position. The idle test depends on that, because its
        // first move must only be remembered.
        g_IdleMouse = CIdleMouse{};
        g_fViewDistance = 0.0f;
        g_bLevelLoaded.store(false);
        g_pLocalChar = nullptr;
        g_bQuit = 0;
    }
    void TearDown() override {
        // The tests point these globals at objects on their own stacks, which are already
        // destroyed here. They are cleared without being used, so the next test cannot reach a
        // dead object.
        g_pCamera = nullptr;
        g_pGameApp = nullptr;
        g_pConsole = nullptr;
        g_bLevelLoaded.store(false);
        g_bQuit = 0;
    }
    static LRESULT Log(const char* szText, LPARAM nChannel) {
        // The text travels as a pointer in wParam and the channel in lParam. The call is direct,
        // with no queue between, so its effects can be checked as soon as it returns.
        return PostMan(nullptr, WM_LOG_MESSAGE, reinterpret_cast<WPARAM>(szText), nChannel);
    }
};

TEST_F(PostManTest, EachChannelHasItsTagAndTheSilentOneGivesNothing) {
    // Each field has a different value, so the expected text fixes the order: day before month,
    // and minute before hour. 9:05:07 on 3 April therefore reads "3/4/2026 5:9:7", without leading
    // zeros.
    const SYSTEMTIME st = Time(2026, 4, 3, 9, 5, 7);
    struct CRow {
        LPARAM nChannel;
        const char* szExpected;
    };
    const CRow rows[] = {
        {0x8C7, "[GVoice ]  3/4/2026 5:9:7 : hello"}, {0x8C8, "[System ]  3/4/2026 5:9:7 : hello"},
        {0x8C9, "[System ]  3/4/2026 5:9:7 : hello"}, {0x8CA, "[Physics]  3/4/2026 5:9:7 : hello"},
        {0x8CB, "[Game   ]  3/4/2026 5:9:7 : hello"}, {0x8CC, "[Network]  3/4/2026 5:9:7 : hello"},
        {0x8CD, "[PostMan]  3/4/2026 5:9:7 : hello"}, {0x8CE, "[System ]  3/4/2026 5:9:7 : hello"},
        {0x8CF, "[Error  ]  3/4/2026 5:9:7 : hello"}, {0, "[System ]  3/4/2026 5:9:7 : hello"},
    };
    for (const CRow& row : rows) {
        char sz[kStatusTextSize];
        ASSERT_GT(FormatLogLine(sz, sizeof sz, "hello", row.nChannel, st), 0);
        EXPECT_STREQ(sz, row.szExpected) << std::hex << row.nChannel;
    }
    // The silent channel must return -1 and leave the buffer alone, so the old content has to
    // survive the call.
    char sz[kStatusTextSize] = "untouched";
    EXPECT_EQ(FormatLogLine(sz, sizeof sz, "hello", kLogSilent, st), -1);
    EXPECT_STREQ(sz, "untouched");
}

TEST_F(PostManTest, TheStampPadsToFifteenAndCutsAtTwentyTwo) {
    char sz[kStatusTextSize];
    // "1/1/2026 0:0:0 " is 15 characters: nothing added.
    ASSERT_GT(FormatLogLine(sz, sizeof sz, "x", kLogSystem, Time(2026, 1, 1, 0, 0, 0)), 0);
    EXPECT_STREQ(sz, "[System ]  1/1/2026 0:0:0 : x");
    // A longer stamp stays whole up to 22 characters.
    ASSERT_GT(FormatLogLine(sz, sizeof sz, "x", kLogSystem, Time(2026, 12, 31, 23, 59, 58)), 0);
    // With its closing space this stamp has 10 + 1 + 8 + 1 = 20 characters, the most a real time
    // in a four-digit year can need, and so stays within the 22.
    EXPECT_STREQ(sz, "[System ]  31/12/2026 59:23:58 : x");
}

TEST_F(PostManTest, LogLinesGoToTheStatusTextAndTheConsoleWithinTheirLimits) {
    platform::testing::FakeClock clock;
    // The stamp is taken from the wall clock, which is pinned here so that whole lines can be
    // compared.
    clock.SetWallTime(Time(2026, 4, 3, 9, 5, 7));
    // Before the console exists the status text still takes the line.
    Log("early", kLogGame);
    EXPECT_STREQ(g_szStatusText, "[Game   ]  3/4/2026 5:9:7 : early");

    CConsole console;
    g_pConsole = &console;
    // kLogTextMax is the longest text still accepted. One character more, tried further down, is
    // dropped.
    const std::string strLongest(kLogTextMax, 'a');
    Log(strLongest.c_str(), kLogSystem);
    EXPECT_EQ(std::string(g_szStatusText), "[System ]  3/4/2026 5:9:7 : " + strLongest);
    // The console drops lines of 512 characters or more, so the list stays empty for this one.
    const std::string strShort = "short line";
    Log(strShort.c_str(), kLogError);
    ASSERT_FALSE(console_fakes::ListLines().empty());
    EXPECT_EQ(console_fakes::ListLines().back(), "[Error  ]  3/4/2026 5:9:7 : short line");

    const std::size_t nBefore = console_fakes::ListLines().size();
    // A copy is needed because the status text is a global buffer that each accepted line
    // overwrites in place.
    const std::string strStatus = g_szStatusText;
    const std::string strTooLong(kLogTextMax + 1, 'b');
    // Too long, null and silent are three separate reasons to drop a line. None of them may change
    // the status text or add to the console's list.
    Log(strTooLong.c_str(), kLogSystem);
    Log(nullptr, kLogSystem);
    Log("silent", kLogSilent);
    EXPECT_EQ(g_szStatusText, strStatus);
    EXPECT_EQ(console_fakes::ListLines().size(), nBefore);
}

TEST_F(PostManTest, TheWindowManagerConsumingAMessageStopsEverythingElse) {
    CRecordingCamera camera;
    CRecordingApp app;
    g_pCamera = &camera;
    g_pGameApp = &app;

    // An answer of 2 means the window manager has consumed the message. PostMan then returns 1,
    // and neither the camera, the renderer nor the key handler is called.
    State().nGuiAnswer = 2;
    EXPECT_EQ(PostMan(nullptr, WM_KEYDOWN, 'A', 0), 1);
    EXPECT_EQ(State().calls, std::vector<std::string>{"GUI::MsgProc 0x100"});

    State().calls.clear();
    State().nGuiAnswer = 0;
    (void)PostMan(nullptr, WM_KEYDOWN, 'A', 0);
    // With an answer of 0 the message goes on to the camera, then the renderer, and last the key
    // handler, which gets the key code 0x41 for 'A'.
    EXPECT_EQ(State().calls, (std::vector<std::string>{"GUI::MsgProc 0x100", "camera 0x100", "renderer 0x100",
                                                       "OnKeyDown 0x41"}));
    State().calls.clear();
    (void)PostMan(nullptr, WM_KEYUP, 'A', 0);
    EXPECT_EQ(State().calls.back(), "OnKeyUp 0x41");
}

TEST_F(PostManTest, TheMouseStepRunsOnlyAboveKeyUp) {
    // The lobby menu's hover test is the mouse step's visible part: a region under (6, 5) becomes
    // the hovered one only when the step runs.
    const CRectangle savedRegion = g_LobbyMenuRects[0];
    g_LobbyMenuRects[0] = CRectangle(0, 0, 100, 100);
    g_bEngineDataLoaded.store(1);
    // -1 means no region is hovered. The messages below all carry 0x00050006, x 6 in the low word
    // and y 5 in the high word, which lies inside the region. Only WM_MOUSEMOVE (0x200) is
    // numbered above WM_KEYUP (0x101), so only it may change the value.
    g_nHoveredMenuRegion = -1;
    (void)PostMan(nullptr, WM_KEYDOWN, 'A', 0x00050006);
    (void)PostMan(nullptr, WM_KEYUP, 'A', 0x00050006);
    EXPECT_EQ(g_nHoveredMenuRegion, -1);
    (void)PostMan(nullptr, WM_MOUSEMOVE, 0, 0x00050006);
    EXPECT_EQ(g_nHoveredMenuRegion, 0);
    g_LobbyMenuRects[0] = savedRegion;
    g_bEngineDataLoaded.store(0);
    g_nHoveredMenuRegion = -1;
}

TEST_F(PostManTest, SocketMessagesAreTakenBeforeTheWindowManager) {
    EXPECT_EQ(PostMan(nullptr, WM_GAME_SOCKET, 5, 1), 1);
    EXPECT_EQ(PostMan(nullptr, WM_AUTH_SOCKET, 5, 1), 1);  // no login connection: absorbed
    // An empty list shows that neither socket message got as far as the window manager.
    EXPECT_TRUE(State().calls.empty());
}

// Also while a window takes every message as its own (a modal box answers 2 to all): a close, the
// one SIGTERM and SIGINT become, ends the program whatever box is shown.
TEST_F(PostManTest, CloseDestroyAndQuitSetTheQuitFlagWhateverTheWindowManagerAnswers) {
    CRecordingApp app;
    g_pGameApp = &app;
    for (int nGuiAnswer : {0, 2})
        for (UINT msg : {WM_CLOSE, WM_DESTROY, WM_QUIT}) {
            // Cleared on each pass; otherwise the flag left by the message before would let this
            // one pass.
            g_bQuit = 0;
            State().calls.clear();
            State().nGuiAnswer = nGuiAnswer;
            (void)PostMan(nullptr, msg, 0, 0);
            EXPECT_EQ(g_bQuit, 1) << msg << " with the window manager's answer " << nGuiAnswer;
            // The renderer hears of it too: it releases its device on a close.
            EXPECT_NE(std::find(State().calls.begin(), State().calls.end(),
                                "renderer 0x" + CRecordingCamera::Hex(msg)),
                      State().calls.end())
                << msg << " with the window manager's answer " << nGuiAnswer;
        }
    State().nGuiAnswer = 0;
}

TEST_F(PostManTest, TheWheelMovesTheViewDistanceInALevelWithoutASoldier) {
    CCamera camera;
    g_pCamera = &camera;
    struct CRow {
        float fStart;
        short nDelta;
        float fExpected;
    };
    // A negative delta adds 25 and any other, zero included, takes 25 away. The limit is tested
    // before the step, not after: 4990 is below 5000 and still goes to 5015, and 30 is above 25
    // and still goes to 5, while 5000 and 25 themselves do not move further out.
    const CRow rows[] = {
        {4990.0f, -120, 5015.0f}, {5000.0f, -120, 5000.0f}, {25.0f, 120, 25.0f},
        {30.0f, 120, 5.0f},       {100.0f, 0, 75.0f},
    };
    g_bLevelLoaded.store(true);
    for (const CRow& row : rows) {
        // The delta is the signed high word of wParam. Going through uint16_t turns -120 into
        // 0xFF88 before the shift, so no sign bits spread into the rest of the value.
        g_fViewDistance = row.fStart;
        (void)PostMan(nullptr, WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<uint16_t>(row.nDelta)) << 16,
                      0);
        EXPECT_FLOAT_EQ(g_fViewDistance, row.fExpected) << row.fStart << " " << row.nDelta;
        EXPECT_FLOAT_EQ(camera.m_fDistance, row.fExpected);
    }
    // Without a level the wheel changes nothing.
    g_bLevelLoaded.store(false);
    g_fViewDistance = 100.0f;
    (void)PostMan(nullptr, WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<uint16_t>(-120)) << 16, 0);
    EXPECT_FLOAT_EQ(g_fViewDistance, 100.0f);
}

TEST_F(PostManTest, IdleTimeResetsOnKeysAndOnMovesOfMoreThanOnePixel) {
    auto Move = [](int x, int y) { (void)PostMan(nullptr, WM_MOUSEMOVE, 0, MAKELPARAM(x, y)); };
    g_fIdleTime = 50.0f;
    Move(100, 100);  // the first move only remembers
    EXPECT_FLOAT_EQ(g_fIdleTime, 50.0f);
    // One pixel along either axis counts as no movement, so the idle time stays. The two moves of
    // two pixels further down, one along x and one along y, each reset it.
    Move(101, 100);
    Move(100, 99);
    EXPECT_FLOAT_EQ(g_fIdleTime, 50.0f);
    Move(102, 100);
    EXPECT_FLOAT_EQ(g_fIdleTime, 0.0f);
    g_fIdleTime = 50.0f;
    Move(102, 98);
    EXPECT_FLOAT_EQ(g_fIdleTime, 0.0f);

    for (UINT msg : {WM_KEYDOWN, WM_CHAR}) {
        g_fIdleTime = 50.0f;
        (void)PostMan(nullptr, msg, 'A', 0);
        EXPECT_FLOAT_EQ(g_fIdleTime, 0.0f);
    }
    g_fIdleTime = 179.9f;
    EXPECT_FALSE(IsIdleTimeout());
    // The limit is inclusive: exactly 180 already counts as a timeout.
    g_fIdleTime = 180.0f;
    EXPECT_TRUE(IsIdleTimeout());
}

TEST_F(PostManTest, TheMuzzleFollowsTheMuzzleDataAndTheShotCounter) {
    struct CRow {
        int nSeat;
        bool bEntry;
        int nBytes;
        uint16_t nCounter;
        int nExpectedMuzzle;  // -1: nothing fires
    };
    // Each muzzle takes four bytes, and the shot counter modulo the number of whole muzzles picks
    // one. With 8 bytes and counter 3 that is 3 % 2 = 1; with 12 bytes and 65535 it is 65535 % 3 =
    // 0. Three bytes hold no whole muzzle, so nothing fires, just as without a seat or a weapon
    // entry.
    const CRow rows[] = {
        {-1, true, 8, 3, -1}, {2, false, 8, 3, -1}, {2, true, 0, 3, -1},
        {2, true, 3, 3, -1},  {2, true, 4, 3, 0},   {2, true, 7, 9, 0},
        {2, true, 8, 3, 1},   {2, true, 12, 7, 1},  {2, true, 12, 65535, 0},
    };
    int nDummyUnit = 0;
    for (const CRow& row : rows) {
        client_fakes::Reset();
        State().nLocalSeat = row.nSeat;
        State().bWeaponEntry = row.bEntry;
        State().nMuzzleBytes = row.nBytes;
        State().nShotCounter = row.nCounter;
        // The message returns 0 whether or not a shot results, so the fires list is what tells the
        // rows apart. The lParam of 1 comes back as the shot's nRow.
        EXPECT_EQ(PostMan(nullptr, WM_UNIT_WEAPON_FIRE, reinterpret_cast<WPARAM>(&nDummyUnit), 1), 0);
        if (row.nExpectedMuzzle < 0) {
            EXPECT_TRUE(State().fires.empty()) << row.nBytes;
            continue;
        }
        ASSERT_EQ(State().fires.size(), 1u) << row.nBytes;
        EXPECT_EQ(State().fires[0].nMuzzle, row.nExpectedMuzzle) << row.nBytes << " " << row.nCounter;
        EXPECT_EQ(State().fires[0].nSeat, row.nSeat);
        EXPECT_EQ(State().fires[0].nRow, 1);
        EXPECT_EQ(State().fires[0].nShooter, 0);  // no session
    }
    client_fakes::Reset();
    // The seat and one muzzle's bytes are set so that neither of them can be the reason why
    // nothing fires below.
    State().nLocalSeat = 0;
    State().nMuzzleBytes = 4;
    EXPECT_EQ(OnUnitWeaponFire(nullptr, 0), 1);  // no unit: nothing
    EXPECT_TRUE(State().fires.empty());
}

TEST_F(PostManTest, LinesFromAWorkerArriveInOrderAndTheWorkerWaitsForEach) {
    CClientTestWindow window;
    ASSERT_NE(window.Get(), nullptr);
    CConsole console;
    g_pConsole = &console;
    const char* lines[] = {"first from the worker", "second from the worker", "third from the worker"};
    // Only the worker writes this, and the main thread reads it after the join, so it needs no
    // lock.
    std::vector<bool> formattedOnReturn;
    std::atomic<bool> bDone{false};
    HWND hWnd = window.Get();
    std::thread worker([&] {
        for (const char* szLine : lines) {
            (void)SendMessageA(hWnd, WM_LOG_MESSAGE, reinterpret_cast<WPARAM>(szLine), kLogGame);
            // The send returns only once the line was formatted on the main thread.
            const std::string strStatus = g_szStatusText;
            // The status text must end with the line and be longer than it, because the tag and
            // the stamp come first.
            formattedOnReturn.push_back(
                strStatus.size() > std::strlen(szLine) &&
                strStatus.compare(strStatus.size() - std::strlen(szLine), std::string::npos, szLine) == 0);
        }
        bDone.store(true);
    });
    MSG msg;
    // SendMessageA blocks the worker until this thread, which owns the window, handles the
    // message, and that happens inside PeekMessageA. Joining without this loop would leave both
    // threads waiting for each other. The pass limit bounds the loop.
    for (int nPass = 0; !bDone.load() && nPass < 200000; ++nPass) {
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
        std::this_thread::yield();
    }
    worker.join();
    EXPECT_EQ(formattedOnReturn, (std::vector<bool>{true, true, true}));
    const auto listed = console_fakes::ListLines();
    ASSERT_EQ(listed.size(), 3u);
    // The clock is not pinned here, so only the text is searched for and the stamp is left out.
    for (int i = 0; i < 3; ++i) EXPECT_NE(listed[i].find(lines[i]), std::string::npos) << listed[i];
}

}  // namespace
