// Real pixels (gl backend on llvmpipe, offscreen SDL): the server list as the local test servers'
// authentication answer fills it, then its channel page with the second channel chosen, drawn from
// the generated atlases and fonts and left as test-output/lobby/server-list.png and
// server-channels.png for a reader.
#include <kv/d3d8/D3D8.h>
#include <kv/testing/BackBufferPng.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/file/DataFolders.h"
#include "engine/renderer/Resources.h"
#include "engine/script/Script.h"
#include "engine/services/GameGlobals.h"
#include "engine/texture/tests/GlRenderer.h"
#include "engine/texture/tests/RecordDevice.h"
#include "game/services/GUISkin.h"
#include "game/services/UIManager.h"
#include "net/session/tests/fakes/GameRendererFake.h"
#include "screens/lobby/ServerListDlg.h"
#include "screens/lobby/WarningDlg.h"
#include "screens/lobby/tests/LobbyServerSupport.h"
#include "tools/kvcontent/ContentTree.h"
#include "ui/toolkit/WindowManager.h"
#include "ui/toolkit/tests/ToolkitTestSupport.h"

namespace {

constexpr UINT kListFrameSize = 1024;
constexpr std::uint32_t kListClear = 0xFF203010u;
constexpr const char* kListFiles[] = {
    "Texture\\UI\\Temp\\Interface.dds", "Texture\\UI\\Temp\\ServerTitle.dds", "Texture\\UI\\Temp\\Channel01.dds",
    "Texture\\UI\\Temp\\Channel02.dds", "Texture\\UI\\Temp\\ServerPicture.dds", "Texture\\UI\\Temp\\Window02.dds",
    "Data\\Dodum13.fnt",                "Data\\Dodum13_b.fnt",                 "Data\\HYHeadLineM13.fnt",
    "Data\\MS PGothic13.fnt"};

class ServerListPixelTest : public lobby_test::CLobbyServerFixture {
protected:
    void SetUp() override {
        // The files go into the installation before the fixture reads its folders.
        int nWritten = 0;
        for (const kvcontent::CContentRow& row : kvcontent::BuildContentTree()) {
            bool bWanted = false;
            for (const char* szFile : kListFiles) bWanted = bWanted || row.Path() == szFile;
            if (!bWanted) continue;
            std::string bytes;
            ASSERT_TRUE(row.make(bytes)) << row.Path();
            std::string relative = row.Path();
            for (char& c : relative) c = c == '\\' ? '/' : c;
            ASSERT_TRUE(m_tree.WriteFile(relative, bytes)) << relative;
            ++nWritten;
        }
        ASSERT_EQ(nWritten, static_cast<int>(std::size(kListFiles)));
        CLobbyServerFixture::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_STREQ(RunScriptString("tex16 = 'UI\\\\Temp\\\\ServerTitle.dds' tex34 = 'UI\\\\Temp\\\\Channel01.dds' "
                                     "tex35 = 'UI\\\\Temp\\\\Channel02.dds' tex38 = 'UI\\\\Temp\\\\ServerPicture.dds'"),
                     "::PROCESS SUCCESS");
        g_ChannelType = -1;
        // The screen draws through the application object: on the gl device for this case.
        CRenderer& r = room_fakes::Renderer();
        (void)r.ReleaseDevice();
        ASSERT_NO_FATAL_FAILURE(m_gl.Open(r, "KvServerListPixel", kListFrameSize, D3DFMT_UNKNOWN));
        ASSERT_EQ(GUI::Initialize(&r, nullptr), 1);
        ASSERT_EQ(g_GUISkin.CreateFonts(&r, nullptr), 1);
        g_fFrameTime = 0.0f;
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
        CRenderer& r = room_fakes::Renderer();
        g_pServerListDlg = nullptr;
        g_pWarningDlg = nullptr;
        (void)r.SetTexture(0, nullptr);
        (void)GUI::Shutdown();
        (void)g_GUISkin.CreateFonts(nullptr, nullptr);
        for (const std::string& s : texture_test::CInvalidCalls::Take())
            ADD_FAILURE() << "unexpected invalid device call: " << s;
        m_gl.Close(r);
        // The other cases find the application object on its recording device again.
        EXPECT_TRUE(texture_test::CreateRecordDevice(r));
        platform::d3d::SetBackendForTests(nullptr);
        CLobbyServerFixture::TearDown();
    }
    void DrawOnce() {
        CRenderer& r = room_fakes::Renderer();
        EXPECT_EQ(r.Clear(0, nullptr, D3DCLEAR_TARGET, kListClear, 1.0f, 0), D3D_OK);
        EXPECT_EQ(r.BeginScene(), D3D_OK);
        toolkit_test::SetInterfacePassStates(r);
        EXPECT_EQ(GUI::RenderAll(&r), 0);
        EXPECT_EQ(r.EndScene(), D3D_OK);
        (void)r.SetTexture(0, nullptr);
    }
    // A second of frames (the fades end), then the frame read back and saved.
    std::vector<std::uint32_t> DrawAndSave(const char* szFile) {
        CRenderer& r = room_fakes::Renderer();
        g_fFrameTime = 0.1f;
        for (int i = 0; i < 10; ++i) DrawOnce();
        g_fFrameTime = 0.0f;
        EXPECT_EQ(r.Clear(0, nullptr, D3DCLEAR_TARGET, kListClear, 1.0f, 0), D3D_OK);
        EXPECT_EQ(r.BeginScene(), D3D_OK);
        toolkit_test::SetInterfacePassStates(r);
        EXPECT_EQ(GUI::RenderAll(&r), 0);
        EXPECT_EQ(r.EndScene(), D3D_OK);
        (void)r.SetTexture(0, nullptr);
        std::vector<std::uint32_t> px;
        UINT w = 0, h = 0;
        EXPECT_TRUE(platform::testing::ReadBackBuffer(r.m_pd3dDevice.get(), px, w, h));
        EXPECT_EQ(px.size(), std::size_t{kListFrameSize} * kListFrameSize);
        const std::string path = platform::testing::TestOutputPath("lobby", szFile);
        EXPECT_TRUE(platform::testing::WritePixelsPng(path, kListFrameSize, kListFrameSize, px)) << path;
        std::printf("lobby frame: %s\n", path.c_str());
        return px;
    }
    static std::uint32_t PixelAt(const std::vector<std::uint32_t>& px, int x, int y) {
        return px.at(static_cast<std::size_t>(y) * kListFrameSize + static_cast<std::size_t>(x)) | 0xFF000000u;
    }
    // Pixels that differ between two frames inside a rectangle of the screen.
    static int ChangedIn(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b, int x0, int y0,
                         int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += PixelAt(a, x, y) != PixelAt(b, x, y) ? 1 : 0;
        return n;
    }

    CServerListDlg m_screen;
    CWarningDlg m_warning;
    texture_test::CGlRendererWindow m_gl;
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
