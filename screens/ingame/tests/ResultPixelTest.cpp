// Real pixels (gl backend on llvmpipe, offscreen SDL) of the round result and the score board after
// the local test server's lines: two players on the two teams of a room in channel 2, the game
// started and ended by the master, the result line (0x7560) and the board's answer (0x7550) read by
// the client's handlers; the windows drawn from the generated atlases and left as
// test-output/screens/game-result.png and score-board.png for a reader.
#include <kv/win32/Time.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/script/Script.h"
#include "engine/services/GameGlobals.h"
#include "net/commands/GameCommand.h"
#include "net/commands/tests/fakes/CommandWorldFake.h"
#include "net/keys/SessionKeys.h"
#include "net/services/LobbyScreens.h"
#include "net/session/ClientSession.h"
#include "net/session/RoomRecords.h"
#include "net/session/tests/fakes/GameRendererFake.h"
#include "net/session/tests/fakes/SessionScreensFake.h"
#include "render/effects/tests/damage/DamageEffectFakes.h"
#include "screens/ingame/GameResultWnd.h"
#include "screens/ingame/ScoreBoardWnd.h"
#include "screens/lobby/tests/LobbyServerSupport.h"
#include "tools/kvserver/Accounts.h"
#include "tools/kvserver/tests/WireClient.h"
#include "ui/toolkit/tests/ScreenPixels.h"

namespace {

using kvserver::testing::CWireClient;
using kvserver::testing::Tokens;

constexpr UINT kResultFrameSize = 1024;
constexpr std::uint32_t kResultClear = 0xFF101820u;
constexpr int kRoomLimit = 16;              // the create request asks for it (choice 1)
constexpr int kRivalSlot = kRoomLimit / 2;  // the first slot of team B
constexpr const char* kRivalPassword = "Riv4lSecret";

// A room command line (0x7530) as a client sends it: sender slot, room, type, command, then the
// reserves.
std::string CommandLine(int nSlot, int nRoom, int nType, int nCommand, std::vector<int> reserves = {}) {
    reserves.resize(8, 0);
    std::string s = "30000 " + std::to_string(nSlot) + " " + std::to_string(nRoom) + " " +
                    std::to_string(nType) + " " + std::to_string(nCommand) + " 0 0";
    for (int n : reserves) s += " " + std::to_string(n);
    return s;
}

class ResultPixelOnServerTest : public lobby_test::CLobbyServerFixture {
protected:
    void SetUp() override {
        CLobbyServerFixture::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_NO_FATAL_FAILURE(screen_pixels::WriteContentFiles(
            m_tree, {"Texture\\UI\\Temp\\Interface.dds", "Texture\\UI\\Temp\\ReadyPanels.dds",
                     "Texture\\UI\\Temp\\HudSecond.dds", "Texture\\UI\\Temp\\HudThird.dds",
                     "Texture\\UI\\Temp\\QuickSelect.dds", "Texture\\UI\\Temp\\Window06.dds",
                     "Texture\\UI\\Temp\\Level.dds", "Data\\Dodum13.fnt", "Data\\Dodum13_b.fnt",
                     "Data\\HYHeadLineM13.fnt", "Data\\MS PGothic13.fnt"}));
        const std::string script =
            "tex1 = 'UI\\\\Temp\\\\Interface.dds' tex6 = 'UI\\\\Temp\\\\ReadyPanels.dds' "
            "tex18 = 'UI\\\\Temp\\\\HudSecond.dds' tex31 = 'UI\\\\Temp\\\\HudThird.dds' "
            "tex7 = 'UI\\\\Temp\\\\QuickSelect.dds' " +
            screen_pixels::TextRowsScript();
        ASSERT_STREQ(RunScriptString(script.c_str()), "::PROCESS SUCCESS");
        ASSERT_TRUE(m_server.Core().AddAccount(kvserver::MakeAccount("rival", kRivalPassword, "Rival", 32)));
        command_fakes::Get().localIndex = -1;
        damage_fakes::Reset();  // no local soldier: the board stays shown
        // The static windows stand hidden, as the UI manager leaves them.
        (void)g_GameResultWnd.SetState(CGUIWindow::kStateHidden);
        (void)g_ScoreBoardWnd.SetState(CGUIWindow::kStateHidden);
        ASSERT_NO_FATAL_FAILURE(EnterLobby(2));
        ASSERT_NO_FATAL_FAILURE(OpenRoomWithARival());
        ASSERT_NO_FATAL_FAILURE(m_device.Open(room_fakes::Renderer(), "KvResultPixel", kResultFrameSize));
        m_bOpen = true;
        m_fSavedFrameTime = g_fFrameTime;
    }
    void TearDown() override {
        g_fFrameTime = m_fSavedFrameTime;
        if (m_bOpen) m_device.Close(true);
        m_pRival.reset();
        command_fakes::Get().localIndex = -1;
        CLobbyServerFixture::TearDown();
    }

    // The player's room of kRoomLimit, and a second account that joins it, moves to team B and is
    // ready; then the master's start, until the server runs the game.
    void OpenRoomWithARival() {
        CClientSession& session = *g_pClientSession;
        CRoomInfo room;
        std::snprintf(room.title, sizeof room.title, "%s", "Pitch");
        room.playerLimit = kRoomLimit;
        room.value3 = 1;  // the create form's choice of 16 places
        ASSERT_TRUE(session.requests.SendCreateRoom(room, false));
        ASSERT_TRUE(Pump([] { return g_pClientSession->ownSlot.roomNumber >= 0; }));
        m_nRoom = session.ownSlot.roomNumber;

        CWireClient auth(m_server, m_server.Ports().nAuth);
        (void)auth.NextOf(0x1200);
        auth.Send(std::string("4352 0 rival ") + kRivalPassword + " NULL Rival 0 20 NULL");
        const std::string answer = auth.NextOf(0x1100);
        m_pRival = std::make_unique<CWireClient>(m_server, m_server.Ports().nLobby);
        m_pRival->Send(std::string("24832 ") + kHelloToken + " 1");
        (void)m_pRival->NextOf(0x6100);
        m_pRival->Send(kvserver::testing::LoginLine("rival", 32, answer));
        ASSERT_EQ(Tokens(m_pRival->NextOf(0x6200)).at(2), "1");
        m_pRival->Send("28673 2");
        ASSERT_EQ(Tokens(m_pRival->NextOf(0x7001)).at(2), "1");
        m_pRival->Send("29456 " + std::to_string(m_nRoom) + " NULL");
        (void)m_pRival->NextOf(0x7310);
        m_pRival->Send(CommandLine(1, m_nRoom, 2, 56, {1}));  // to the first free slot of team B
        m_pRival->Send(CommandLine(kRivalSlot, m_nRoom, 2, 50));
        ASSERT_TRUE(Pump([this] {
            const kvserver::Room* p = m_server.Core().FindRoom(m_nRoom);
            return p != nullptr && p->slots[std::size_t{kRivalSlot}].nUser >= 0 &&
                   p->slots[std::size_t{kRivalSlot}].bReady;
        }));

        // The client has the rival's move and ready mark before the start.
        ASSERT_TRUE(Pump([] {
            return g_RoomSlots[kRivalSlot].slotIndex == kRivalSlot && g_RoomSlots[kRivalSlot].ready != 0;
        }));

        GameCommand start;
        start.iSlot = session.ownSlot.slotIndex;
        start.iRoom = m_nRoom;
        start.iType = 1;
        start.iCommand = 1;
        ASSERT_TRUE(session.requests.SendGameCommand(&start));
        ASSERT_TRUE(Pump([this] {
            const kvserver::Room* p = m_server.Core().FindRoom(m_nRoom);
            return p != nullptr && p->nState == 2;
        }));
    }
    bool Recorded(const std::string& call) const {
        for (const std::string& c : session_fakes::Calls())
            if (c.rfind(call, 0) == 0) return true;
        return false;
    }
    std::vector<std::uint32_t> DrawFrame() { return m_device.DrawAndRead(kResultClear); }
    // Pixels that differ between two frames in a rectangle of the layout, which the windows draw
    // unscaled on this back buffer (its width is the layout's).
    int Changed(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b, int l, int t, int r,
                int bottom) const {
        return m_device.ChangedIn(a, b, l, t, r, bottom);
    }
    // The pixels of the place row at (x, y) that differ from those of the row at (x, yRef): an
    // empty place shows its background alone, the same as every other empty place of its column.
    int RowDifferences(const std::vector<std::uint32_t>& px, int x, int y, int yRef) const {
        int n = 0;
        for (int dy = 0; dy < kPlaceHeight; ++dy)
            for (int dx = 0; dx < kPlaceWidth; ++dx)
                n += m_device.PixelAt(px, x + dx, y + dy) != m_device.PixelAt(px, x + dx, yRef + dy) ? 1 : 0;
        return n;
    }
    // Places of a column: 448 x 27 rows every 30 pixels from y 184, eight a team.
    static constexpr int kPlaceWidth = 448, kPlaceHeight = 27, kPlaceTop = 184, kPlacePitch = 30, kPlaces = 8;

    screen_pixels::CScreenDevice m_device;
    bool m_bOpen = false;
    float m_fSavedFrameTime = 0.0f;
    int m_nRoom = -1;
    std::unique_ptr<CWireClient> m_pRival;
};

TEST_F(ResultPixelOnServerTest, TheResultLineAndTheBoardsAnswerOnTwoTeams) {
    CClientSession& session = *g_pClientSession;
    const int nOwn = session.ownSlot.slotIndex;
    ASSERT_GE(nOwn, 0);
    ASSERT_LT(nOwn, kRivalSlot) << "the master stays in team A";
    CRenderer& r = room_fakes::Renderer();

    // The master ends the game: the server's result line pays both players and names the master.
    session_fakes::Calls().clear();
    ASSERT_TRUE(ingame::SendEndGame());
    ASSERT_TRUE(Pump([this] { return Recorded("GameResult "); }));
    EXPECT_EQ(g_RoomSlots[nOwn].roundStats.earned, 100);
    EXPECT_EQ(g_RoomSlots[kRivalSlot].roundStats.earned, 100);
    EXPECT_EQ(session.room.masterSlot, nOwn);

    // An event bonus of 30 % on the Ridoz and a premium account: the earnings show both.
    session.bonusRate1 = 0.3f;
    session.premiumFlag = 1;
    CGameResultWnd result;
    ASSERT_EQ(result.Create(&r), 1);
    result.SetShown(timeGetTime(), 1, 1);
    (void)result.SetState(CGUIWindow::kStateShown);
    g_fFrameTime = 5.0f;
    (void)DrawFrame();    // the title and every row arrive
    g_fFrameTime = 0.0f;  // and stay, blinks included, for the frames compared below
    const std::vector<std::uint32_t> px = DrawFrame();
    ASSERT_EQ(px.size(), std::size_t{kResultFrameSize} * kResultFrameSize);
    m_device.Save(px, "screens", "game-result.png");

    // Both teams' first places are drawn and only empty places lie below them; the bonus adds its
    // line and icon to the earnings, and nothing above them changes.
    session.bonusRate1 = 0.0f;
    session.premiumFlag = 0;
    const std::vector<std::uint32_t> plain = DrawFrame();
    EXPECT_GT(Changed(plain, px, 600, 712, 660, 740), 0) << "the bonus icon at (620, 720)";
    EXPECT_EQ(Changed(plain, px, 0, 0, 1024, 660), 0) << "the places above the earnings";
    (void)result.SetState(CGUIWindow::kStateHidden);
    const std::vector<std::uint32_t> hidden = DrawFrame();
    EXPECT_GT(Changed(hidden, px, 21, 184, 469, 208), 0) << "team A's first place";
    EXPECT_GT(Changed(hidden, px, 548, 184, 996, 208), 0) << "team B's first place";
    const int nLastPlace = kPlaceTop + kPlacePitch * (kPlaces - 1);
    for (int k = 1; k < kPlaces - 1; ++k) {
        const int y = kPlaceTop + kPlacePitch * k;
        EXPECT_EQ(RowDifferences(px, 21, y, nLastPlace), 0) << "team A's empty place " << k;
        EXPECT_EQ(RowDifferences(px, 548, y, nLastPlace), 0) << "team B's empty place " << k;
    }
    EXPECT_GT(RowDifferences(px, 21, kPlaceTop, nLastPlace), 0)
        << "team A's first place against its empty ones";
    EXPECT_GT(RowDifferences(px, 548, kPlaceTop, nLastPlace), 0)
        << "team B's first place against its empty ones";
    // The game's end has cleared the world, so what lies behind the window is the room lobby the
    // end showed: the window stands on a calm ground of its own, one colour beside its columns,
    // in the gaps between its places and below them, where nothing behind it shows through.
    const std::uint32_t ground = m_device.PixelAt(px, 8, 300);
    EXPECT_NE(ground, kResultClear) << "what lies behind the window shows beside its columns";
    for (const auto& [x, y] : {std::pair{1012, 300}, std::pair{100, kPlaceTop + kPlaceHeight + 1},
                               std::pair{700, kPlaceTop + kPlacePitch * 3 + kPlaceHeight + 1},
                               std::pair{600, nLastPlace + kPlaceHeight + 20}, std::pair{500, 10}})
        EXPECT_EQ(m_device.PixelAt(px, x, y), ground) << "at " << x << ", " << y;

    // The board in layout T: the server answers the request with the room's counts.
    ASSERT_EQ(CScoreBoardWnd::ChooseLayout(), CScoreBoardWnd::ELayout::Teams);
    session_fakes::Calls().clear();
    ASSERT_TRUE(session.requests.RequestScoreBoard());
    ASSERT_TRUE(Pump([this] { return Recorded("ShowScoreBoard"); }));
    CScoreBoardWnd board;
    ASSERT_EQ(board.Create(&r), 1);
    g_fFrameTime = 5.0f;
    (void)board.SetState(CGUIWindow::kStateHidden);
    const std::vector<std::uint32_t> none = DrawFrame();
    (void)board.SetState(CGUIWindow::kStateShown);
    const std::vector<std::uint32_t> shown = DrawFrame();
    ASSERT_EQ(board.GetState(), CGUIWindow::kStateShown);
    m_device.Save(shown, "screens", "score-board.png");
    // Each team's one player on its first place (y 184), only empty places below them, and the
    // side marks above both columns.
    EXPECT_GT(Changed(none, shown, 21, 184, 469, 214), 0) << "team A's first place";
    EXPECT_GT(Changed(none, shown, 548, 184, 996, 214), 0) << "team B's first place";
    for (int k = 1; k < kPlaces - 1; ++k) {
        const int y = kPlaceTop + kPlacePitch * k;
        EXPECT_EQ(RowDifferences(shown, 21, y, nLastPlace), 0) << "team A's empty place " << k;
        EXPECT_EQ(RowDifferences(shown, 548, y, nLastPlace), 0) << "team B's empty place " << k;
    }
    EXPECT_EQ(Changed(none, shown, 21, nLastPlace + kPlaceHeight, 996, 660), 0) << "below the places";
    EXPECT_GT(Changed(none, shown, 126, 66, 290, 149), 0) << "team A's side mark";
    EXPECT_GT(Changed(none, shown, 727, 66, 891, 149), 0) << "team B's side mark";
}

}  // namespace
