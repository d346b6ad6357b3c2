// Real pixels (gl backend on llvmpipe, offscreen SDL): the room lobby with two players, the room
// master ready in the first column and the local player in the second, drawn from the generated
// atlases and fonts and left as test-output/lobby/room-lobby-slots.png for a reader.
#include <kv/d3d8/D3D8.h>
#include <kv/fs/CurrentDir.h>
#include <kv/testing/BackBufferPng.h>
#include <kv/testing/TempInstallTree.h>

#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "engine/file/DataAccess.h"
#include "engine/file/DataFolders.h"
#include "engine/renderer/Resources.h"
#include "engine/script/Script.h"
#include "engine/services/GameGlobals.h"
#include "engine/texture/tests/GlRenderer.h"
#include "game/services/GUISkin.h"
#include "net/session/ClientSession.h"
#include "net/session/RoomRecords.h"
#include "net/session/tests/fakes/GameRendererFake.h"
#include "screens/lobby/RoomLobbyDlg.h"
#include "tools/kvcontent/ContentTree.h"
#include "ui/font/GUIText.h"
#include "ui/panels/GameTimerPanel.h"
#include "ui/panels/tests/fakes/PanelServicesFake.h"
#include "ui/toolkit/ImageList.h"
#include "ui/toolkit/WindowManager.h"
#include "ui/toolkit/tests/ToolkitTestSupport.h"

namespace {

constexpr UINT kLobbyFrameSize = 768;
constexpr std::uint32_t kLobbyClear = 0xFF102030u;

class RoomLobbyPixelTest : public toolkit_test::ManagerResetTest {
protected:
    void SetUp() override {
        toolkit_test::ManagerResetTest::SetUp();
        m_strSavedDir = platform::fs::GetThreadDirectory();
        // The generated atlases the screen cuts its pictures from (those the content has) and the
        // fonts, loose in a throw-away installation.
        const std::set<std::string> wanted = {
            "Texture\\UI\\Temp\\Interface.dds", "Texture\\UI\\Temp\\LevelBar.dds", "Texture\\UI\\Temp\\Level.dds",
            "Texture\\UI\\Temp\\RoomHold.dds",  "Texture\\UI\\Temp\\Window.dds", "Data\\Dodum13.fnt",              "Data\\Dodum13_b.fnt",
            "Texture\\UI\\Temp\\RoundClock.dds", "Texture\\UI\\Temp\\RoundClockKor.dds",
            "Data\\HYHeadLineM13.fnt",          "Data\\MS PGothic13.fnt"};
        int nWritten = 0;
        for (const kvcontent::CContentRow& row : kvcontent::BuildContentTree()) {
            if (wanted.count(row.Path()) == 0) continue;
            std::string bytes;
            ASSERT_TRUE(row.make(bytes)) << row.Path();
            std::string relative = row.Path();
            for (char& c : relative) c = c == '\\' ? '/' : c;
            ASSERT_TRUE(m_tree.WriteFile(relative, bytes)) << relative;
            ++nWritten;
        }
        ASSERT_EQ(nWritten, static_cast<int>(wanted.size()));
        ASSERT_EQ(SetupDataFolders(), 1);
        ASSERT_TRUE(InitScript());
        ASSERT_STREQ(RunScriptString("tex1 = 'UI\\\\Temp\\\\Interface.dds' tex2 = 'UI\\\\Temp\\\\LevelBar.dds' "
                                     "tex10 = 'UI\\\\Temp\\\\RoomHold.dds'"),
                     "::PROCESS SUCCESS");
        ASSERT_NO_FATAL_FAILURE(m_gl.Open(m_renderer, "KvRoomLobbyPixel", kLobbyFrameSize, D3DFMT_UNKNOWN));
        ASSERT_EQ(GUI::Initialize(&m_renderer, nullptr), 1);
        room_fakes::Renderer().m_d3dsdBackBuffer.Width = kLobbyFrameSize;
        room_fakes::Renderer().m_d3dsdBackBuffer.Height = kLobbyFrameSize;
        ASSERT_EQ(g_GUISkin.CreateFonts(&m_renderer, nullptr), 1);
        panels_fakes::Reset();
        g_fFrameTime = 0.0f;
        g_fUIAlpha = 1.0f;
        ResetAllSlots(nullptr);
    }
    void TearDown() override {
        room_fakes::SetGameRenderer(nullptr);
        g_pClientSession = nullptr;
        ResetAllSlots(nullptr);
        (void)m_renderer.SetTexture(0, nullptr);
        CImageList::DestroyInstance();
        CGameTimerPanel::DestroyInstance();
        (void)GUI::Shutdown();
        // The fonts hold textures of this device: made again from a tree without font files, they are gone.
        for (const char* szFont : {"Dodum13.fnt", "Dodum13_b.fnt", "HYHeadLineM13.fnt", "MS PGothic13.fnt"})
            EXPECT_TRUE(m_tree.WriteFile(std::string("Data/") + szFont, ""));
        (void)g_GUISkin.CreateFonts(nullptr, nullptr);
        for (const std::string& s : texture_test::CInvalidCalls::Take())
            ADD_FAILURE() << "unexpected invalid device call: " << s;
        m_gl.Close(m_renderer);
        (void)g_DataManager.finalize();
        platform::fs::SetThreadDirectory(m_strSavedDir);
        toolkit_test::ManagerResetTest::TearDown();
    }

    std::vector<std::uint32_t> DrawFrame() {
        CRenderer& r = m_renderer;
        EXPECT_EQ(r.Clear(0, nullptr, D3DCLEAR_TARGET, kLobbyClear, 1.0f, 0), D3D_OK);
        EXPECT_EQ(r.BeginScene(), D3D_OK);
        toolkit_test::SetInterfacePassStates(r);
        EXPECT_EQ(GUI::RenderAll(&r), 0);
        EXPECT_EQ(r.EndScene(), D3D_OK);
        (void)r.SetTexture(0, nullptr);
        std::vector<std::uint32_t> px;
        UINT w = 0, h = 0;
        EXPECT_TRUE(platform::testing::ReadBackBuffer(r.m_pd3dDevice.get(), px, w, h));
        return px;
    }
    static std::uint32_t PixelAt(const std::vector<std::uint32_t>& px, int x, int y) {
        return px.at(static_cast<std::size_t>(y) * kLobbyFrameSize + static_cast<std::size_t>(x)) | 0xFF000000u;
    }

    // The screen made on this device, shown at the frame's top-left corner, drawing its sprites
    // here too; the session in a room of the limit with its own and the master's slot.
    void ShowLobby(int nLimit, int nOwn, int nMaster) {
        ASSERT_EQ(m_lobby.Create(&m_renderer), 1);
        m_lobby.SetStateImmediate(CGUIWindow::kStateShown);
        ASSERT_EQ(m_lobby.MoveWindow(0, 0, CRoomLobbyDlg::kWidth, CRoomLobbyDlg::kHeight), 1);
        room_fakes::SetGameRenderer(&m_renderer);
        m_session.room.playerLimit = nLimit;
        m_session.room.masterSlot = nMaster;
        m_session.ownSlot.slotIndex = nOwn;
        g_pClientSession = &m_session;
    }
    static void Seat(int nSlot, const char* szName, int nExp, bool bReady) {
        g_RoomSlots[nSlot].slotIndex = nSlot;
        g_RoomSlots[nSlot].exp = nExp;
        g_RoomSlots[nSlot].ready = bReady ? 1 : 0;
        std::snprintf(g_RoomSlots[nSlot].profile.nickname, sizeof g_RoomSlots[nSlot].profile.nickname, "%s", szName);
    }
    // The second frame (the slot pass runs after the screen's windows are drawn: the second
    // shows what the first set), written to test-output/lobby/<name>.
    std::vector<std::uint32_t> KeepSecondFrame(const char* szName) {
        (void)DrawFrame();
        std::vector<std::uint32_t> px = DrawFrame();
        EXPECT_EQ(px.size(), std::size_t{kLobbyFrameSize} * kLobbyFrameSize);
        const std::string path = platform::testing::TestOutputPath("lobby", szName);
        EXPECT_TRUE(platform::testing::WritePixelsPng(path, kLobbyFrameSize, kLobbyFrameSize, px)) << path;
        std::printf("lobby frame: %s\n", path.c_str());
        return px;
    }

    std::string m_strSavedDir;
    platform::testing::TempInstallTree m_tree;
    CRenderer m_renderer;
    CRoomLobbyDlg m_lobby;
    CClientSession m_session;
    texture_test::CGlRendererWindow m_gl;
};

TEST_F(RoomLobbyPixelTest, TwoPlayersInTheirColumns) {
    ASSERT_NO_FATAL_FAILURE(ShowLobby(16, 8, 0));
    CRoomLobbyDlg& lobby = m_lobby;
    Seat(0, "Alice", 250000, true);
    Seat(8, "Walker", 0, false);
    lobby.SetSlotHighlight(0, true);
    lobby.SetModeLayout(1);
    lobby.SelectSlot(0);

    const std::vector<std::uint32_t> px = KeepSecondFrame("room-lobby-slots.png");
    ASSERT_EQ(px.size(), std::size_t{kLobbyFrameSize} * kLobbyFrameSize);

    // Alice's ready slot (position 0), Walker's plain one (position 16) and an empty position's
    // back (position 1) each show their own picture at the same place of the slot.
    const CRectangle rcReady = CRoomLobbyDlg::SlotRect(0), rcPlain = CRoomLobbyDlg::SlotRect(16),
                     rcEmpty = CRoomLobbyDlg::SlotRect(1);
    const std::uint32_t nReady = PixelAt(px, rcReady.left + 125, rcReady.top + 5);
    const std::uint32_t nPlain = PixelAt(px, rcPlain.left + 125, rcPlain.top + 5);
    const std::uint32_t nEmpty = PixelAt(px, rcEmpty.left + 125, rcEmpty.top + 5);
    EXPECT_NE(nReady, nPlain);
    EXPECT_NE(nPlain, nEmpty);
    EXPECT_NE(nReady, kLobbyClear);
    // The level icon lies over the slot's picture at (L + 4, T + 11).
    EXPECT_NE(PixelAt(px, rcPlain.left + 15, rcPlain.top + 22), nPlain);
    EXPECT_EQ(lobby.GetDrawnPlayers(), 2);
}

TEST_F(RoomLobbyPixelTest, AChatLineAndAReadySlot) {
    ASSERT_NO_FATAL_FAILURE(ShowLobby(8, 0, 0));
    CRoomLobbyDlg& lobby = m_lobby;
    Seat(0, "Walker", 0, true);
    lobby.SetSlotHighlight(0, true);
    lobby.SetMasterMode(true);
    lobby.AddChatLine("Alice >> ready when you are", 255, 255, 255);
    lobby.AddChatLine("The room is yours.", 255, 255, 0);
    const std::vector<std::uint32_t> px = KeepSecondFrame("room-lobby-chat.png");
    ASSERT_EQ(px.size(), std::size_t{kLobbyFrameSize} * kLobbyFrameSize);
    // The chat list's two lines: bright text on its dark well, white then yellow.
    int nWhite = 0, nYellow = 0;
    for (int y = 452; y < 484; ++y)
        for (int x = 18; x < 300; ++x) {
            const std::uint32_t c = PixelAt(px, x, y);
            const unsigned r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
            nWhite += r > 200 && g > 200 && b > 200 ? 1 : 0;
            nYellow += r > 200 && g > 200 && b < 80 ? 1 : 0;
        }
    EXPECT_GT(nWhite, 20);
    EXPECT_GT(nYellow, 20);
}

// The round clock over the lobby's lists draws its plates from the atlas that "tex13" names, whose
// captions ("TIME LEFT") are in the interface's language. A switch of the language in the options
// names the other language's atlas and reloads every screen's textures: the clock then shows the
// new plates, whether it comes up only after the switch (the player switched before entering a
// channel) or was running before it.
TEST_F(RoomLobbyPixelTest, AfterALanguageSwitchTheClockShowsThatLanguagesPlates) {
    ASSERT_STREQ(RunScriptString("tex13 = 'UI\\\\Temp\\\\RoundClock.dds'"), "::PROCESS SUCCESS");
    CGameTimerPanel::DestroyInstance();
    CImageList::DestroyInstance();
    ASSERT_NO_FATAL_FAILURE(ShowLobby(8, 0, 0));
    // The switch as the options make it: the table names the other atlas, then the reload.
    const auto switchTo = [this](const char* szScript) {
        ASSERT_STREQ(RunScriptString(szScript), "::PROCESS SUCCESS");
        m_lobby.LoadTextures(&m_renderer);
    };
    const char* const szKorean = "tex13 = 'UI\\\\Temp\\\\RoundClockKor.dds'";
    const char* const szEnglish = "tex13 = 'UI\\\\Temp\\\\RoundClock.dds'";
    // The clock's two plates: (196, 5) 361 x 66 with the caption, (557, 5) 185 x 66 with the digits.
    constexpr int kLeft = 196, kTop = 5, kRight = 557 + 185, kBottom = 5 + 66, kCaptionRight = 557;
    const auto changed = [](const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b, int x1) {
        int n = 0;
        for (int y = kTop; y < kBottom; ++y)
            for (int x = kLeft; x < x1; ++x) n += PixelAt(a, x, y) != PixelAt(b, x, y) ? 1 : 0;
        return n;
    };

    // Switched before the clock runs: the frame without it, then with it.
    ASSERT_NO_FATAL_FAILURE(switchTo(szKorean));
    const std::vector<std::uint32_t> noClock = KeepSecondFrame("room-lobby-no-clock.png");
    CGameTimerPanel::GetInstance()->SetRemaining(3 * 3600);
    const std::vector<std::uint32_t> korean = KeepSecondFrame("room-lobby-clock-korean.png");
    EXPECT_GT(changed(korean, noClock, kRight), 361 * 66 / 2) << "no clock after the switch";

    ASSERT_NO_FATAL_FAILURE(switchTo(szEnglish));
    const std::vector<std::uint32_t> english = KeepSecondFrame("room-lobby-clock-english.png");
    EXPECT_GT(changed(english, noClock, kRight), 361 * 66 / 2) << "no clock after the switch back";
    EXPECT_GT(changed(english, korean, kCaptionRight), 100) << "the caption stays in the other language";
    // The digits' plate carries no caption: the same in both languages.
    EXPECT_EQ(changed(english, korean, kRight) - changed(english, korean, kCaptionRight), 0);

    // Running, the clock follows a switch again.
    ASSERT_NO_FATAL_FAILURE(switchTo(szKorean));
    EXPECT_EQ(changed(KeepSecondFrame("room-lobby-clock-korean-again.png"), korean, kRight), 0)
        << "the running clock keeps the caption of the language before the switch";
}

}  // namespace
