// The user list screen on the recording renderer: the page's players packed into rows from the
// top, their icons, levels and texts as drawn, the guild text cut in its box or widened under the
// pointer (moved left at the screen's edge), and the close button's logout question.
#include <kv/d3d8/CallLog.h>
#include <kv/fs/CurrentDir.h>
#include <kv/win32/Message.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/file/DataAccess.h"
#include "engine/script/Script.h"
#include "game/services/GUISkin.h"
#include "net/session/ClientSession.h"
#include "net/session/RoomRecords.h"
#include "net/session/tests/fakes/GameRendererFake.h"
#include "screens/lobby/UserListDlg.h"
#include "screens/lobby/WarningDlg.h"
#include "screens/lobby/tests/LobbyTestSupport.h"
#include "ui/font/GUIText.h"
#include "ui/font/tests/FontFileFixture.h"
#include "ui/panels/Levels.h"

namespace {

// Where the UI manager puts the screen; its rows' top-left corners follow.
constexpr int kPanelX = 757, kPanelY = 59;
// The panel's x is a parameter because one test moves the screen sideways; with the default 757
// the rows begin at x 770, with 200 at 213.
constexpr int RowLeft(int nPanelX = kPanelX) {
    return nPanelX + 13;
}
// Rows are 54 pixels apart: row 0 starts at y 164 and row 1 at 218. The panel's y is fixed here,
// so a test that moves the screen has to keep kPanelY.
constexpr int RowTop(int i) {
    return kPanelY + 105 + 54 * i;
}

// The bounds of one drawn quad (all its vertices), its smallest texture coordinates and the colour
// of its first vertex.
struct CDrawnQuad {
    // Positions are in pixels as the vertices hold them, including the half-pixel shift; u and v
    // are fractions of the texture, so a test multiplies them by the atlas size to get pixels
    // back.
    float left, top, right, bottom, u, v;
    unsigned colour;
};

// Treats each draw record as one quad and reads its vertices as raw bytes: x and y at offsets 0
// and 4, the colour at 16, u and v at 20 and 24. A change of the vertex layout has to be followed
// here.
std::vector<CDrawnQuad> DrawnQuads(const platform::d3d::CCallLog& log) {
    std::vector<CDrawnQuad> out;
    for (std::size_t k = 0; k < log.DrawCount(); ++k) {
        const platform::d3d::CDrawRecord& d = log.Draw(k);
        // The last field read ends at byte 28, so a shorter vertex has no texture coordinates to
        // read, and a draw without vertices has no bounds.
        if (d.nStride < 28 || d.nVertices == 0) continue;
        // The bounds start inside out, so the first vertex replaces all of them and the order of
        // the corners does not matter.
        CDrawnQuad q{1e9f, 1e9f, -1e9f, -1e9f, 1e9f, 1e9f, 0};
        for (std::size_t i = 0; i < d.nVertices; ++i) {
            // The fields are copied out with memcpy because the buffer holds plain bytes, which
            // may not be read through a float pointer.
            const unsigned char* p = d.upVertices.data() + i * d.nStride;
            float x = 0, y = 0, u = 0, v = 0;
            std::memcpy(&x, p, 4);
            std::memcpy(&y, p + 4, 4);
            std::memcpy(&u, p + 20, 4);
            std::memcpy(&v, p + 24, 4);
            q.left = std::min(q.left, x);
            q.right = std::max(q.right, x);
            q.top = std::min(q.top, y);
            q.bottom = std::max(q.bottom, y);
            q.u = std::min(q.u, u);
            q.v = std::min(q.v, v);
        }
        std::memcpy(&q.colour, d.upVertices.data() + 16, 4);
        out.push_back(q);
    }
    return out;
}

// The quads whose top-left corner lies within a pixel of (x, y) (the drawers shift by half a
// pixel) and whose size is w x h within a pixel; w or h of 0 takes any.
std::vector<CDrawnQuad> QuadsAt(const std::vector<CDrawnQuad>& quads, float x, float y, float w = 0,
                                float h = 0) {
    // The result keeps the drawing order and may hold several quads, so callers check its size
    // before they use the first one.
    std::vector<CDrawnQuad> out;
    for (const CDrawnQuad& q : quads)
        if (std::fabs(q.left - x) <= 1.0f && std::fabs(q.top - y) <= 1.0f &&
            (w == 0 || std::fabs(q.right - q.left - w) <= 1.0f) &&
            (h == 0 || std::fabs(q.bottom - q.top - h) <= 1.0f))
            out.push_back(q);
    return out;
}

// The text quads laid inside the rectangle (the texts are centred both ways in their boxes).
std::vector<CDrawnQuad> QuadsInside(const std::vector<CDrawnQuad>& quads, int l, int t, int r, int b) {
    // The whole quad has to fit, with one pixel of slack a side. A text that spills out of its box
    // is therefore not found at all, which callers see as a wrong count.
    std::vector<CDrawnQuad> out;
    for (const CDrawnQuad& q : quads)
        if (q.left >= l - 1 && q.right <= r + 1 && q.top >= t - 1 && q.bottom <= b + 1) out.push_back(q);
    return out;
}

// Renders the screen into a call log and checks the quads found there. The tests feed it through
// globals (the record table, the session, the warning box) and through the shared renderer's back
// buffer width, so SetUp and TearDown both have to put these back to a known state.
class UserListDlgTest : public lobby_test::LobbyBoxFixture {
protected:
    void SetUp() override {
        LobbyBoxFixture::SetUp();
        ASSERT_STREQ(
            RunScriptString("m168 = 'Previous page' m169 = 'Next page' m192 = 'Level' m193 = 'Guild' "
                            "m194 = 'Nickname' m195 = 'No guild' m694 = 'Log out now?'"),
            "::PROCESS SUCCESS");
        // Every printable glyph 5 pixels wide and 13 high, drawing on the application's renderer,
        // which the sprites draw on too: one log holds the whole frame.
        std::vector<font_test::TestGlyph> glyphs;
        for (uint16_t c = 0x20; c <= 0x7E; ++c) glyphs.push_back({c, 5, 13, 1});
        // The thread's current directory is kept across the making of the fonts and put back
        // below, so that the rest of the test runs where it started.
        const std::string strSavedDir = platform::fs::GetThreadDirectory();
        ASSERT_NO_FATAL_FAILURE(toolkit_test::MakeSkinFontsFrom(font_test::FontFileBytes(glyphs), &Device()));
        // The fonts' installation is gone: its data folders go with it.
        (void)g_DataManager.finalize();
        platform::fs::SetThreadDirectory(strSavedDir);
        // The record table is global and outlives a test; emptied here, it shows just the players
        // that the test itself puts in.
        for (CRoomPlayerSlot& row : g_UserListRows) ResetSlot(row);
        g_pClientSession = nullptr;
        ASSERT_EQ(m_dlg.Create(nullptr), 1);
        (void)m_dlg.MoveWindow(kPanelX, kPanelY, 256, 659);
        m_dlg.SetStateImmediate(CGUIWindow::kStateShown);
        // The scene stays open for the whole test body, so that a test can draw several frames;
        // TearDown ends it.
        ASSERT_EQ(Device().BeginScene(), D3D_OK);
    }
    // Cleaning up here rather than in the tests makes it happen even when a failed ASSERT leaves a
    // test early. That is why a test may create a session with new and never delete it.
    void TearDown() override {
        (void)Device().EndScene();
        (void)Device().SetTexture(0, nullptr);
        (void)g_GUISkin.CreateFonts(nullptr, nullptr);
        for (CRoomPlayerSlot& row : g_UserListRows) ResetSlot(row);
        // One test narrows the shared renderer's back buffer to 800; later tests count on 1024
        // again.
        Device().m_d3dsdBackBuffer.Width = 1024;
        // The pointer may still hold the address of a warning box local to a test body, which is
        // destroyed by now.
        g_pWarningDlg = nullptr;
        delete g_pClientSession;
        g_pClientSession = nullptr;
        LobbyBoxFixture::TearDown();
    }

    static CRenderer& Device() { return room_fakes::Renderer(); }

    // One frame of the screen; the quads it drew.
    std::vector<CDrawnQuad> Draw() {
        // The log is cleared just before Render, so the quads returned belong to this frame alone.
        // Without a log the test is marked as failed and gets an empty list.
        platform::d3d::CCallLog* pLog = platform::d3d::GetMutableCallLog(Device().m_pd3dDevice.get());
        EXPECT_NE(pLog, nullptr);
        if (pLog == nullptr) return {};
        pLog->Clear();
        EXPECT_EQ(m_dlg.Render(&Device()), 0);
        return DrawnQuads(*pLog);
    }
    // Writes a user id, an id number (record 4 gets 1004) and a nickname, and leaves the other
    // fields as they were. A test that reuses a record must reset it or set those fields again.
    // The nickname is copied unchecked and has to fit its field.
    static CRoomPlayerSlot& Occupy(int nRecord, int nUserId, const char* szNick) {
        CRoomPlayerSlot& r = g_UserListRows[nRecord];
        r.profile.playerId = nUserId;
        r.profile.idNumber = 1000 + nRecord;
        std::strcpy(r.profile.nickname, szNick);
        return r;
    }
    // Measures with the skin's bold font, so expected widths follow from the test font and need no
    // pixel numbers in the tests.
    static int Width(const char* szText) { return GUI::GetTextWidth(g_GUISkin.GetBoldFont(), szText); }
    // The width of the nickname drawn in row i; -1 when there is none.
    static float NickWidthInRow(const std::vector<CDrawnQuad>& quads, int i) {
        // The rectangle is the nickname's box, 16 to 213 across and 29 to 48 down from the row's
        // corner. Two or more quads in it also give -1, so a text drawn twice fails as well.
        const std::vector<CDrawnQuad> q =
            QuadsInside(quads, RowLeft() + 16, RowTop(i) + 29, RowLeft() + 213, RowTop(i) + 48);
        return q.size() == 1 ? q[0].right - q[0].left : -1.0f;
    }
    // The widths of the texts drawn in the guild box of row 0 (widened or not).
    static std::vector<float> GuildTextWidths(const std::vector<CDrawnQuad>& quads, int l, int r) {
        // The widened box's fill lies in the same rectangle as the text, so the quads are told
        // apart by colour: those in the fill or frame colour are left out.
        std::vector<float> out;
        for (const CDrawnQuad& q : QuadsInside(quads, l, RowTop(0) + 6, r, RowTop(0) + 27))
            if (q.colour != CUserListDlg::kGuildBoxColour && q.colour != CUserListDlg::kGuildFrameColour)
                out.push_back(q.right - q.left);
        return out;
    }

    CUserListDlg m_dlg;
};

// Records are written straight into the table and then drawn once. For records 0, 4 and 9, rows 0
// to 2 must show nicknames of 1, 5 and 10 letters, and the rows below must be hidden and draw no
// nickname.
TEST_F(UserListDlgTest, TheValidRecordsArePackedFromTheTop) {
    struct Case {
        const char* szWhat;
        std::vector<int> records;
    };
    // In this order: the rows start shown, are hidden past the players, and shown again.
    const Case cases[] = {
        {"records 0, 4 and 9", {0, 4, 9}},
        {"all empty", {}},
        {"ten", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"records 3 and 7", {3, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szWhat);
        // Without this, the ten players of the third case would still be there in the fourth.
        for (CRoomPlayerSlot& row : g_UserListRows) ResetSlot(row);
        std::vector<std::string> nicks;
        for (int nRecord : c.records) {
            // Nicknames of different widths say which record a row shows; user id 0 is a player.
            nicks.push_back(std::string(static_cast<std::size_t>(nRecord + 1), 'n'));
            (void)Occupy(nRecord, nRecord == 0 ? 0 : 50 + nRecord, nicks.back().c_str());
        }
        const std::vector<CDrawnQuad> quads = Draw();
        for (int i = 0; i < CUserListDlg::kRows; ++i) {
            const bool bShown = i < static_cast<int>(c.records.size());
            EXPECT_EQ(m_dlg.GetRow(i).IsVisible(), bShown ? 1 : 0) << "row " << i;
            if (bShown)
                EXPECT_FLOAT_EQ(NickWidthInRow(quads, i),
                                static_cast<float>(Width(nicks[static_cast<std::size_t>(i)].c_str())))
                    << "row " << i;
            else
                EXPECT_EQ(NickWidthInRow(quads, i), -1.0f) << "row " << i;
        }
    }
}

TEST_F(UserListDlgTest, IconKindsOneAndTwoHaveTheirPictures) {
    struct Case {
        int16_t nKind;
        int u;  // -1: no picture
    };
    // Kinds on both sides of the valid pair are tried, a negative one too; they must draw nothing
    // at the icon's place.
    for (const Case& c : {Case{1, 193}, Case{2, 215}, Case{0, -1}, Case{3, -1}, Case{-1, -1}}) {
        SCOPED_TRACE(c.nKind);
        Occupy(0, 5, "icon").profile.iconA = c.nKind;
        const std::vector<CDrawnQuad> at =
            QuadsAt(Draw(), RowLeft() + 17 - 0.5f, RowTop(0) + 6 - 0.5f, 21, 21);
        if (c.u < 0) {
            EXPECT_TRUE(at.empty());
            continue;
        }
        ASSERT_EQ(at.size(), 1u);
        // The atlas is 512 pixels wide, so u times 512 gives the picture's left edge: 193 for kind
        // 1 and 215 for kind 2, 22 pixels further on.
        EXPECT_FLOAT_EQ(at[0].u * 512.0f, static_cast<float>(c.u));
        EXPECT_FLOAT_EQ(at[0].v * 512.0f, 128.0f);
    }
}

TEST_F(UserListDlgTest, AGuildFlagOfZeroOrLessShowsTheNoGuildText) {
    const std::string strLongName(511, 'G');  // the field's whole length
    struct Case {
        int nFlag;
        const char* szName;
        float fWidth;  // drawn
    };
    // The box runs from 115 to 216 within the row, 101 pixels. The long name must be cut to that
    // width, as no pointer move is sent that could widen the box.
    const float fBox = CUserListDlg::kGuildRight - CUserListDlg::kGuildLeft;
    const Case cases[] = {{0, "Hawks", static_cast<float>(Width("No guild"))},
                          {-1, "Hawks", static_cast<float>(Width("No guild"))},
                          {5, "Hawks", static_cast<float>(Width("Hawks"))},
                          {5, strLongName.c_str(), fBox}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nFlag);
        CRoomPlayerSlot& r = Occupy(0, 5, "guildsman");
        r.profile.guildMarkId = c.nFlag;
        std::strcpy(r.profile.guildName, c.szName);
        const std::vector<float> widths = GuildTextWidths(Draw(), RowLeft() + CUserListDlg::kGuildLeft,
                                                          RowLeft() + CUserListDlg::kGuildRight);
        ASSERT_EQ(widths.size(), 1u);
        EXPECT_NEAR(widths[0], c.fWidth, 1.0f);
    }
}

// The session's own player is found in the page by id number, and level and nickname then come
// from the session; the first frame is drawn without a session to show the difference.
TEST_F(UserListDlgTest, TheOwnRowTakesLevelAndNicknameFromTheSession) {
    // Level icons are cells of 22 pixels, 11 a row, in a 256 atlas: the cell says the level.
    const auto LevelCellAt = [](const std::vector<CDrawnQuad>& quads, int i) {
        // Column plus 11 times row gives the level: u of 198/256 and v of 0 is cell 9, while u and
        // v of 22/256 are column 1 in row 1, cell 12. Rounding takes up the float error, and
        // anything but one icon gives -1.
        const std::vector<CDrawnQuad> at =
            QuadsAt(quads, RowLeft() + 40 - 0.5f, RowTop(i) + 6 - 0.5f, 22, 22);
        return at.size() == 1 ? static_cast<int>(
                                    std::lround(at[0].u * 256.0f / 22.0f + 11.0f * at[0].v * 256.0f / 22.0f))
                              : -1;
    };
    const auto LevelTextWidthAt = [](const std::vector<CDrawnQuad>& quads, int i) {
        const std::vector<CDrawnQuad> q =
            QuadsInside(quads, RowLeft() + 61, RowTop(i) + 6, RowLeft() + 92, RowTop(i) + 27);
        return q.size() == 1 ? q[0].right - q[0].left : -1.0f;
    };
    CRoomPlayerSlot& own = Occupy(0, 3, "old name");
    own.exp = 0;  // the page's experience is older than the session's
    CRoomPlayerSlot& other = Occupy(1, 4, "other");
    other.exp = UI::GetLevelThreshold(2);

    // Without a session every level is 0, shown as Lv1.
    std::vector<CDrawnQuad> quads = Draw();
    EXPECT_EQ(CUserListDlg::LevelOf(other), 0);
    EXPECT_EQ(LevelCellAt(quads, 1), 0);
    EXPECT_FLOAT_EQ(LevelTextWidthAt(quads, 1), static_cast<float>(Width("Lv1")));
    EXPECT_STREQ(own.profile.nickname, "old name");

    g_pClientSession = new CClientSession();
    // The id number is what ties the session to record 0; the nicknames differ on purpose, and the
    // session's user id is not set here.
    g_pClientSession->ownSlot.profile.idNumber = own.profile.idNumber;
    g_pClientSession->ownSlot.exp = UI::GetLevelThreshold(9);
    std::strcpy(g_pClientSession->ownSlot.profile.nickname, "Renamed");
    quads = Draw();
    EXPECT_EQ(CUserListDlg::LevelOf(own), 9);
    // Levels count from 0 in the icons but from 1 in the text, so level 9 draws cell 9 beside
    // "Lv10".
    EXPECT_EQ(LevelCellAt(quads, 0), 9);
    EXPECT_FLOAT_EQ(LevelTextWidthAt(quads, 0), static_cast<float>(Width("Lv10")));
    // Drawing changes the record itself, not just the picture: the session's nickname has been
    // copied into the page's table.
    EXPECT_STREQ(own.profile.nickname, "Renamed") << "the own record keeps the session's nickname";
    EXPECT_FLOAT_EQ(NickWidthInRow(quads, 0), static_cast<float>(Width("Renamed")));
    EXPECT_EQ(LevelCellAt(quads, 1), 2) << "another player's level is the page's";
    EXPECT_STREQ(other.profile.nickname, "other");
}

TEST_F(UserListDlgTest, TheGuildTextIsWidenedUnderThePointer) {
    const std::string strGuild(30, 'W');
    const float fText = static_cast<float>(Width(strGuild.c_str()));
    // If the text fitted into the 101 pixels, the box would never widen and the cases below would
    // prove nothing.
    ASSERT_GT(fText, 101.0f);
    struct Case {
        const char* szWhat;
        int nPanelX;
        UINT nScreenWidth;
        bool bPointerOver;
        int nLeft;  // the box drawn
        int nRight;
    };
    // The widened box is the text's width plus a margin. It starts at the normal left edge unless
    // it would pass the screen's right edge; then it moves left until it ends there, so its left
    // is the screen width less nWide.
    const int nWide = static_cast<int>(fText) + CUserListDlg::kGuildWidenMargin;
    const Case cases[] = {
        {"pointer elsewhere: cut in the box", kPanelX, 1024, false, RowLeft() + 115, RowLeft() + 216},
        {"pointer over it, room to the right", 200, 1024, true, RowLeft(200) + 115,
         RowLeft(200) + 115 + nWide},
        {"at the right edge of 1024", kPanelX, 1024, true, 1024 - nWide, 1024},
        {"at the right edge of 800", kPanelX, 800, true, 800 - nWide, 800},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szWhat);
        Device().m_d3dsdBackBuffer.Width = c.nScreenWidth;
        (void)m_dlg.MoveWindow(c.nPanelX, kPanelY, 256, 659);
        CRoomPlayerSlot& r = Occupy(0, 5, "guildsman");
        r.profile.guildMarkId = 1;
        std::strcpy(r.profile.guildName, strGuild.c_str());
        // 120 pixels into the row lies within the guild box, which spans 115 to 216; x of 5 is
        // left of the whole screen panel in both positions used.
        const int nPointerX = c.bPointerOver ? RowLeft(c.nPanelX) + 120 : 5;
        (void)m_dlg.MsgProc(WM_MOUSEMOVE, 0, toolkit_test::MouseAt(nPointerX, RowTop(0) + 10));
        const std::vector<CDrawnQuad> quads = Draw();
        const float fL = static_cast<float>(c.nLeft), fT = static_cast<float>(RowTop(0) + 6);
        const float fR = static_cast<float>(c.nRight), fB = static_cast<float>(RowTop(0) + 27);
        // The frame is one pixel larger than the box on every side: with the half-pixel shift it
        // starts 1.5 pixels before the box and is 2 pixels wider and higher. The fill has the
        // box's own size.
        const std::vector<CDrawnQuad> frame = QuadsAt(quads, fL - 1.5f, fT - 1.5f, fR - fL + 2, fB - fT + 2);
        const std::vector<CDrawnQuad> fill = QuadsAt(quads, fL - 0.5f, fT - 0.5f, fR - fL, fB - fT);
        const std::vector<float> widths = GuildTextWidths(quads, c.nLeft, c.nRight);
        ASSERT_EQ(widths.size(), 1u);
        if (!c.bPointerOver) {
            EXPECT_TRUE(frame.empty());
            EXPECT_TRUE(fill.empty());
            EXPECT_NEAR(widths[0], fR - fL, 1.0f) << "cut at the box's right edge";
            continue;
        }
        ASSERT_EQ(frame.size(), 1u);
        EXPECT_EQ(frame[0].colour, CUserListDlg::kGuildFrameColour);
        ASSERT_EQ(fill.size(), 1u);
        EXPECT_EQ(fill[0].colour, CUserListDlg::kGuildBoxColour);
        EXPECT_NEAR(widths[0], fText, 1.0f) << "the whole text";
    }
}

// Checks the box's arithmetic without drawing. It widens when the text is wider than 101 and the
// pointer is in the box, edges included: a text of 200 gives 200 + 10, from 215 to 425. One of
// 2000 needs 2010 and cannot fit in 1024, so its left stops at 0 and its right passes the screen.
// Top and bottom stay the same.
TEST_F(UserListDlgTest, TheGuildBoxEdges) {
    struct Case {
        const char* szWhat;
        int nTextWidth, nPointerX, nPointerY, nScreenWidth;
        bool bWidened;
        int nLeft, nRight;
    };
    // A row at (100, 200): the box is (215, 206, 316, 227).
    const Case cases[] = {
        {"exactly as wide as the box", 101, 250, 210, 1024, false, 215, 316},
        {"one pixel wider", 102, 250, 210, 1024, true, 215, 327},
        {"pointer on the left and top edges", 200, 215, 206, 1024, true, 215, 425},
        {"pointer on the right and bottom edges", 200, 316, 227, 1024, true, 215, 425},
        {"pointer one past the right edge", 200, 317, 210, 1024, false, 215, 316},
        {"pointer one above", 200, 250, 205, 1024, false, 215, 316},
        {"wider than the screen: at 0", 2000, 250, 210, 1024, true, 0, 2010},
        {"screen width unknown: not moved", 2000, 250, 210, 0, true, 215, 2225},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szWhat);
        CRectangle box;
        EXPECT_EQ(
            CUserListDlg::GetGuildBox(100, 200, c.nTextWidth, c.nPointerX, c.nPointerY, c.nScreenWidth, box),
            c.bWidened);
        EXPECT_EQ(box.left, c.nLeft);
        EXPECT_EQ(box.right, c.nRight);
        EXPECT_EQ(box.top, 206);
        EXPECT_EQ(box.bottom, 227);
    }
}

// Both a hidden and a disabled screen must store the position, and MsgProc still returns 1.
TEST_F(UserListDlgTest, ThePointerIsNotedWhateverTheState) {
    m_dlg.SetStateImmediate(CGUIWindow::kStateHidden);
    EXPECT_EQ(m_dlg.MsgProc(WM_MOUSEMOVE, 0, toolkit_test::MouseAt(900, 300)), 1);
    EXPECT_EQ(m_dlg.GetPointerX(), 900);
    EXPECT_EQ(m_dlg.GetPointerY(), 300);
    m_dlg.SetStateImmediate(CGUIWindow::kStateShown);
    (void)m_dlg.Enable(0);
    EXPECT_EQ(m_dlg.MsgProc(WM_MOUSEMOVE, 0, toolkit_test::MouseAt(10, 20)), 1);
    EXPECT_EQ(m_dlg.GetPointerX(), 10);
    EXPECT_EQ(m_dlg.GetPointerY(), 20);
}

// The result is never negative and never overflows: after INT_MAX comes page 0, and a negative
// page leads to 0 both ways, so -7 does not become -6.
TEST_F(UserListDlgTest, PageNumbersStayInRange) {
    struct Case {
        int nPage, nPrevious, nNext;
    };
    for (const Case& c :
         {Case{0, 0, 1}, Case{3, 2, 4}, Case{-7, 0, 0}, Case{INT_MAX, INT_MAX - 1, 0}, Case{INT_MIN, 0, 0}}) {
        SCOPED_TRACE(c.nPage);
        EXPECT_EQ(CUserListDlg::PreviousPage(c.nPage), c.nPrevious);
        EXPECT_EQ(CUserListDlg::NextPage(c.nPage), c.nNext);
    }
}

TEST_F(UserListDlgTest, TheCloseButtonAsksTheLogoutQuestion) {
    CWarningDlg warning;
    ASSERT_EQ(warning.Create(nullptr), 1);
    // The box starts hidden, so its being visible afterwards can be put down to the click.
    warning.SetStateImmediate(CGUIWindow::kStateHidden);
    g_pWarningDlg = &warning;
    EXPECT_EQ(m_dlg.OnCommand(CGUIWindow::kCommandClicked, CBaseDlg::kCloseButtonId, 0, 0), 0);
    EXPECT_EQ(warning.IsVisible(), 1);
    EXPECT_EQ(warning.IsFocused(), 1);
    char sz[CGUIWindow::kTextSize];
    (void)warning.GetTextControl().GetText(sz);
    EXPECT_STREQ(sz, "Log out now?");
    EXPECT_EQ(m_dlg.IsVisible(), 1) << "the screen stays until the answer";
}

}  // namespace
