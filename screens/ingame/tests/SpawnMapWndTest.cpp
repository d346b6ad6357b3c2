// The spawn map: its number glyphs, the spawn marks' hit rectangles at two display sizes, the
// choice of a mark and what clears it, the legend's counts, and the spawn button against a local
// test server's room.
#include <gtest/gtest.h>
#include <kv/win32/Input.h>
#include <kv/win32/Message.h>

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/renderer/Renderer.h"
#include "game/leveldata/ControlPoint.h"
#include "game/leveldata/LevelBox.h"
#include "game/leveldata/LevelFlags.h"
#include "game/leveldata/PlayerSpawn.h"
#include "net/commands/GameCommand.h"
#include "net/services/SpawnMapWnd.h"
#include "net/session/ClientSession.h"
#include "net/session/RoomRecords.h"
#include "net/session/tests/fakes/GameRendererFake.h"
#include "net/session/tests/fakes/SessionScreensFake.h"
#include "screens/ingame/SpawnMapDraw.h"
#include "screens/lobby/tests/LobbyServerSupport.h"
#include "tools/kvserver/ReceivedTraffic.h"

namespace {

bool operator==(const CRectangle& a, const CRectangle& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::string Text(const CRectangle& rc) {
    return "(" + std::to_string(rc.left) + ", " + std::to_string(rc.top) + ")-(" + std::to_string(rc.right) + ", " +
           std::to_string(rc.bottom) + ")";
}

LPARAM At(int x, int y) {
    return MAKELPARAM(x, y);
}

void DrawFrames(CSpawnMapWnd& wnd, UINT nWidth, UINT nHeight) {
    CRenderer& renderer = room_fakes::Renderer();
    renderer.m_d3dsdBackBuffer.Width = nWidth;
    renderer.m_d3dsdBackBuffer.Height = nHeight;
    ASSERT_EQ(renderer.BeginScene(), D3D_OK);
    (void)wnd.Render(&renderer);
    (void)wnd.Render(&renderer);
    (void)renderer.EndScene();
}

void RestoreRenderer() {
    CRenderer& renderer = room_fakes::Renderer();
    renderer.m_d3dsdBackBuffer.Width = 1024;
    renderer.m_d3dsdBackBuffer.Height = 768;
    (void)renderer.SetTexture(0, nullptr);
}

TEST(SpawnMapNumbers, TheLastTwoDigitsWithTheLeadingZeroRule) {
    struct Row {
        int nValue, nSize, nLeading;
        std::vector<int> digits, offsets;
    } rows[] = {
        {123, 1, 1, {2, 3}, {0, 14}},  // only the last two digits
        {7, 3, 1, {0, 7}, {0, 23}},    // the countdown's leading zero
        {7, 1, 0, {7}, {0}},           // no leading zero: the units digit moves left
        {7, 1, 2, {7}, {14}},          // another leading value leaves a blank
        {40, 0, 0, {4, 0}, {0, 8}},
        {-305, 2, 1, {0, 5}, {0, 18}},  // a negative value shows its magnitude's digits
        {9, 4, 1, {}, {}},              // no such glyph size
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.nValue) + " size " + std::to_string(row.nSize));
        spawnmap::CDigitGlyph glyphs[2];
        const int nCount = spawnmap::NumberGlyphs(row.nValue, row.nSize, row.nLeading, glyphs);
        ASSERT_EQ(nCount, static_cast<int>(row.digits.size()));
        for (int i = 0; i < nCount; ++i) {
            EXPECT_EQ(glyphs[i].nDigit, row.digits[i]);
            EXPECT_EQ(glyphs[i].nOffset, row.offsets[i]);
            EXPECT_EQ(glyphs[i].u, 226 + (glyphs[i].nWidth + 2) * row.digits[i]);
            EXPECT_LE(glyphs[i].u + glyphs[i].nWidth, spawnmap::kAtlasSide);
            EXPECT_LE(glyphs[i].v + glyphs[i].nHeight, spawnmap::kAtlasSide);
        }
    }
    spawnmap::CDigitGlyph big[2];
    ASSERT_EQ(spawnmap::NumberGlyphs(7, 3, 1, big), 2);
    EXPECT_EQ(big[1].u, 226 + 25 * 7);
    EXPECT_EQ(big[1].v, 151);
    EXPECT_EQ(big[1].nHeight, 30);
}

// A 1000 x 1000 level with four spawn points: A under side 0's point, B under side 1's, C under no
// point and D under a point of no side; the local player on side 0 in a room of kind 2.
class SpawnMapTest : public lobby_test::LobbyBoxFixture {
protected:
    static constexpr int kOwnSlot = 3;

    void SetUp() override {
        LobbyBoxFixture::SetUp();
        if (HasFatalFailure()) return;
        g_vMapMin = CVector3(0.0f, 0.0f, 0.0f);
        g_vMapMax = CVector3(1000.0f, 0.0f, 1000.0f);
        AddSpawn(500.0f, 500.0f);  // A
        AddSpawn(250.0f, 750.0f);  // B
        AddSpawn(900.0f, 100.0f);  // C
        AddSpawn(100.0f, 100.0f);  // D
        AddPoint(0, {0});
        AddPoint(1, {1});
        AddPoint(-1, {3});
        g_bLevelLoaded = 1;
        ResetAllSlots(nullptr);
        m_session.ownSlot.slotIndex = kOwnSlot;
        m_session.room.roomKind = 2;
        m_session.room.playerLimit = 16;
        SetSlot(kOwnSlot, 0, 2);
        g_pClientSession = &m_session;
        g_nSelectedSpawnPoint = -1;
        ASSERT_EQ(m_wnd.Create(nullptr), 1);
        (void)m_wnd.SetState(CGUIWindow::kStateShown);
    }
    void TearDown() override {
        g_pClientSession = nullptr;
        g_bLevelLoaded = 0;
        g_nSelectedSpawnPoint = -1;
        ResetAllSlots(nullptr);
        for (ControlPoint* p : LevelData::ControlPoints) delete p;
        LevelData::ControlPoints.clear();
        for (PlayerSpawn* p : g_PlayerSpawns) delete p;
        g_PlayerSpawns.clear();
        g_vMapMin = g_vMapMax = CVector3(0.0f, 0.0f, 0.0f);
        RestoreRenderer();
        LobbyBoxFixture::TearDown();
    }

    static void AddSpawn(float x, float z) {
        auto* p = new PlayerSpawn;
        p->transform.position = CVector3(x, 0.0f, z);
        g_PlayerSpawns.push_back(p);
    }
    static void AddPoint(int nTeam, std::initializer_list<int> spawns) {
        auto* p = new ControlPoint;
        p->team = nTeam;
        for (int i : spawns) p->spawns.push_back(g_PlayerSpawns[static_cast<std::size_t>(i)]);
        LevelData::ControlPoints.push_back(p);
    }
    static void SetSlot(int nSlot, int nTeam, int nBranch) {
        g_RoomSlots[nSlot].slotIndex = nSlot;
        g_RoomSlots[nSlot].team = nTeam;
        g_RoomSlots[nSlot].sideTeam = nTeam;
        g_RoomSlots[nSlot].roundStats.branch = nBranch;
    }
    // Two frames at the display size on the game's renderer, which the sprites reach: the first
    // places the window, the second draws it there.
    void Frames(UINT nWidth, UINT nHeight) { DrawFrames(m_wnd, nWidth, nHeight); }

    CClientSession m_session;
    CSpawnMapWnd m_wnd;
};

TEST_F(SpawnMapTest, OwnSideMarksGetHitRectanglesAtExactPixelsAtBothDisplaySizes) {
    struct Row {
        UINT nWidth, nHeight;
        CRectangle window, markA;
    } rows[] = {
        // (500, 500) projects to (480 + 264, 55 + 332); the mark is 64 x 64 around it.
        {1024, 768, {480, 55, 1009, 716}, {712, 355, 776, 419}},
        // Every length times 1.25: a height of 1024 counts as 960.
        {1280, 1024, {600, 68, 1261, 894}, {890, 443, 970, 523}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.nWidth) + " x " + std::to_string(row.nHeight));
        Frames(row.nWidth, row.nHeight);
        CRectangle rc;
        (void)m_wnd.GetWindowRect(&rc);
        EXPECT_TRUE(rc == row.window) << Text(rc);
        // Only A is side 0's: B is the other side's, C and D are neutral.
        ASSERT_EQ(m_wnd.m_HitRects.size(), 1u);
        EXPECT_TRUE(m_wnd.m_HitRects[0] == row.markA) << Text(m_wnd.m_HitRects[0]);
        EXPECT_EQ(m_wnd.m_HitIds, std::vector<int>{0});
    }
    // Side 1 sees only B's mark.
    g_RoomSlots[kOwnSlot].sideTeam = 1;
    Frames(1024, 768);
    EXPECT_EQ(m_wnd.m_HitIds, std::vector<int>{1});
}

TEST_F(SpawnMapTest, AChoiceOfTheOtherSideIsClearedAtTheNextFrame) {
    g_nSelectedSpawnPoint = 0;
    Frames(1024, 768);
    EXPECT_EQ(g_nSelectedSpawnPoint, 0) << "the own side's point stays chosen";
    g_nSelectedSpawnPoint = 1;
    Frames(1024, 768);
    EXPECT_EQ(g_nSelectedSpawnPoint, -1);
    // A neutral point is not the player's side either; a player without a side keeps whatever is
    // chosen.
    g_nSelectedSpawnPoint = 2;
    Frames(1024, 768);
    EXPECT_EQ(g_nSelectedSpawnPoint, -1);
    g_RoomSlots[kOwnSlot].sideTeam = 2;
    g_nSelectedSpawnPoint = 1;
    Frames(1024, 768);
    EXPECT_EQ(g_nSelectedSpawnPoint, 1);
    EXPECT_TRUE(m_wnd.m_HitRects.empty()) << "no side, no clickable mark";
}

TEST_F(SpawnMapTest, ASkippedSpawnLayerLeavesNoHitRectangle) {
    struct Row {
        const char* szCase;
        void (*pfnSkip)(CClientSession&);
    } rows[] = {
        {"room kind 1", [](CClientSession& s) { s.room.roomKind = 1; }},
        {"no session", [](CClientSession&) { g_pClientSession = nullptr; }},
        {"no level", [](CClientSession&) { g_bLevelLoaded = 0; }},
        {"a box without extent", [](CClientSession&) { g_vMapMax.z = g_vMapMin.z; }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.szCase);
        Frames(1024, 768);
        ASSERT_EQ(m_wnd.m_HitRects.size(), 1u);
        row.pfnSkip(m_session);
        Frames(1024, 768);
        EXPECT_TRUE(m_wnd.m_HitRects.empty());
        EXPECT_TRUE(m_wnd.m_HitIds.empty());
        // A click where A's mark was chooses nothing.
        (void)m_wnd.MsgProc(WM_LBUTTONDOWN, 0, At(744, 387));
        EXPECT_EQ(g_nSelectedSpawnPoint, -1);
        m_session.room.roomKind = 2;
        g_pClientSession = &m_session;
        g_bLevelLoaded = 1;
        g_vMapMax.z = 1000.0f;
    }
}

TEST_F(SpawnMapTest, AClickChoosesAnOwnMarkAndNothingElse) {
    Frames(1024, 768);
    (void)m_wnd.MsgProc(WM_LBUTTONDOWN, 0, At(540, 600));  // on the map, on no mark
    EXPECT_EQ(g_nSelectedSpawnPoint, -1);
    (void)m_wnd.MsgProc(WM_LBUTTONDOWN, 0, At(616, 259));  // B's centre: the other side's
    EXPECT_EQ(g_nSelectedSpawnPoint, -1);
    EXPECT_EQ(m_wnd.MsgProc(WM_LBUTTONDOWN, 0, At(776, 419)), 2) << "inside the window";  // A's corner
    EXPECT_EQ(g_nSelectedSpawnPoint, 0);

    // Lists of different lengths choose nothing; nor does an id that names no spawn of this level.
    g_nSelectedSpawnPoint = -1;
    m_wnd.m_HitIds.push_back(1);
    (void)m_wnd.MsgProc(WM_LBUTTONDOWN, 0, At(744, 387));
    EXPECT_EQ(g_nSelectedSpawnPoint, -1);
    m_wnd.m_HitIds = {7};
    (void)m_wnd.MsgProc(WM_LBUTTONDOWN, 0, At(744, 387));
    EXPECT_EQ(g_nSelectedSpawnPoint, -1);
}

TEST_F(SpawnMapTest, AChoiceFromAMapWithMoreSpawnPointsIsGoneOnTheNextMap) {
    Frames(1024, 768);
    g_nSelectedSpawnPoint = 3;
    // The next map has two spawn points: the old hit list still names id 0 at A's place, but
    // the frame rebuilds it and drops the old choice.
    for (std::size_t i = 2; i < g_PlayerSpawns.size(); ++i) delete g_PlayerSpawns[i];
    g_PlayerSpawns.resize(2);
    LevelData::ControlPoints[2]->spawns.clear();
    Frames(1024, 768);
    EXPECT_EQ(g_nSelectedSpawnPoint, -1);
}

TEST_F(SpawnMapTest, TheLegendCountsTheOwnTeamPerBranch) {
    SetSlot(5, 0, 2);
    SetSlot(6, 0, 4);
    SetSlot(7, 1, 2);   // the other team
    SetSlot(8, 0, 7);   // no such branch
    SetSlot(9, 5, 0);   // no such team
    SetSlot(20, 0, 0);  // beyond the room's 16 slots
    g_RoomSlots[10].team = 0;  // a free slot of the own team
    g_RoomSlots[10].roundStats.branch = 1;
    int nCounts[CSpawnMapWnd::kBranches] = {};
    CSpawnMapWnd::CountTeamBranches(nCounts);
    EXPECT_EQ(std::vector<int>(std::begin(nCounts), std::end(nCounts)), (std::vector<int>{0, 0, 2, 0, 1}));
    g_pClientSession = nullptr;
    CSpawnMapWnd::CountTeamBranches(nCounts);
    EXPECT_EQ(std::vector<int>(std::begin(nCounts), std::end(nCounts)), (std::vector<int>{0, 0, 0, 0, 0}));
}

// The spawn button in a room of the local test server: what reaches the server is the in-game
// command 100 with the grid's branch.
class SpawnButtonOnServerTest : public lobby_test::CLobbyServerFixture {
protected:
    void SetUp() override {
        lobby_test::CLobbyServerFixture::SetUp();
        if (HasFatalFailure()) return;
        m_server.RecordInto(&m_traffic);
        ASSERT_NO_FATAL_FAILURE(EnterLobby(1));
        CRoomInfo room;
        std::snprintf(room.title, sizeof room.title, "%s", "Den");
        room.playerLimit = 16;
        room.value3 = 1;  // the create form's choice of 16 places
        ASSERT_TRUE(g_pClientSession->requests.SendCreateRoom(room, false));
        ASSERT_TRUE(Pump([] { return g_pClientSession->ownSlot.roomNumber >= 0; }));
        session_fakes::SetEquipScreensPresent(true);
        session_fakes::SetEquipGridBranch(3);
        ASSERT_EQ(m_wnd.Create(nullptr), 1);
        (void)m_wnd.SetState(CGUIWindow::kStateShown);
        DrawFrames(m_wnd, 1024, 768);
    }
    void TearDown() override {
        RestoreRenderer();
        session_fakes::Reset();
        m_server.RecordInto(nullptr);
        lobby_test::CLobbyServerFixture::TearDown();
    }
    // The in-game command 100 lines the server received since the mark.
    std::vector<std::string> SpawnCommands(std::size_t nMark) const {
        std::vector<std::string> out;
        for (std::size_t i = nMark; i < m_traffic.lines.size(); ++i) {
            const std::string& line = m_traffic.lines[i].text;
            int nOpcode = 0, nSlot = 0, nRoom = 0, nType = 0, nCommand = 0;
            if (std::sscanf(line.c_str(), "%d %d %d %d %d", &nOpcode, &nSlot, &nRoom, &nType, &nCommand) == 5 &&
                nOpcode == kGameCommandOpcode && nCommand == CSpawnMapWnd::kSpawnCommand)
                out.push_back(line);
        }
        return out;
    }

    kvserver::ReceivedTraffic m_traffic;
    CSpawnMapWnd m_wnd;
};

TEST_F(SpawnButtonOnServerTest, PressAndReleaseOrEnterSendTheBranchOnceWhileTheButtonIsOffered) {
    // The button at 1024 x 768: (861, 664)-(988, 692) on the screen.
    constexpr int kBx = 900, kBy = 675, kOffX = 600, kOffY = 300;
    struct Row {
        const char* szCase;
        int nState;
        std::vector<std::pair<UINT, LPARAM>> messages;
        WPARAM key;
        bool bSent;
        int nStateAfter;
    } rows[] = {
        {"press and release", 0, {{WM_LBUTTONDOWN, At(kBx, kBy)}, {WM_LBUTTONUP, At(kBx, kBy)}}, 0, true, -1},
        {"hover, press and release", 1, {{WM_LBUTTONDOWN, At(kBx, kBy)}, {WM_LBUTTONUP, At(kBx, kBy)}}, 0, true, -1},
        {"release while pressed", 2, {{WM_LBUTTONUP, At(kBx, kBy)}}, 0, true, -1},
        {"not offered: press and release", -1, {{WM_LBUTTONDOWN, At(kBx, kBy)}, {WM_LBUTTONUP, At(kBx, kBy)}}, 0,
         false, -1},
        {"release without a press", 0, {{WM_LBUTTONUP, At(kBx, kBy)}}, 0, false, 0},
        {"press, leave, release outside", 0,
         {{WM_LBUTTONDOWN, At(kBx, kBy)}, {WM_MOUSEMOVE, At(kOffX, kOffY)}, {WM_LBUTTONUP, At(kOffX, kOffY)}}, 0, false,
         0},
        {"move over the button", 0, {{WM_MOUSEMOVE, At(kBx, kBy)}}, 0, false, 1},
        {"move over while not offered", -1, {{WM_MOUSEMOVE, At(kBx, kBy)}}, 0, false, -1},
        {"move off the hovered button", 1, {{WM_MOUSEMOVE, At(kOffX, kOffY)}}, 0, false, 0},
        {"Enter without hover", 0, {}, VK_RETURN, true, -1},
        {"Enter while pressed", 2, {}, VK_RETURN, true, -1},
        {"Enter while not offered", -1, {}, VK_RETURN, false, -1},
        {"another key", 0, {}, VK_SPACE, false, 0},
        {"press outside the window", 0, {{WM_LBUTTONDOWN, At(100, 100)}}, 0, false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.szCase);
        const std::size_t nMark = m_traffic.lines.size();
        m_wnd.m_nButtonState = row.nState;
        for (const auto& [msg, lParam] : row.messages) (void)m_wnd.MsgProc(msg, 0, lParam);
        if (row.key != 0) (void)m_wnd.MsgProc(WM_KEYDOWN, row.key, 0);
        EXPECT_EQ(m_wnd.m_nButtonState, row.nStateAfter);
        // A sent command is relayed back to the room: once it is back, the server has it.
        if (row.bSent) {
            ASSERT_TRUE(Pump([&] { return !SpawnCommands(nMark).empty(); }));
        }
        ASSERT_TRUE(Pump([] { return true; }));
        const std::vector<std::string> sent = SpawnCommands(nMark);
        ASSERT_EQ(sent.size(), row.bSent ? 1u : 0u);
        if (!row.bSent) continue;
        const std::string strHeader = std::to_string(kGameCommandOpcode) + " " +
                                      std::to_string(g_pClientSession->ownSlot.slotIndex) + " " +
                                      std::to_string(g_pClientSession->ownSlot.roomNumber) + " 2 100 0 0 3 0 ";
        EXPECT_EQ(sent[0].rfind(strHeader, 0), 0u) << sent[0];
    }
    // A second Enter after the send does nothing until the button is offered again.
    const std::size_t nMark = m_traffic.lines.size();
    m_wnd.m_nButtonState = 0;
    (void)m_wnd.MsgProc(WM_KEYDOWN, VK_RETURN, 0);
    (void)m_wnd.MsgProc(WM_KEYDOWN, VK_RETURN, 0);
    ASSERT_TRUE(Pump([&] { return !SpawnCommands(nMark).empty(); }));
    ASSERT_TRUE(Pump([] { return true; }));
    EXPECT_EQ(SpawnCommands(nMark).size(), 1u);
}

}  // namespace
