// The room list screen over the recording renderer without a server: what each row and the room
// panel show of hostile pages, the sprites of the lock icons, the map pictures and the panel, the
// blink of the page buttons, the chat lines' wrapping, the chat keys, the buttons and tabs, and
// the console lines of refused requests.
#include <kv/d3d8/CallLog.h>
#include <kv/fs/CurrentDir.h>
#include <kv/testing/TempInstallTree.h>
#include <kv/win32/Input.h>
#include <kv/win32/Message.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "engine/file/DataAccess.h"
#include "engine/file/DataFolders.h"
#include "engine/renderer/Renderer.h"
#include "engine/script/Script.h"
#include "engine/services/GameGlobals.h"
#include "game/services/GUISkin.h"
#include "game/services/IMEInput.h"
#include "game/services/UIManager.h"
#include "net/session/ClientSession.h"
#include "net/session/RoomRecords.h"
#include "net/session/tests/fakes/GameRendererFake.h"
#include "screens/lobby/CreateRoomDlg.h"
#include "screens/lobby/MessageBox.h"
#include "screens/lobby/RoomListDlg.h"
#include "ui/panels/ChatInput.h"
#include "screens/lobby/tests/LobbyTestSupport.h"
#include "ui/console/Console.h"
#include "ui/font/tests/FontFileFixture.h"
#include "ui/toolkit/GUIEditBox.h"
#include "ui/toolkit/WindowManager.h"

namespace {

constexpr int kLeft = 209, kTop = 59;  // where the UI manager puts the screen
constexpr int kCreateFormLeft = 396, kCreateFormTop = 270;  // and the create form
constexpr const char* kRoomListTextIds[] = {
    "m168", "m169", "m170", "m171", "m172", "m173", "m174", "m175", "m176", "m177", "m178", "m179",
    "m180", "m181", "m181_3", "m182", "m183", "m184", "m184_1", "m184_2", "m185", "m186", "m187", "m189",
    "m190", "m191", "m305_1", "m366", "m692", "m693", "m944", "m944_1", "m944_2", "m944_3", "m944_4", "m966",
    "m968", "m969", "m974", "tex3", "tex5", "tex34", "tex35", "tex39", "tex40"};

// A quad UI::DrawSprite drew: its top-left corner and size on screen, and its atlas corner in texels.
struct CQuad {
    float x, y, w, h, u, v;
};

class RoomListDlgTest : public lobby_test::LobbyBoxFixture {
protected:
    void SetUp() override {
        LobbyBoxFixture::SetUp();
        std::string script;
        for (const char* szId : kRoomListTextIds) script += std::string(szId) + " = '" + szId + "' ";
        ASSERT_STREQ(RunScriptString(script.c_str()), "::PROCESS SUCCESS");
        ResetAllRows();
        g_MapList = {{0, "Montana", 24}, {1, "Havana", 24}, {2, "Ohara", 24}};
        // Printable glyphs 5 pixels wide and 13 high, 'W' 255.
        std::vector<font_test::TestGlyph> glyphs;
        for (uint16_t c = 0x20; c <= 0x7E; ++c) glyphs.push_back({c, static_cast<uint8_t>(c == 'W' ? 255 : 5), 13, 1});
        // The fonts' installation goes when they are made: the thread's folder is set back.
        m_strSavedDir = platform::fs::GetThreadDirectory();
        ASSERT_NO_FATAL_FAILURE(toolkit_test::MakeSkinFontsFrom(font_test::FontFileBytes(glyphs)));
        (void)g_DataManager.finalize();
        platform::fs::SetThreadDirectory(m_strSavedDir);
        ASSERT_EQ(m_screen.Create(&m_renderer), 1);
        ASSERT_EQ(UI::MoveWindowTo(&m_screen, kLeft, kTop), 1);
        m_screen.SetStateImmediate(CGUIWindow::kStateShown);
        g_pRoomListDlg = &m_screen;
        ASSERT_EQ(room_fakes::Renderer().BeginScene(), D3D_OK);
        m_pLog = platform::d3d::GetMutableCallLog(room_fakes::Renderer().m_pd3dDevice.get());
        ASSERT_NE(m_pLog, nullptr);
    }
    void TearDown() override {
        (void)room_fakes::Renderer().EndScene();
        (void)room_fakes::Renderer().SetTexture(0, nullptr);
        g_pRoomListDlg = nullptr;
        g_pClientSession = nullptr;
        g_pConsole = nullptr;
        g_pMessageBox = nullptr;
        g_pCreateRoomDlg = nullptr;
        g_MapList.clear();
        ResetAllRows();
        (void)g_GUISkin.CreateFonts(nullptr, nullptr);
        platform::fs::SetThreadDirectory(m_strSavedDir);
        LobbyBoxFixture::TearDown();
    }
    static void ResetAllRows() {
        for (CRoomInfo& row : g_RoomListRows) ResetRoomInfo(row);
    }
    // Row i holds an open, waiting room of that number.
    static CRoomInfo& Room(int i, int nNumber) {
        CRoomInfo& r = g_RoomListRows[i];
        ResetRoomInfo(r);
        r.roomNumber = nNumber;
        r.roomState = 1;
        std::snprintf(r.title, sizeof r.title, "Room %d", nNumber);
        return r;
    }
    static int RowTop(int i) { return kTop + 105 + 35 * i; }
    static constexpr int kRowLeft = kLeft + 23;
    // One frame; the quads the application object drew in it.
    std::vector<CQuad> Frame() {
        const std::size_t nFirst = m_pLog->DrawCount();
        (void)m_screen.Render(&m_renderer);
        std::vector<CQuad> out;
        for (std::size_t k = nFirst; k < m_pLog->DrawCount(); ++k) {
            const platform::d3d::CDrawRecord& d = m_pLog->Draw(k);
            if (d.nVertices != 4 || d.nStride < 28) continue;
            float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f, u0 = 1e9f, v0 = 1e9f;
            for (std::size_t i = 0; i < 4; ++i) {
                float c[2], t[2];
                std::memcpy(c, d.upVertices.data() + i * d.nStride, 8);
                std::memcpy(t, d.upVertices.data() + i * d.nStride + 20, 8);
                x0 = std::min(x0, c[0]), y0 = std::min(y0, c[1]), x1 = std::max(x1, c[0]), y1 = std::max(y1, c[1]);
                u0 = std::min(u0, t[0]), v0 = std::min(v0, t[1]);
            }
            out.push_back({x0 + 0.5f, y0 + 0.5f, x1 - x0, y1 - y0, u0 * 512.0f, v0 * 512.0f});
        }
        return out;
    }
    static int CountQuads(const std::vector<CQuad>& quads, float x, float y, float w, float h) {
        int n = 0;
        for (const CQuad& q : quads)
            n += q.x == x && q.y == y && q.w == w && q.h == h ? 1 : 0;
        return n;
    }
    static const CQuad* FindQuad(const std::vector<CQuad>& quads, float x, float y, float w, float h) {
        for (const CQuad& q : quads)
            if (q.x == x && q.y == y && q.w == w && q.h == h) return &q;
        return nullptr;
    }
    void PointAt(int x, int y) { (void)m_screen.MsgProc(WM_MOUSEMOVE, 0, toolkit_test::MouseAt(x, y)); }
    std::vector<std::string> ChatLines() {
        std::vector<std::string> out;
        CGUIListBox& list = m_screen.GetChatList();
        for (int i = 0; i < list.GetCount(); ++i) out.push_back(list.GetLineText(i));
        return out;
    }

    std::string m_strSavedDir;
    CRoomListDlg m_screen;
    platform::d3d::CCallLog* m_pLog = nullptr;
};

// Hostile pages: every row draws what is valid, numbers padded to three digits, unknown modes
// without a text, and nothing read past a table.
TEST_F(RoomListDlgTest, RowsShowTheirRoomsTexts) {
    struct Case {
        int number, players, limit, kind, state;
        int64_t match;
        BYTE open;
        const char *number_text, *state_text, *mode_text, *players_text;
    };
    const Case cases[] = {
        {7, 3, 16, 0, 1, -1, 1, "007", "m179", "m181_3", "3/16"},
        {42, 0, 8, 1, 2, 0, 1, "042", "m180", "m966", "0/8"},
        {123, 32, 32, 2, 0, -1, 0, "123", "m180", "m181", "32/32"},
        {1000, -4, 16, 3, 3, -1, 1, "1000", "m180", "m182", "-4/16"},
        {5, 1, 16, 4, 1, 77, 1, "005", "m974", nullptr, "1/16"},
        {999, 1, 16, -1, 1, -1, 1, "999", "m179", nullptr, "1/16"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        CRoomInfo& r = Room(3, c.number);
        r.roomExtra = c.players;
        r.playerLimit = c.limit;
        r.roomKind = c.kind;
        r.roomState = c.state;
        r.clanMatchId = c.match;
        r.roomFlag = c.open;
        CRoomListDlg::CRowTexts t;
        ASSERT_TRUE(m_screen.GetRowTexts(3, t));
        EXPECT_STREQ(t.szNumber, c.number_text);
        EXPECT_STREQ(t.szState, c.state_text);
        if (c.mode_text == nullptr)
            EXPECT_EQ(t.szMode, nullptr);
        else
            EXPECT_STREQ(t.szMode, c.mode_text);
        EXPECT_STREQ(t.szPlayers, c.players_text);
        const int nShade = c.open != 0 ? 255 : 128;
        EXPECT_EQ(t.colour[0], nShade);
        if (c.match > 0) {
            EXPECT_EQ((std::vector<int>{t.stateColour[0], t.stateColour[1], t.stateColour[2]}),
                      (std::vector<int>{181, 245, 19}));
        } else {
            EXPECT_EQ(t.stateColour[1], nShade);
        }
    }
    CRoomListDlg::CRowTexts t;
    EXPECT_FALSE(m_screen.GetRowTexts(0, t)) << "an empty row shows nothing";
    EXPECT_FALSE(m_screen.GetRowTexts(8, t));
    EXPECT_FALSE(m_screen.GetRowTexts(-1, t));
}

TEST_F(RoomListDlgTest, OnlyMapsOfThePictureTableHaveAPicture) {
    struct Case {
        int map;
        int x, y;  // -1: no picture
    };
    const Case cases[] = {{0, 0, 0},       {1, 0, 102},     {2, 147, 102}, {3, 294, 102},    {4, 0, 408},
                          {5, 294, 408},   {6, 147, 306},   {-1, -1, -1},  {7, -1, -1},      {15, -1, -1},
                          {30, -1, -1},    {INT_MAX, -1, -1}, {INT_MIN, -1, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.map);
        CRoomListDlg::CMapPicture picture;
        EXPECT_EQ(CRoomListDlg::GetMapPicture(c.map, picture), c.x >= 0);
        if (c.x < 0) continue;
        EXPECT_EQ(picture.nAtlas, 0) << "maps 0 to 14 use \"tex39\"";
        EXPECT_EQ(picture.x, c.x);
        EXPECT_EQ(picture.y, c.y);
    }
}

// The lock icon beside a locked room's title, the panel of the hovered row with its map picture
// (none for a map outside the table), and nothing of either for empty rows.
TEST_F(RoomListDlgTest, LockIconsAndTheRoomPanelOfTheHoveredRow) {
    Room(0, 7).locked = 1;
    Room(2, 42).mapIndex = 2;
    Room(5, 9).mapIndex = 7;
    std::vector<CQuad> quads = Frame();
    EXPECT_EQ(CountQuads(quads, kRowLeft + 323.0f, RowTop(0) + 7.0f, 20.0f, 20.0f), 1);
    const CQuad* pLock = FindQuad(quads, kRowLeft + 323.0f, RowTop(0) + 7.0f, 20.0f, 20.0f);
    ASSERT_NE(pLock, nullptr);
    EXPECT_FLOAT_EQ(pLock->u, 178.0f);
    EXPECT_FLOAT_EQ(pLock->v, 488.0f);
    EXPECT_EQ(CountQuads(quads, kRowLeft + 323.0f, RowTop(2) + 7.0f, 20.0f, 20.0f), 0) << "an open room";
    EXPECT_EQ(m_screen.GetHoveredRow(), -1);

    // Over row 2: the panel at the pointer, 16 pixels lower, with the map's cell.
    const int x = kRowLeft + 100, y = RowTop(2) + 10;
    PointAt(x, y);
    quads = Frame();
    EXPECT_EQ(m_screen.GetHoveredRow(), 2);
    EXPECT_EQ(CountQuads(quads, x, y + 16.0f, 5.0f, 27.0f), 1) << "the panel's top-left piece";
    EXPECT_EQ(CountQuads(quads, x + 5.0f, y + 16.0f + 27.0f, 372.0f, 113.0f), 1) << "its body";
    const CQuad* pMap = FindQuad(quads, x + 18.0f, y + 16.0f + 37.0f, 146.0f, 101.0f);
    ASSERT_NE(pMap, nullptr);
    EXPECT_FLOAT_EQ(pMap->u, 147.0f);
    EXPECT_FLOAT_EQ(pMap->v, 102.0f);
    EXPECT_NE(FindQuad(quads, x + 326.0f, y + 16.0f + 6.0f, 50.0f, 17.0f), nullptr) << "the waiting badge";
    CRoomListDlg::CPanelTexts texts;
    m_screen.GetPanelTexts(g_RoomListRows[2], texts);
    ASSERT_NE(texts.szMapName, nullptr);
    EXPECT_STREQ(texts.szMapName, "Ohara");
    EXPECT_STREQ(texts.szCounters, "m1850 : 0");
    EXPECT_STREQ(texts.szPlayers, "m1860m305_1/32m305_1");

    // Over row 5: map 7 has no picture and no name in a list of three.
    const int y5 = RowTop(5) + 10;
    PointAt(x, y5);
    quads = Frame();
    EXPECT_EQ(m_screen.GetHoveredRow(), 5);
    EXPECT_EQ(CountQuads(quads, x + 18.0f, y5 + 16.0f + 37.0f, 146.0f, 101.0f), 0);
    m_screen.GetPanelTexts(g_RoomListRows[5], texts);
    EXPECT_EQ(texts.szMapName, nullptr);
    // Over an empty row: no panel.
    PointAt(x, RowTop(4) + 10);
    quads = Frame();
    EXPECT_EQ(m_screen.GetHoveredRow(), -1);
    EXPECT_EQ(CountQuads(quads, x, RowTop(4) + 26.0f, 5.0f, 27.0f), 0);
}

// Five seconds of blinking: each half second the two page buttons fade out, then they are opaque.
TEST_F(RoomListDlgTest, TheRefusedJoinBlinkFadesThePageButtonsTenTimes) {
    g_fFrameTime = 0.05f;
    m_screen.StartBlink();
    std::vector<int> alphas;
    for (int n = 0; n < 100; ++n) {
        (void)Frame();
        const DWORD dwNext = m_screen.GetButton(CRoomListDlg::kNextPageId).GetColor();
        EXPECT_EQ(m_screen.GetButton(CRoomListDlg::kPreviousPageId).GetColor(), dwNext);
        EXPECT_EQ(dwNext & 0xFFFFFFu, 0xFFFFFFu);
        alphas.push_back(static_cast<int>(dwNext >> 24));
    }
    EXPECT_NEAR(alphas.front(), 229, 1) << "4.95 s left: nine tenths of the half second";
    int nFades = 0;
    for (std::size_t n = 1; n + 1 < alphas.size(); ++n) nFades += alphas[n] > alphas[n - 1] + 100 ? 1 : 0;
    EXPECT_EQ(nFades, 9) << "the first fade starts opaque";
    (void)Frame();
    EXPECT_EQ(m_screen.GetButton(CRoomListDlg::kNextPageId).GetColor(), 0xFFFFFFFFu);
    EXPECT_LE(m_screen.GetBlinkTime(), 0.0f);
}

TEST_F(RoomListDlgTest, ChatLinesWrapAtTheListWidthAndAlwaysEnd) {
    CGUIListBox& list = m_screen.GetChatList();
    // 506 pixels less the borders and the scroll bar: 482, 96 glyphs of 5.
    const std::string longText(2000, 'a');
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"empty", "", {""}},
        {"short", "hello", {"hello"}},
        {"a line feed ends a line", "ab\ncd\n", {"ab", "cd", ""}},
        {"a return before it stays", "ab\r\ncd", {"ab\r", "cd"}},
        {"only breaks", "\r\n\r\n", {"\r", "\r", ""}},
        {"glyphs wider than the list", "WWW", {"W", "W", "W"}},
        {"a lead byte at the end", "ab\x81", {"ab\x81"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        (void)list.ResetContent();
        // A list of 200 pixels (176 for the text) is narrower than one 'W'.
        const bool bNarrow = c.text == "WWW";
        (void)list.MoveWindow(19, 419, bNarrow ? 200 : 506, 203);
        m_screen.AddChatLine(c.text.c_str(), 1, 2, 3);
        EXPECT_EQ(ChatLines(), c.lines);
    }
    (void)list.MoveWindow(19, 419, 506, 203);
    (void)list.ResetContent();
    m_screen.AddChatLine(longText.c_str(), 1, 2, 3);
    const std::vector<std::string> lines = ChatLines();
    ASSERT_EQ(lines.size(), 21u);
    std::string joined;
    for (const std::string& line : lines) {
        EXPECT_LE(line.size(), 96u);
        joined += line;
    }
    EXPECT_EQ(joined, longText);
}

TEST_F(RoomListDlgTest, WithoutAFontAChatLineIsOneLine) {
    {
        platform::testing::TempInstallTree tree;
        ASSERT_EQ(SetupDataFolders(), 1);
        (void)g_GUISkin.CreateFonts(nullptr, nullptr);
        (void)g_DataManager.finalize();
    }
    platform::fs::SetThreadDirectory(m_strSavedDir);
    ASSERT_EQ(g_GUISkin.GetNormalFont(), nullptr) << "no font files";
    (void)m_screen.GetChatList().ResetContent();
    m_screen.AddChatLine(std::string(700, 'W').c_str(), 255, 255, 0);
    ASSERT_EQ(m_screen.GetChatList().GetCount(), 1);
    EXPECT_EQ(std::string(m_screen.GetChatList().GetLineText(0)), std::string(511, 'W'));
}

// Return sends the typed line in the chosen chat scope and empties the input; Up and Down cycle the
// whisper partner; keys reach the input only while it holds the text input object.
TEST_F(RoomListDlgTest, ChatKeysWhileTheInputHasTheFocus) {
    CIMEInput ime;
    GUI::g_pIMEInput = &ime;
    (void)m_screen.SetState(CGUIWindow::kStateShown);
    CGUIEditBox& input = m_screen.GetChatInput();
    ASSERT_EQ(input.HasIMEFocus(), 1);
    EXPECT_EQ(input.GetMaxLength(), 55);
    EXPECT_EQ(ChatLines().back(), "m366");
    const auto key = [&](WPARAM vk) { return m_screen.MsgProc(WM_KEYDOWN, vk, 0); };
    char szText[CGUIEditBox::kMaxTextLength + 1] = {};
    (void)input.SetEditText("to the channel");
    EXPECT_EQ(key(VK_RETURN), 2);
    (void)input.GetEditText(szText);
    EXPECT_STREQ(szText, "") << "sent in the channel scope and emptied";
    (void)m_screen.OnCommand(CGUIWindow::kCommandClicked, CRoomListDlg::kScopeBId, 0, 0);
    (void)input.SetEditText("to all");
    EXPECT_EQ(key(VK_RETURN), 2);
    (void)input.GetEditText(szText);
    EXPECT_STREQ(szText, "") << "sent in the other scope and emptied";
    EXPECT_EQ(key(VK_RETURN), 2) << "an empty input is consumed";
    UI::AddWhisperName("Bob");
    UI::AddWhisperName("Carol");
    (void)input.SetEditText("\"Bob hi");
    (void)key(VK_UP);
    (void)input.GetEditText(szText);
    EXPECT_NE(std::string(szText), "\"Bob hi") << "Up steps the whisper partner";
    EXPECT_EQ(std::string(szText).rfind("\"", 0), 0u);
    const std::string strUp = szText;
    (void)key(VK_DOWN);
    (void)input.GetEditText(szText);
    EXPECT_NE(std::string(szText), strUp) << "Down steps the other way";
    EXPECT_EQ(std::string(szText).rfind("\"", 0), 0u);

    // Another input takes the text input object: the keys no longer send.
    CGUIEditBox other;
    CRectangle rc(0, 0, 100, 20);
    ASSERT_EQ(other.Create("", 0, &rc, nullptr, 1, nullptr), 1);
    (void)other.SetFocus(true);
    ASSERT_EQ(input.HasIMEFocus(), 0);
    (void)input.SetEditText("kept");
    (void)key(VK_RETURN);
    (void)input.GetEditText(szText);
    EXPECT_STREQ(szText, "kept") << "nothing sent";
    (void)other.Destroy();
    GUI::g_pIMEInput = nullptr;
}

// The buttons that need no server: create (refused on a server of kind 2), the message button,
// the chat scope and the two faces of the toggle, whose looks survive a texture reload.
TEST_F(RoomListDlgTest, ButtonsAndTabsKeepTheirLooksThroughAReload) {
    CMessageBox box;
    ASSERT_EQ(box.Create(&m_renderer), 1);
    box.SetStateImmediate(CGUIWindow::kStateHidden);
    g_pMessageBox = &box;
    CCreateRoomDlg create;
    g_pCreateRoomDlg = &create;
    CClientSession session;
    g_pClientSession = &session;
    session.serverStatus = 2;
    (void)m_screen.OnCommand(CGUIWindow::kCommandClicked, CRoomListDlg::kCreateId, 0, 0);
    EXPECT_EQ(box.GetState(), CGUIWindow::kStateShown);
    EXPECT_EQ(create.GetState(), CGUIWindow::kStateHidden);
    box.SetStateImmediate(CGUIWindow::kStateHidden);
    (void)m_screen.OnCommand(CGUIWindow::kCommandClicked, CRoomListDlg::kMessageId, 0, 0);
    EXPECT_EQ(box.GetState(), CGUIWindow::kStateShown);
    session.serverStatus = 0;
    (void)m_screen.OnCommand(CGUIWindow::kCommandClicked, CRoomListDlg::kCreateId, 0, 0);
    EXPECT_EQ(create.GetState(), CGUIWindow::kStateShown);
    EXPECT_EQ(m_screen.GetFadeMode(), CBaseDlg::kFadeOut) << "the room list goes";
    m_screen.SetStateImmediate(CGUIWindow::kStateShown);

    (void)m_screen.OnCommand(CGUIWindow::kCommandClicked, CRoomListDlg::kToggleAId, 0, 0);
    (void)m_screen.OnCommand(CGUIWindow::kCommandClicked, CRoomListDlg::kScopeBId, 0, 0);
    m_screen.LoadTextures(&m_renderer);
    EXPECT_EQ(m_screen.GetTab(CRoomListDlg::kToggleAId).GetState(), CGUIWindow::kStateHidden);
    EXPECT_EQ(m_screen.GetTab(CRoomListDlg::kToggleBId).GetState(), CGUIWindow::kStateShown);
    EXPECT_EQ(m_screen.GetTab(CRoomListDlg::kToggleBId).GetButtonState(), CPictureButton::kButtonHover);
    EXPECT_EQ(m_screen.GetTab(CRoomListDlg::kScopeBId).GetButtonState(), CPictureButton::kButtonPressed);
    EXPECT_EQ(m_screen.GetTab(CRoomListDlg::kScopeAId).GetButtonState(), CPictureButton::kButtonNormal);
    EXPECT_EQ(m_screen.m_ChannelTabs[0].GetButtonState(), CPictureButton::kButtonPressed);
    (void)m_screen.OnCommand(CGUIWindow::kCommandClicked, CRoomListDlg::kToggleBId, 0, 0);
    EXPECT_EQ(m_screen.GetToggleFace(), 0);
    EXPECT_EQ(m_screen.GetTab(CRoomListDlg::kToggleAId).GetState(), CGUIWindow::kStateShown);
    session.Reset();
}

// The frames behind the controls take none of their clicks: a click through the window manager
// on the create button (over the button bar) and a double click on a row (inside the list's
// frames) reach the screen.
TEST_F(RoomListDlgTest, ClicksReachTheControlsInsideTheFrames) {
    CCreateRoomDlg create;
    g_pCreateRoomDlg = &create;
    CConsole console;
    g_pConsole = &console;
    Room(2, 12);
    const int x = kLeft + 113 + 30, y = kTop + 29 + 24;
    for (UINT msg : {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP}) Dispatch(msg, 0, toolkit_test::MouseAt(x, y));
    EXPECT_EQ(create.GetState(), CGUIWindow::kStateShown);
    m_screen.SetStateImmediate(CGUIWindow::kStateShown);
    const LPARAM row = toolkit_test::MouseAt(kRowLeft + 200, RowTop(2) + 15);
    for (UINT msg : {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK}) Dispatch(msg, 0, row);
    ASSERT_EQ(console.GetLineCount(), 1) << "the join went to the missing session";
    EXPECT_STREQ(console.GetLine(0), "JoinRoom Packet Send Fail!");
}

// The player clicks Create and, as soon as the form shows, its OK: the list still fades out in front
// of the form, and the click is the form's all the same (without a session nothing is sent, and the
// form goes).
TEST_F(RoomListDlgTest, TheCreateFormsOkTakesItsClickWhileTheListStillFadesOut) {
    CCreateRoomDlg create;
    ASSERT_EQ(create.Create(&m_renderer), 1);
    ASSERT_EQ(UI::MoveWindowTo(&create, kCreateFormLeft, kCreateFormTop), 1);
    create.SetStateImmediate(CGUIWindow::kStateHidden);
    g_pCreateRoomDlg = &create;
    const LPARAM createButton = toolkit_test::MouseAt(kLeft + 113 + 30, kTop + 29 + 24);
    for (UINT msg : {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP}) Dispatch(msg, 0, createButton);
    ASSERT_EQ(create.GetState(), CGUIWindow::kStateShown);

    const LPARAM ok = toolkit_test::MouseAt(kCreateFormLeft + 83 + 63, kCreateFormTop + 208 + 14);
    Dispatch(WM_MOUSEMOVE, 0, ok);
    Dispatch(WM_LBUTTONDOWN, 0, ok);
    ASSERT_TRUE(m_screen.IsFadingOut()) << "the press came while the list still faded out";
    Dispatch(WM_LBUTTONUP, 0, ok);
    EXPECT_TRUE(create.IsFadingOut()) << "the form's OK ran";
}

// Requests that cannot go out (no connection, no session) say so on the console and change
// nothing else; paging and quick join without a session do nothing.
TEST_F(RoomListDlgTest, RefusedRequestsLeaveAConsoleLine) {
    CConsole console;
    g_pConsole = &console;
    (void)m_screen.OnCommand(CGUIWindow::kCommandClicked, CRoomListDlg::kWaitingRoomsId, 0, 0);
    Room(1, 12);
    (void)m_screen.OnCommand(CGUIWindow::kCommandDoubleClicked, CRoomListDlg::kFirstRowId + 1, 0, 0);
    (void)m_screen.OnCommand(CGUIWindow::kCommandClicked, CRoomListDlg::kPreviousPageId, 0, 0);
    (void)m_screen.OnCommand(CGUIWindow::kCommandClicked, CRoomListDlg::kQuickJoinId, 0, 0);
    ASSERT_EQ(console.GetLineCount(), 2);
    EXPECT_EQ(std::string(console.GetLine(0)).rfind("IDC_ALLWAIT Failure", 0), 0u) << console.GetLine(0);
    EXPECT_STREQ(console.GetLine(1), "JoinRoom Packet Send Fail!");
    EXPECT_EQ(m_screen.GetButton(CRoomListDlg::kAllRoomsId).GetState(), CGUIWindow::kStateShown);
    // A session whose connection is not open refuses the same way.
    CClientSession session;
    g_pClientSession = &session;
    (void)m_screen.OnCommand(CGUIWindow::kCommandClicked, CRoomListDlg::kAllRoomsId, 0, 0);
    ASSERT_EQ(console.GetLineCount(), 3);
    EXPECT_EQ(session.roomListOrdered, 0);
    EXPECT_EQ(session.roomListPage, 0);
    session.Reset();
}

}  // namespace
