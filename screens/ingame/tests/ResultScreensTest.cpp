// The round result and the score board on the recording renderer: the ranking, the small digits,
// the timers on the fake clock, the earnings lines, the rows each layout draws, the screen effect
// that showing and hiding the board starts, and the heads-up display's rule beside them.
#include <kv/testing/FakeClock.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/script/Script.h"
#include "engine/services/GameGlobals.h"
#include "engine/services/fake/ConsoleSeamsFake.h"
#include "engine/texture/TextureManager.h"
#include "game/leveldata/LevelFlags.h"
#include "game/services/IMEInput.h"
#include "net/commands/tests/fakes/CommandWorldFake.h"
#include "net/services/EquipGrid.h"
#include "net/services/LobbyScreens.h"
#include "net/session/ClientSession.h"
#include "net/session/RoomRecords.h"
#include "net/session/tests/fakes/GameRendererFake.h"
#include "net/session/tests/fakes/SessionScreensFake.h"
#include "render/effects/DamageEffect.h"
#include "render/effects/tests/damage/DamageEffectFakes.h"
#include "screens/ingame/BattleHudRule.h"
#include "screens/ingame/GameResultWnd.h"
#include "screens/ingame/HudCells.h"
#include "screens/ingame/HudWnd.h"
#include "screens/ingame/ResultRanking.h"
#include "screens/ingame/ScoreBoardWnd.h"
#include "screens/lobby/tests/LobbyServerSupport.h"
#include "soldier/chars/Char.h"
#include "tools/kvserver/ReceivedTraffic.h"
#include "ui/panels/LevelPanel.h"
#include "ui/panels/tests/PanelTestSupport.h"
#include "ui/toolkit/WindowManager.h"

// The panels' fixture names its renderer here; the sprites reach it through the session
// recorders' application renderer, which each case points at it.
CRenderer*& panels_test::GameRenderer() {
    // A function-local static starts out null at the first call. The reference it hands out lets
    // the fixture set the pointer as well as read it.
    static CRenderer* s_pRenderer = nullptr;
    return s_pRenderer;
}

namespace {

// One sprite as the log saw it. The texture corner is in texels of a 512-wide atlas, the position
// is the pixel the window asked for, and w is the drawn width, so a case can compare against
// layout numbers directly.
struct CQuad {
    const IDirect3DBaseTexture8* pTexture;
    int u, v;
    float x, y, w;
};

// The cases draw real windows into a recording renderer. A case notes the log's draw count,
// renders one frame, turns the draws after the mark into quads and checks their texels and
// positions. Channel, session, frame time and effects are globals, so SetUp puts them into a known
// state and TearDown undoes them.
class ResultScreensTest : public panels_test::PanelRendererFixture<::testing::Test> {
protected:
    void SetUp() override {
        PanelRendererFixture::SetUp();
        // The order matters from here on: the texture manager must exist before the textures are
        // added, and the script must have named the textures and texts before a case creates a
        // window that uses them.
        GUI::g_GUIWindowList.clear();
        GUI::g_pGUITextureManager.reset(CreateTextureManager());
        ASSERT_TRUE(InitScript());
        // The texN names are bound to the atlases added below, and the m8xx and m950 texts are
        // short words that can be recognised again in the earnings lines, for example m854 in "won
        // : 3000000000 Ridoz !".
        ASSERT_STREQ(RunScriptString("tex6 = 'UI\\\\Temp\\\\Panel.dds' tex18 = 'UI\\\\Temp\\\\Digits.dds' "
                                     "tex31 = 'UI\\\\Temp\\\\Rows.dds' tex7 = 'UI\\\\Temp\\\\Sets.dds' "
                                     "m854 = 'won' m857 = '!' m858 = 'now' m856 = 'exp' m855 = 'cafe' "
                                     "m950 = 'item' m950_1 = 'item2'"),
                     "::PROCESS SUCCESS");
        m_pPanel = AddUiTexture("UI\\Temp\\Panel.dds");
        m_pDigits = AddUiTexture("UI\\Temp\\Digits.dds");
        m_pRows = AddUiTexture("UI\\Temp\\Rows.dds");
        (void)AddUiTexture("UI\\Temp\\Sets.dds");
        (void)AddUiTexture("UI/Temp/Window06.dds");
        (void)AddUiTexture("UI/Temp/Level.dds");
        // The layout's own size, so positions come out unscaled, and a row waiting below the
        // screen stands at y 768.
        m_renderer.m_d3dsdBackBuffer.Width = 1024;
        m_renderer.m_d3dsdBackBuffer.Height = 768;
        room_fakes::SetGameRenderer(&m_renderer);
        // The frame time is a global that the cases overwrite freely, so the value found here is
        // put back in TearDown.
        m_fSavedFrameTime = g_fFrameTime;
        g_ChannelType = 2;
        command_fakes::Get().localIndex = -1;
        damage_fakes::Reset();
        fake::ResetConsoleSeams();
        // The effects live in a global object. One left running by an earlier case would be taken
        // for one that the window under test had started.
        for (int k = 0; k < 7; ++k) g_DamageEffect.Stop(k);
        g_bRoundIntroPending = false;
        // The static windows stand hidden, as the UI manager leaves them.
        (void)g_GameResultWnd.SetState(CGUIWindow::kStateHidden);
        (void)g_ScoreBoardWnd.SetState(CGUIWindow::kStateHidden);
    }
    void TearDown() override {
        // The globals are unhooked first because the renderer and the session are members of this
        // fixture and die with it; a pointer left behind would dangle in the next case.
        room_fakes::SetGameRenderer(nullptr);
        g_pClientSession = nullptr;
        g_fFrameTime = m_fSavedFrameTime;
        g_ChannelType = -1;
        ResetAllSlots(nullptr);
        GUI::g_GUIWindowList.clear();
        (void)m_renderer.SetTexture(0, nullptr);
        // The manager goes only after the renderer's texture stage has been emptied above, so that
        // no texture is still bound when its owner is destroyed.
        GUI::g_pGUITextureManager.reset();
        PanelRendererFixture::TearDown();
    }
    // Turns the draws from index k on into quads; k is the log's DrawCount taken just before the
    // render. Draws that are not triangle strips are passed over, so the result can be shorter
    // than the number of draws.
    std::vector<CQuad> QuadsSince(std::size_t k) const {
        std::vector<CQuad> out;
        for (std::size_t i = k; i < m_pLog->DrawCount(); ++i) {
            if (m_pLog->Draw(i).type != D3DPT_TRIANGLESTRIP) continue;
            const panels_test::CCorner c = panels_test::TopLeftOf(*m_pLog, i);
            const panels_test::CCorner r = panels_test::CornerOf(*m_pLog, i, 3);
            // Adding 0.5 before the cast rounds to the nearest texel, as u * 512 may come out a
            // hair below the whole number. The positions get 0.5 back because the vertices lie
            // half a pixel up and left: a sprite asked for at 100 is logged at 99.5.
            out.push_back({BoundAt(i), static_cast<int>(c.u * 512 + 0.5f), static_cast<int>(c.v * 512 + 0.5f),
                           c.x + 0.5f, c.y + 0.5f, r.x - c.x});
        }
        return out;
    }
    // The row backgrounds (plain or highlighted, 448 wide) of the texture drawn at the left edge.
    std::vector<float> RowsAt(const std::vector<CQuad>& quads, const IDirect3DBaseTexture8* pTexture,
                              float x) const {
        // Texel row 20 is the plain background and 50 the highlighted one. The heights are
        // returned in draw order, so a case can compare the whole list and see a missing, extra or
        // misplaced row at once.
        std::vector<float> ys;
        for (const CQuad& q : quads)
            if (q.pTexture == pTexture && q.u == 0 && (q.v == 20 || q.v == 50) && q.x == x && q.w == 448.0f)
                ys.push_back(q.y);
        return ys;
    }
    // Fills a slot as a player would. The team follows from the room's limit, so playerLimit must
    // be set before the call: with a limit of 10, slot 4 falls to team 0 and slot 5 to team 1.
    // scoreB is the score that the ranking sorts by.
    void Occupy(int nSlot, int nScore) {
        g_RoomSlots[nSlot].slotIndex = nSlot;
        g_RoomSlots[nSlot].team = nSlot < m_session.room.playerLimit / 2 ? 0 : 1;
        g_RoomSlots[nSlot].roundStats.scoreB = nScore;
    }

    // Not installed by SetUp: a case that needs a session points g_pClientSession here itself, and
    // the others run without one.
    CClientSession m_session;
    const IDirect3DBaseTexture8* m_pPanel = nullptr;
    const IDirect3DBaseTexture8* m_pDigits = nullptr;
    const IDirect3DBaseTexture8* m_pRows = nullptr;
    float m_fSavedFrameTime = 0.0f;
};

// Equal scores share a rank and the next one skips the shared places, so 30, 20, 20, 10 ranks as
// 1, 2, 2, 4. Without the tie test each position counts on, and 50, 50, 40 becomes 1, 2, 3. Empty
// slots get rank 0.
TEST(ResultRankingTest, SortsByScoreWithEmptySlotsLastAndCompetitionRanks) {
    struct Row {
        std::vector<int> scores;  // -1: an empty slot
        bool bTieTest;
        std::vector<int> sortedScores, ranks;
    };
    const Row rows[] = {
        {{30, 20, 20, 10}, true, {30, 20, 20, 10}, {1, 2, 2, 4}},
        {{10, 20, 30, 20}, true, {30, 20, 20, 10}, {1, 2, 2, 4}},
        {{50, 40, 50}, true, {50, 50, 40}, {1, 1, 3}},
        {{-1, 5, -1, 7}, true, {7, 5, -1, -1}, {1, 2, 0, 0}},
        {{-5, -1, 0}, true, {0, -5, -1}, {1, 2, 0}},
        {{50, 50, 40}, false, {50, 50, 40}, {1, 2, 3}},
    };
    for (const Row& row : rows) {
        std::vector<ingame::CRankEntry> entries;
        // An empty entry also carries -1 as its score. In the row {-5, -1, 0} a sort by score
        // alone would therefore put the empty slot above the real -5; the occupied flag has to
        // decide first.
        for (std::size_t i = 0; i < row.scores.size(); ++i)
            entries.push_back({static_cast<int>(i), row.scores[i] != -1, row.scores[i], 0});
        ingame::RankEntries(entries.data(), static_cast<int>(entries.size()), row.bTieTest);
        for (std::size_t i = 0; i < entries.size(); ++i) {
            EXPECT_EQ(entries[i].bOccupied ? entries[i].nScore : -1, row.sortedScores[i]) << "position " << i;
            EXPECT_EQ(entries[i].nRank, row.ranks[i]) << "position " << i;
        }
    }
}

// The first argument is the starting slot and the second a count. Starting at 28 with a count of
// 10 would reach slot 37, but the table ends at 31, so four entries come back. A range wholly
// below zero or a negative count gives none.
TEST(ResultRankingTest, RoomSlotRangesStayInsideTheTable) {
    // This case has no fixture around it, so it clears the global slot table itself before and
    // after.
    ResetAllSlots(nullptr);
    g_RoomSlots[31].slotIndex = 31;
    g_RoomSlots[31].roundStats.scoreB = 3;
    ingame::CRankEntry entries[ingame::kRankedSlots];
    EXPECT_EQ(ingame::RankRoomSlots(28, 10, true, entries), 4) << "slots 28 to 31 only";
    EXPECT_EQ(entries[0].nSlot, 31);
    EXPECT_EQ(entries[0].nRank, 1);
    EXPECT_EQ(ingame::RankRoomSlots(-4, 2, true, entries), 0);
    EXPECT_EQ(ingame::RankRoomSlots(0, -3, true, entries), 0);
    ResetAllSlots(nullptr);
}

// Digit d sits at texel 374 + 10 * d of the strip, and the digits stand 10 pixels apart. At most
// the last three digits are drawn: 1234 gives 2, 3, 4 (394, 404, 414). Mode 0 starts at the left,
// mode 1 pads with zeros to 007, and mode 2 keeps the right edge, so a lone 7 lands at x 120. A
// negative value draws as 0.
TEST_F(ResultScreensTest, SmallNumbersByMode) {
    struct Row {
        int nValue, nMode;
        std::vector<std::pair<int, float>> cells;  // (u, x) of each drawn digit
    };
    const Row rows[] = {
        {1234, 0, {{394, 100.0f}, {404, 110.0f}, {414, 120.0f}}},
        {7, 1, {{374, 100.0f}, {374, 110.0f}, {444, 120.0f}}},
        {7, 0, {{444, 100.0f}}},
        {7, 2, {{444, 120.0f}}},
        {105, 0, {{384, 100.0f}, {374, 110.0f}, {424, 120.0f}}},
        {40, 0, {{414, 100.0f}, {374, 110.0f}}},
        {0, 0, {{374, 100.0f}}},
        {-8, 0, {{374, 100.0f}}},
    };
    // DrawSmallNumber is given no texture, so the atlas is bound once before the loop.
    ingame::BindUiTexture(&m_renderer, GUI::FindTexture("UI\\Temp\\Panel.dds"));
    for (const Row& row : rows) {
        const std::size_t k = m_pLog->DrawCount();
        CGameResultWnd::DrawSmallNumber(&m_renderer, row.nValue, 100.0f, 50.0f, 1.0f, 1.0f, row.nMode, -1);
        const std::vector<CQuad> quads = QuadsSince(k);
        ASSERT_EQ(quads.size(), row.cells.size()) << row.nValue << " mode " << row.nMode;
        for (std::size_t i = 0; i < quads.size(); ++i) {
            EXPECT_EQ(quads[i].u, row.cells[i].first) << row.nValue << " digit " << i;
            EXPECT_EQ(quads[i].v, 389);
            EXPECT_FLOAT_EQ(quads[i].x, row.cells[i].second) << row.nValue << " digit " << i;
        }
    }
}

// Among these rows the short limit of 3000 ms needs channel 1, room kind 0 and a session together;
// otherwise it is 10000. The window must stay at exactly the limit and close one millisecond
// later.
TEST_F(ResultScreensTest, TimersCloseAfterTheirLimitAcrossTheClockWrap) {
    struct Row {
        const char* szCase;
        int nChannel, nRoomKind;
        bool bSession;
        int nFinal;
        DWORD nStartMs, nLimitMs;
    };
    // The final row starts 256 ms before the 32-bit clock wraps, so its limit falls at tick 9744,
    // a number below the start. Only the unsigned difference between now and the start still
    // counts 10000 ms there.
    const Row rows[] = {
        {"channel 1, kind 0", 1, 0, true, 0, 1000, 3000},
        {"channel 1, kind 0 across the wrap", 1, 0, true, 0, 0xFFFFF000u, 3000},
        {"channel 1, kind 1", 1, 1, true, 0, 1000, 10000},
        {"channel 2, kind 0", 2, 0, true, 0, 1000, 10000},
        {"channel 1 without a session", 1, 0, false, 0, 1000, 10000},
        {"final result", 2, 0, false, 1, 0xFFFFFF00u, 10000},
    };
    platform::testing::FakeClock clock;
    g_fFrameTime = 0.016f;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.szCase);
        // A fresh window for each row, so neither the start time nor the elapsed count carries
        // over from the row before.
        CGameResultWnd wnd;
        ASSERT_EQ(wnd.Create(&m_renderer), 1);
        g_ChannelType = row.nChannel;
        m_session.room.roomKind = row.nRoomKind;
        g_pClientSession = row.bSession ? &m_session : nullptr;
        // A closing window sets the intro flag, the fade or the level panel. All are reset here,
        // or a row would pass on what the previous one left.
        g_bRoundIntroPending = false;
        g_DamageEffect.Stop(DAMAGEEFFECT_FADE);
        (void)g_LevelPanel.SetState(CGUIWindow::kStateHidden);
        fake::ResetConsoleSeams();
        clock.SetMs(row.nStartMs);
        wnd.SetShown(timeGetTime(), 0, row.nFinal);
        (void)wnd.SetState(CGUIWindow::kStateShown);
        EXPECT_EQ(wnd.GetTimeLimit(), row.nLimitMs);

        clock.AdvanceMs(row.nLimitMs);
        (void)wnd.Render(&m_renderer);
        EXPECT_EQ(wnd.GetState(), CGUIWindow::kStateShown) << "at the limit";
        EXPECT_FALSE(g_bRoundIntroPending);

        clock.AdvanceMs(1);
        const int nResult = wnd.Render(&m_renderer);
        EXPECT_EQ(wnd.GetState(), CGUIWindow::kStateHidden) << "past the limit";
        // Two frames of 0.016 have been rendered by now, yet only one is expected: closing starts
        // the count over and the same frame then draws once more. After a final result nothing is
        // drawn, and the count stays at 0.
        EXPECT_FLOAT_EQ(wnd.GetElapsed(), row.nFinal != 0 ? 0.0f : 0.016f)
            << "a between-rounds frame still draws";
        if (row.nFinal != 0) {
            // The final result leaves the game: Render answers 3, the level panel appears and the
            // game data is cleared. No round follows, so the intro flag must stay down.
            EXPECT_EQ(nResult, 3);
            EXPECT_EQ(g_LevelPanel.GetState(), CGUIWindow::kStateShown);
            // The soldier list here is the real one (the display's readers link it), so only the
            // recorded game-data clear is seen; the list's own tests cover CharData::Clear.
            ASSERT_FALSE(fake::ConsoleSteps().empty());
            EXPECT_EQ(fake::ConsoleSteps().front(), "ClearGameData");
            EXPECT_FALSE(g_bRoundIntroPending);
        } else {
            EXPECT_TRUE(g_bRoundIntroPending);
            EXPECT_EQ(g_DamageEffect.GetState(DAMAGEEFFECT_FADE), 4) << "the strong fade";
            EXPECT_TRUE(fake::ConsoleSteps().empty()) << "between rounds the game goes on";
        }
    }
}

// Builds the lines twice with different bonuses and compares the texts in order, as the order of
// the lines is part of the result. Earnings and balance exceed 32 bits on purpose: 5000000000 plus
// 3000000000 must print as 8000000000.
TEST_F(ResultScreensTest, EarningsPrintWholeRidozAndTheBonusesThatApply) {
    CRoomPlayerSlot own;
    own.roundStats.earned = 3'000'000'000LL;
    own.roundStats.scoreA = 120;
    m_session.ownSlot.ridoz = 5'000'000'000LL;
    m_session.bonusRate1 = 0.3f;
    m_session.bonusRate2 = 0.25f;
    ingame::CEarningsLine lines[ingame::kMaxEarningsLines];
    // The return value is how many entries were filled; entries from n on hold nothing for this
    // call and are not read.
    int n = ingame::BuildEarningsLines(m_session, own, false, lines);
    std::vector<std::string> texts;
    for (int i = 0; i < n; ++i) texts.emplace_back(lines[i].szText);
    EXPECT_EQ(texts, (std::vector<std::string>{"item", "won : 3000000000 Ridoz !", "exp : 120 Exp!",
                                               "now Ridoz : 8000000000 Ridoz"}));
    EXPECT_EQ(lines[0].nIcon, 1) << "a rate of 30 takes the second icon";
    EXPECT_FLOAT_EQ(lines[0].fIconX, 620.0f);
    EXPECT_EQ(lines[2].colour.r, 15) << "a bonus colours the experience green";

    // A balance at the end of the range is held there, not wrapped to a negative one.
    m_session.premiumFlag = 1;
    m_session.bonusRate1 = 0.0f;
    // With the first rate at zero the second one gets the item line, with the other text and its
    // icon at x 733 instead of 620. The rate of 20 takes icon 0, where 30 took icon 1.
    m_session.bonusRate2 = 0.2f;
    // Only 5 below the largest 64-bit value, so adding the 3000000000 earned would overflow a
    // plain signed sum.
    m_session.ownSlot.ridoz = INT64_MAX - 5;
    n = ingame::BuildEarningsLines(m_session, own, true, lines);
    texts.clear();
    for (int i = 0; i < n; ++i) texts.emplace_back(lines[i].szText);
    EXPECT_EQ(texts, (std::vector<std::string>{"cafe +100%", "item2", "won : 3000000000 Ridoz !", "+50%",
                                               "exp : 120 Exp!", "now Ridoz : 9223372036854775807 Ridoz"}));
    EXPECT_EQ(lines[1].nIcon, 0);
    EXPECT_FLOAT_EQ(lines[1].fIconX, 733.0f);
}

// Twenty players compete for sixteen rows at a pitch of 30 pixels, so the last row stands at 184 +
// 15 * 30 = 634 and the four lowest scores are left out.
TEST_F(ResultScreensTest, TheSingleListDrawsAtMostSixteenRows) {
    CGameResultWnd wnd;
    ASSERT_EQ(wnd.Create(&m_renderer), 1);
    g_ChannelType = 1;
    g_pClientSession = &m_session;
    m_session.room.roomKind = 1;
    m_session.room.playerLimit = 20;
    for (int nSlot = 0; nSlot < 20; ++nSlot) Occupy(nSlot, 100 - nSlot);
    // Nothing advances this clock, so the window's time limit cannot run out between SetShown and
    // the render, however slow the machine is.
    platform::testing::FakeClock clock;
    wnd.SetShown(timeGetTime(), 0, 1);
    (void)wnd.SetState(CGUIWindow::kStateShown);
    g_fFrameTime = 5.0f;  // every row has arrived
    const std::size_t k = m_pLog->DrawCount();
    (void)wnd.Render(&m_renderer);
    const std::vector<float> ys = RowsAt(QuadsSince(k), m_pPanel, 268.0f);
    ASSERT_EQ(ys.size(), 16u);
    EXPECT_FLOAT_EQ(ys.front(), 184.0f);
    EXPECT_FLOAT_EQ(ys.back(), 634.0f);
}

TEST_F(ResultScreensTest, TeamRowsSlideInAndOnlyOccupiedSlotsAreRanked) {
    CGameResultWnd wnd;
    ASSERT_EQ(wnd.Create(&m_renderer), 1);
    g_pClientSession = &m_session;
    // Ten places make five a team: slot 1 falls into the first half and slot 6 into the second,
    // one player in each column.
    m_session.room.playerLimit = 10;
    Occupy(1, 5);
    Occupy(6, 9);
    platform::testing::FakeClock clock;
    wnd.SetShown(timeGetTime(), 1, 0);
    (void)wnd.SetState(CGUIWindow::kStateShown);
    g_fFrameTime = 0.2f;  // header and first row on their way, the others still below the screen
    std::size_t k = m_pLog->DrawCount();
    (void)wnd.Render(&m_renderer);
    // Row 0 is the header, which settles at 164, and rows 1 to 16 settle at 184 to 634. At 0.2
    // seconds the header is already moving while row 1 still waits at 768, the screen's lower
    // edge.
    EXPECT_FLOAT_EQ(ingame::ResultRowY(1, 0.2f), 768.0f);
    EXPECT_LT(ingame::ResultRowY(0, 0.2f), 768.0f);
    EXPECT_FLOAT_EQ(ingame::ResultRowY(0, 5.0f), 164.0f);
    EXPECT_FLOAT_EQ(ingame::ResultRowY(16, 5.0f), 634.0f);
    g_fFrameTime = 5.0f;
    k = m_pLog->DrawCount();
    (void)wnd.Render(&m_renderer);
    const std::vector<CQuad> quads = QuadsSince(k);
    EXPECT_EQ(RowsAt(quads, m_pPanel, 21.0f).size(), 5u) << "five places a team";
    EXPECT_EQ(RowsAt(quads, m_pPanel, 548.0f).size(), 5u);
    // Each player is first in his own team, so each place number is the single digit 1 and two
    // quads are expected. A number drawn for one of the eight empty places would raise the count.
    int nPlaceDigits = 0;
    for (const CQuad& q : quads)
        if (q.v == 389 && q.pTexture == m_pPanel) ++nPlaceDigits;
    EXPECT_EQ(nPlaceDigits, 2) << "one place number for each occupied slot";
}

TEST_F(ResultScreensTest, BoardLayoutByChannelAndRoom) {
    struct Row {
        int nChannel;
        int nRoomKind;  // -1: no session
        CScoreBoardWnd::ELayout layout;
    };
    using L = CScoreBoardWnd::ELayout;
    // Channels 2 and 3 get the team layout whatever the session says. On channel 1 the room kind
    // decides: 0 gives rounds, 1 the single list, and another kind or no session gives no layout.
    const Row rows[] = {{2, 0, L::Teams},  {3, 1, L::Teams}, {2, -1, L::Teams}, {1, 0, L::Rounds},
                        {1, 1, L::Single}, {1, 2, L::None},  {1, -1, L::None}};
    for (const Row& row : rows) {
        g_ChannelType = row.nChannel;
        m_session.room.roomKind = row.nRoomKind;
        g_pClientSession = row.nRoomKind >= 0 ? &m_session : nullptr;
        EXPECT_EQ(CScoreBoardWnd::ChooseLayout(), row.layout) << row.nChannel << " " << row.nRoomKind;
    }
}

TEST_F(ResultScreensTest, ShowingAndHidingTheBoardStartsTheBandsEffect) {
    CScoreBoardWnd board;
    ASSERT_EQ(board.Create(&m_renderer), 1);
    // The second pass shows a board that is already shown. The effect was stopped just before, so
    // finding it in state 1 proves that each call starts it, not only a change of state.
    for (int nShow = 0; nShow < 2; ++nShow) {
        g_DamageEffect.Stop(DAMAGEEFFECT_BANDS);
        (void)board.SetState(CGUIWindow::kStateShown);
        EXPECT_EQ(g_DamageEffect.GetState(DAMAGEEFFECT_BANDS), 1) << "show " << nShow;
    }
    g_DamageEffect.Stop(DAMAGEEFFECT_BANDS);
    (void)board.SetState(CGUIWindow::kStateHidden);
    EXPECT_EQ(g_DamageEffect.GetState(DAMAGEEFFECT_BANDS), 4) << "the hide's flag 1";
    g_DamageEffect.Stop(DAMAGEEFFECT_BANDS);
    (void)board.SetState(3);
    EXPECT_EQ(g_DamageEffect.GetState(DAMAGEEFFECT_BANDS), 0) << "other states start nothing";
}

// The soldier stays dead through both renders of the first half and only the room kind changes, so
// the kind alone explains why the board first stays and then closes. Render answers 3 when it has
// hidden the window.
TEST_F(ResultScreensTest, TheBoardClosesOnDeathOutsideRoomsOfKindOne) {
    CScoreBoardWnd board;
    ASSERT_EQ(board.Create(&m_renderer), 1);
    g_pClientSession = &m_session;
    damage_fakes::Get().bLocalChar = true;
    damage_fakes::Get().nMove = CChar::kMoveDead;
    m_session.room.roomKind = 1;
    (void)board.SetState(CGUIWindow::kStateShown);
    (void)board.Render(&m_renderer);
    EXPECT_EQ(board.GetState(), CGUIWindow::kStateShown) << "room kind 1 keeps it";
    m_session.room.roomKind = 0;
    EXPECT_EQ(board.Render(&m_renderer), 3);
    EXPECT_EQ(board.GetState(), CGUIWindow::kStateHidden);

    // The shown round result hides the board at its next frame.
    damage_fakes::Get().nMove = 0;
    (void)board.SetState(CGUIWindow::kStateShown);
    (void)g_GameResultWnd.SetState(CGUIWindow::kStateShown);
    // The soldier was set back to a living move above, so only the shown result window can be what
    // closes the board here.
    EXPECT_EQ(board.Render(&m_renderer), 3);
    EXPECT_EQ(board.GetState(), CGUIWindow::kStateHidden);
    (void)g_GameResultWnd.SetState(CGUIWindow::kStateHidden);
}

TEST_F(ResultScreensTest, TeamBoardRowsAndTheHighlightedSoldier) {
    CScoreBoardWnd board;
    ASSERT_EQ(board.Create(&m_renderer), 1);
    g_pClientSession = &m_session;
    m_session.room.playerLimit = 12;
    // Each score equals its slot number, so slot 11 ranks before slot 6 in team B and the local
    // soldier in slot 6 lands on the second row, y 214. Slots 0 and 3 belong to team A.
    for (int nSlot : {0, 3, 6, 11}) Occupy(nSlot, nSlot);
    command_fakes::Get().localIndex = 6;
    (void)board.SetState(CGUIWindow::kStateShown);
    // At 0.2 seconds the rows of the result window would still be sliding in. The board's rows are
    // expected at their final heights at once, six a column from 184 to 334.
    g_fFrameTime = 0.2f;
    const std::size_t k = m_pLog->DrawCount();
    (void)board.Render(&m_renderer);
    const std::vector<CQuad> quads = QuadsSince(k);
    EXPECT_EQ(RowsAt(quads, m_pPanel, 21.0f), (std::vector<float>{184, 214, 244, 274, 304, 334}));
    EXPECT_EQ(RowsAt(quads, m_pPanel, 548.0f), (std::vector<float>{184, 214, 244, 274, 304, 334}));
    // Counted over the whole frame and not just one column, so a second highlighted row anywhere
    // would fail the case.
    int nHighlighted = 0;
    for (const CQuad& q : quads)
        if (q.pTexture == m_pPanel && q.v == 50 && q.w == 448.0f) {
            ++nHighlighted;
            EXPECT_FLOAT_EQ(q.x, 548.0f) << "slot 6 is in team B";
            EXPECT_FLOAT_EQ(q.y, 214.0f) << "behind slot 11's higher score";
        }
    EXPECT_EQ(nHighlighted, 1);
}

TEST_F(ResultScreensTest, SingleBoardListsTheRoomFromTheRowAtlas) {
    CScoreBoardWnd board;
    ASSERT_EQ(board.Create(&m_renderer), 1);
    g_ChannelType = 1;
    g_pClientSession = &m_session;
    m_session.room.roomKind = 1;
    m_session.room.playerLimit = 4;
    // All four share one score; the list must still give each player a row of his own.
    for (int nSlot : {0, 1, 2, 3}) Occupy(nSlot, 10);
    g_RoomSlots[2].roundStats.branch = 9;  // no such set: no icon
    (void)board.SetState(CGUIWindow::kStateShown);
    const std::size_t k = m_pLog->DrawCount();
    (void)board.Render(&m_renderer);
    const std::vector<CQuad> quads = QuadsSince(k);
    EXPECT_EQ(RowsAt(quads, m_pRows, 295.0f), (std::vector<float>{190, 220, 250, 280}));
    int nSetIcons = 0;
    for (const CQuad& q : quads)
        if (q.v == 4 && q.w == 28.0f) ++nSetIcons;
    // One icon for each of the four players but slot 2, whose row is drawn without one.
    EXPECT_EQ(nSetIcons, 3);
}

// The rule for the heads-up display, with the real display window: a shown round result, grid or
// board takes the display and its chat line away; with none of them shown and a level loaded the
// display comes back with the room's chat kind; without a level nothing moves.
TEST_F(ResultScreensTest, TheHudGivesWayToTheBattleWindowsAndComesBackWithTheRoomsChat) {
    enum class ECover { None, Grid, Board, Result };
    struct Row {
        const char* szCase;
        ECover cover;
        bool bHudShown, bChatOpen, bLevel;
        int nRoomKind;  // -1: no session
        bool bHudAfter, bChatAfter;
        short nChatKindAfter;
    };
    // kUnset is written into the chat kind before the rule runs. Finding it unchanged afterwards
    // proves that the rule did not touch the kind, which happens in every row where the display
    // does not come back.
    constexpr short kAll = CHudWnd::kChatAll, kTeam = CHudWnd::kChatTeam, kUnset = CHudWnd::kChatThird;
    // A covering window hides the display with or without a loaded level; the level matters only
    // for bringing it back. A display that is already shown keeps its open chat line and its chat
    // kind.
    const Row rows[] = {
        {"grid over the shown display", ECover::Grid, true, true, true, 0, false, false, kUnset},
        {"board over the shown display", ECover::Board, true, true, true, 1, false, false, kUnset},
        {"result over the shown display", ECover::Result, true, true, true, 0, false, false, kUnset},
        {"grid shown, display already hidden", ECover::Grid, false, false, true, 1, false, false, kUnset},
        {"nothing shown, level, room kind 1", ECover::None, false, false, true, 1, true, false, kTeam},
        {"nothing shown, level, room kind 0", ECover::None, false, false, true, 0, true, false, kAll},
        {"nothing shown, level, no session", ECover::None, false, false, true, -1, true, false, kAll},
        {"nothing shown, level, display already shown", ECover::None, true, true, true, 1, true, true, kUnset},
        {"no level, display hidden", ECover::None, false, false, false, 1, false, false, kUnset},
        {"no level, display shown", ECover::None, true, true, false, 0, true, true, kUnset},
        {"no level, grid shown over a shown display", ECover::Grid, true, true, false, 0, false, false, kUnset},
    };
    // The input method object is local to this case, so the global pointer must be put back at the
    // end or it would outlive the object.
    CIMEInput ime;
    CIMEInput* pSavedIme = GUI::g_pIMEInput;
    GUI::g_pIMEInput = &ime;
    // Switched on before the grid is fetched, since the case dereferences the instance right away,
    // and switched off again at the end.
    session_fakes::SetEquipScreensPresent(true);
    CEquipGrid& grid = *CEquipGrid::GetInstance();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.szCase);
        m_session.room.roomKind = row.nRoomKind < 0 ? 0 : row.nRoomKind;
        g_pClientSession = row.nRoomKind >= 0 ? &m_session : nullptr;
        g_bLevelLoaded = row.bLevel ? 1 : 0;
        (void)g_HudWnd.SetState(row.bHudShown ? CGUIWindow::kStateShown : CGUIWindow::kStateHidden);
        // Chat is opened only in rows that have just shown the display, and the call must report
        // success, or the later check that the chat was closed would prove nothing.
        if (row.bChatOpen) {
            ASSERT_EQ(g_HudWnd.SetChatFocus(true), 1);
        }
        // Set after the display's state and focus have changed, so that nothing those steps do to
        // the kind can be mistaken for the rule's work.
        g_HudWnd.m_nChatKind = kUnset;
        (void)grid.SetState(row.cover == ECover::Grid ? CGUIWindow::kStateShown : CGUIWindow::kStateHidden);
        (void)g_ScoreBoardWnd.SetState(row.cover == ECover::Board ? CGUIWindow::kStateShown
                                                                  : CGUIWindow::kStateHidden);
        (void)g_GameResultWnd.SetState(row.cover == ECover::Result ? CGUIWindow::kStateShown
                                                                   : CGUIWindow::kStateHidden);

        ingame::ApplyBattleHudRule();
        EXPECT_EQ(g_HudWnd.IsVisible() != 0, row.bHudAfter);
        EXPECT_EQ(g_HudWnd.m_bChatActive, row.bChatAfter);
        EXPECT_EQ(ime.m_pFocusEdit == &g_HudWnd, row.bChatAfter) << "the input method's focus";
        EXPECT_EQ(g_HudWnd.m_nChatKind, row.nChatKindAfter);
        // A second frame keeps what the first decided.
        ingame::ApplyBattleHudRule();
        EXPECT_EQ(g_HudWnd.IsVisible() != 0, row.bHudAfter);
    }
    (void)grid.SetState(CGUIWindow::kStateHidden);
    (void)g_HudWnd.SetState(CGUIWindow::kStateHidden);
    (void)g_ScoreBoardWnd.SetState(CGUIWindow::kStateHidden);
    (void)g_GameResultWnd.SetState(CGUIWindow::kStateHidden);
    session_fakes::SetEquipScreensPresent(false);
    g_bLevelLoaded = 0;
    GUI::g_pIMEInput = pSavedIme;
}

}  // namespace

// The leave steps against the local test server: what a finished game sends, by how the player
// came into the room and where.
namespace {

// Each case starts as the master of a freshly created room on a live test server. The server
// writes what it receives into m_traffic, and the case compares the lines that arrived after its
// mark.
class ResultLeaveOnServerTest : public lobby_test::CLobbyServerFixture {
protected:
    void SetUp() override {
        lobby_test::CLobbyServerFixture::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so it has to be
        // asked for here before the server is used.
        if (HasFatalFailure()) return;
        m_server.RecordInto(&m_traffic);
        ASSERT_NO_FATAL_FAILURE(EnterLobby(1));
        CRoomInfo room;
        std::snprintf(room.title, sizeof room.title, "%s", "Den");
        room.playerLimit = 16;
        room.value3 = 1;  // the create form's choice of 16 places
        ASSERT_TRUE(g_pClientSession->requests.SendCreateRoom(room, false));
        // The create request is answered later. Room number and slot are valid only once this wait
        // has ended, and the case reads both at its start.
        ASSERT_TRUE(Pump([] { return g_pClientSession->ownSlot.roomNumber >= 0; }));
    }
    void TearDown() override {
        // The server lets go of the recorder first, as m_traffic is a member and is destroyed soon
        // after.
        m_server.RecordInto(nullptr);
        g_ChannelType = -1;
        lobby_test::CLobbyServerFixture::TearDown();
    }
    // The room and in-game requests the server received since the mark, as words.
    std::vector<std::vector<std::string>> RoomRequests(std::size_t nMark) const {
        std::vector<std::vector<std::string>> out;
        for (std::size_t i = nMark; i < m_traffic.lines.size(); ++i) {
            const std::string& text = m_traffic.lines[i].text;
            // Keeps the room commands (30000, 0x7530) and the room entry requests (29488, 0x7330).
            // Other traffic may arrive at any moment and would make the comparison depend on
            // timing.
            if (text.rfind("30000 ", 0) != 0 && text.rfind("29488 ", 0) != 0) continue;
            std::vector<std::string> words;
            std::size_t p = 0;
            while (p < text.size()) {
                // Splits at single spaces. Two spaces at the end of a line leave one empty word,
                // which is dropped below; an empty word in the middle stays and would show up as a
                // difference.
                const std::size_t e = text.find(' ', p);
                words.push_back(text.substr(p, e == std::string::npos ? std::string::npos : e - p));
                if (e == std::string::npos) break;
                p = e + 1;
            }
            while (!words.empty() && words.back().empty()) words.pop_back();
            out.push_back(words);
        }
        return out;
    }

    kvserver::ReceivedTraffic m_traffic;
};

TEST_F(ResultLeaveOnServerTest, LeaveStepsByRoomEntryChannelAndSlot) {
    CClientSession& session = *g_pClientSession;
    const std::string strRoom = std::to_string(session.ownSlot.roomNumber);
    const std::string strSlot = std::to_string(session.ownSlot.slotIndex);
    // The words of a room command: sender slot, room, type 1, command 9, two zeros and eight zero
    // reserves, fifteen in all. Slot and room are read before the table runs, because the rows
    // overwrite the slot.
    const std::vector<std::string> endGame = {"30000", strSlot, strRoom, "1", "9", "0", "0", "0",
                                              "0",     "0",     "0",     "0", "0", "0", "0"};
    const std::vector<std::string> leaveEntry = {"29488", "0", strRoom, "NULL"};
    struct Row {
        const char* szCase;
        bool bEntryFlag;
        int nChannel, nRoomKind, nSlot;
        std::vector<std::vector<std::string>> sent;
        bool bMessage, bFlagAfter;
    };
    const int nOwn = session.ownSlot.slotIndex;
    // Without the entry flag the end-game command goes out and the message is shown, whatever the
    // channel. With it the message is left out and the place decides: channel 1 sends the command
    // for kind 0 and nothing for kind 1, channels 2 and 3 send the leave request. Slot 32 keeps
    // the flag set; the other rows end with it cleared.
    const Row rows[] = {
        {"a regular player", false, 1, 0, nOwn, {endGame}, true, false},
        {"a regular player elsewhere", false, 2, 1, nOwn, {endGame}, true, false},
        {"room entry, channel 1, kind 0", true, 1, 0, nOwn, {endGame}, false, false},
        {"room entry, channel 1, kind 1", true, 1, 1, nOwn, {}, false, false},
        {"room entry, channel 2", true, 2, 0, nOwn, {leaveEntry}, false, false},
        {"room entry as an observer", true, 3, 0, 32, {leaveEntry}, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.szCase);
        g_ChannelType = row.nChannel;
        session.room.roomKind = row.nRoomKind;
        session.observer = row.bEntryFlag ? 1 : 0;
        session.ownSlot.slotIndex = row.nSlot;
        session_fakes::Calls().clear();
        // Marks the end of the traffic so far, so that the requests of earlier rows are not
        // counted again.
        const std::size_t nMark = m_traffic.lines.size();
        ingame::LeaveFinishedGame();
        // Reaching the expected count is not enough, as one request too many might still be on its
        // way. The rounds count only once enough lines are there, and 21 of them must pass. With
        // nothing expected, the count starts at the first round.
        int nRounds = 0;
        (void)Pump([&] { return RoomRequests(nMark).size() >= row.sent.size() && ++nRounds > 20; });
        // The real slot is back before the checks, so the next row and the teardown do not run
        // with the observer's 32.
        session.ownSlot.slotIndex = nOwn;
        EXPECT_EQ(RoomRequests(nMark), row.sent);
        const bool bMessage =
            std::find(session_fakes::Calls().begin(), session_fakes::Calls().end(),
                      "SystemMessage The game is over.") != session_fakes::Calls().end();
        EXPECT_EQ(bMessage, row.bMessage);
        EXPECT_EQ(session.observer != 0, row.bFlagAfter);
    }
}

}  // namespace
