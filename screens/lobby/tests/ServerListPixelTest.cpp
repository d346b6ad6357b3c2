// Real pixels (gl backend on llvmpipe, offscreen SDL): the server list as the local test servers'
// authentication answer fills it, then its channel page with the second channel chosen, drawn from
// the generated atlases and fonts and left as test-output/lobby/server-list.png and
// server-channels.png for a reader.
#include <kv/d3d8/D3D8.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/file/DataFolders.h"
#include "engine/renderer/Resources.h"
#include "engine/script/Script.h"
#include "engine/services/GameGlobals.h"
#include "game/services/UIManager.h"
#include "net/session/tests/fakes/GameRendererFake.h"
#include "screens/lobby/ServerListDlg.h"
#include "screens/lobby/WarningDlg.h"
#include "screens/lobby/tests/LobbyServerSupport.h"
#include "ui/toolkit/WindowManager.h"
#include "ui/toolkit/tests/ScreenPixels.h"
#include "ui/toolkit/tests/ToolkitTestSupport.h"

namespace {

constexpr UINT kListFrameSize = 1024;
constexpr std::uint32_t kListClear = 0xFF203010u;
class ServerListPixelTest : public lobby_test::CLobbyServerFixture {
protected:
    void SetUp() override {
        // The files go into the installation before the fixture reads its folders.
        ASSERT_NO_FATAL_FAILURE(screen_pixels::WriteContentFiles(
            m_tree, {"Texture\\UI\\Temp\\Interface.dds", "Texture\\UI\\Temp\\ServerTitle.dds",
                     "Texture\\UI\\Temp\\Channel01.dds", "Texture\\UI\\Temp\\Channel02.dds",
                     "Texture\\UI\\Temp\\ServerPicture.dds", "Texture\\UI\\Temp\\Window02.dds",
                     "Data\\Dodum13.fnt", "Data\\Dodum13_b.fnt", "Data\\HYHeadLineM13.fnt",
                     "Data\\MS PGothic13.fnt"}));
        CLobbyServerFixture::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_STREQ(RunScriptString("tex16 = 'UI\\\\Temp\\\\ServerTitle.dds' tex34 = 'UI\\\\Temp\\\\Channel01.dds' "
                                     "tex35 = 'UI\\\\Temp\\\\Channel02.dds' tex38 = 'UI\\\\Temp\\\\ServerPicture.dds'"),
                     "::PROCESS SUCCESS");
        g_ChannelType = -1;
        // The screen draws through the application object: on the gl device for this case.
        CRenderer& r = room_fakes::Renderer();
        ASSERT_NO_FATAL_FAILURE(m_device.Open(r, "KvServerListPixel", kListFrameSize));
        ASSERT_EQ(m_warning.Create(nullptr), 1);
        m_warning.SetStateImmediate(CGUIWindow::kStateHidden);
        g_pWarningDlg = &m_warning;
        // As the UI manager makes it: created, skinned and placed.
        ASSERT_EQ(m_screen.Create(&r), 1);
        m_screen.LoadTextures(&r);
        ASSERT_EQ(UI::MoveWindowTo(&m_screen, 247, 59), 1);
        m_screen.SetStateImmediate(CGUIWindow::kStateHidden);
        g_pServerListDlg = &m_screen;
    }
    void TearDown() override {
        g_pServerListDlg = nullptr;
        g_pWarningDlg = nullptr;
        m_device.Close(true);
        CLobbyServerFixture::TearDown();
    }
    // A second of frames (the fades end), then the frame read back and saved.
    std::vector<std::uint32_t> DrawAndSave(const char* szFile) {
        g_fFrameTime = 0.1f;
        for (int i = 0; i < 10; ++i) m_device.Draw(kListClear);
        g_fFrameTime = 0.0f;
        std::vector<std::uint32_t> px = m_device.DrawAndRead(kListClear);
        m_device.Save(px, "lobby", szFile);
        return px;
    }
    std::uint32_t PixelAt(const std::vector<std::uint32_t>& px, int x, int y) const {
        return m_device.PixelAt(px, x, y);
    }
    int ChangedIn(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b, int x0, int y0, int x1,
                  int y1) const {
        return m_device.ChangedIn(a, b, x0, y0, x1, y1);
    }

    CServerListDlg m_screen;
    CWarningDlg m_warning;
    screen_pixels::CScreenDevice m_device;
};

TEST_F(ServerListPixelTest, TheAnsweredServerAndItsChannelPage) {
    ASSERT_NO_FATAL_FAILURE(LogIn(kPassword));
    ASSERT_TRUE(Pump([&] { return m_screen.IsVisible() != 0; }));
    ASSERT_STREQ(m_screen.GetEntry(0).name, "Local");
    const std::vector<std::uint32_t> list = DrawAndSave("server-list.png");
    CRectangle rc;
    ASSERT_NE(m_screen.GetRect(&rc), 0);
    ASSERT_GT(rc.right - rc.left, 400);
    // The screen covers its rectangle; the frame outside it keeps the clear colour.
    EXPECT_NE(PixelAt(list, rc.left + 30, rc.top + 300), kListClear);
    EXPECT_EQ(PixelAt(list, 2, 2), kListClear);

    // The server, then the second channel: the page turns and the picked tab shows pressed.
    (void)m_screen.OnCommand(CGUIWindow::kCommandClicked, CServerListDlg::kFirstServerId, 0, 0);
    ASSERT_EQ(m_screen.GetPage(), CServerListDlg::kChannelPage);
    (void)m_screen.OnCommand(CGUIWindow::kCommandClicked, CServerListDlg::kFirstChannelId + 1, 0, 0);
    ASSERT_EQ(g_ChannelType, 2);
    const std::vector<std::uint32_t> channels = DrawAndSave("server-channels.png");
    // The panels' content (server rows and picture, then channel tabs, lines and the connect
    // button) changes between the pages; the header above them stays.
    EXPECT_GT(ChangedIn(list, channels, rc.left + 30, rc.top + 160, rc.left + 360, rc.top + 600), 20000);
    EXPECT_GT(ChangedIn(list, channels, rc.left + 380, rc.top + 160, rc.left + 700, rc.top + 600), 20000);
    EXPECT_EQ(ChangedIn(list, channels, rc.left + 30, rc.top + 40, rc.left + 700, rc.top + 120), 0);
    EXPECT_EQ(m_warning.IsVisible(), 0);
}

}  // namespace
