// Real pixels (gl backend on llvmpipe, offscreen SDL): a confirmation box with its picture, OK and
// Cancel, and the warning box with a handler's text, drawn from the generated interface atlas and
// fonts and left as PNGs under test-output/lobby/ for a reader.
#include <kv/d3d8/D3D8.h>
#include <kv/fs/CurrentDir.h>
#include <kv/testing/BackBufferPng.h>
#include <kv/testing/TempInstallTree.h>
#include <kv/win32/Input.h>
#include <kv/win32/Message.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/file/DataAccess.h"
#include "engine/file/DataFolders.h"
#include "engine/renderer/Resources.h"
#include "engine/script/Script.h"
#include "engine/texture/tests/GlRenderer.h"
#include "game/services/GUISkin.h"
#include "net/services/SessionScreens.h"
#include "net/session/tests/fakes/GameRendererFake.h"
#include "screens/lobby/BoxParts.h"
#include "screens/lobby/ConfirmBox.h"
#include "screens/lobby/CreateRoomDlg.h"
#include "screens/lobby/GameExitDlg.h"
#include "screens/lobby/WarningDlg.h"
#include "tools/kvcontent/ContentTree.h"
#include "ui/services/fake/ScriptedMainLoop.h"
#include "ui/toolkit/WindowManager.h"
#include "ui/toolkit/tests/ToolkitTestSupport.h"

namespace {

constexpr UINT kPixelFrameSize = 512;
constexpr std::uint32_t kPixelClear = 0xFF102030u;
constexpr const char* kPixelFonts[] = {"Dodum13.fnt", "Dodum13_b.fnt", "HYHeadLineM13.fnt",
                                       "MS PGothic13.fnt"};

class BoxesPixelTest : public toolkit_test::ManagerResetTest {
protected:
    void SetUp() override {
        toolkit_test::ManagerResetTest::SetUp();
        m_strSavedDir = platform::fs::GetThreadDirectory();
        // The generated atlas of the interface and the fonts, loose in a throw-away installation.
        for (const kvcontent::CContentRow& row : kvcontent::BuildContentTree()) {
            bool bWanted = row.Path() == "Texture\\UI\\Temp\\Interface.dds";
            for (const char* szFont : kPixelFonts)
                bWanted = bWanted || row.Path() == std::string("Data\\") + szFont;
            if (!bWanted) continue;
            std::string bytes;
            ASSERT_TRUE(row.make(bytes)) << row.Path();
            std::string relative = row.Path();
            for (char& c : relative) c = c == '\\' ? '/' : c;
            ASSERT_TRUE(m_tree.WriteFile(relative, bytes)) << relative;
            ++m_nWritten;
        }
        ASSERT_EQ(m_nWritten, 5) << "the generator's atlas and four fonts";
        ASSERT_EQ(SetupDataFolders(), 1);
        ASSERT_TRUE(InitScript());
        ASSERT_STREQ(RunScriptString("tex1 = 'UI\\\\Temp\\\\Interface.dds' m156 = 'OK' m157 = 'Cancel'"),
                     "::PROCESS SUCCESS");
        ASSERT_NO_FATAL_FAILURE(m_gl.Open(m_renderer, "KvLobbyBoxesPixel", kPixelFrameSize, D3DFMT_UNKNOWN));
        ASSERT_EQ(GUI::Initialize(&m_renderer, nullptr), 1);
        // The boxes centre themselves in the application's back buffer: this frame.
        room_fakes::Renderer().m_d3dsdBackBuffer.Width = kPixelFrameSize;
        room_fakes::Renderer().m_d3dsdBackBuffer.Height = kPixelFrameSize;
        g_fFrameTime = 0.0f;
    }
    void TearDown() override {
        g_pWarningDlg = nullptr;
        ui_fake::ScriptMainLoop({}, nullptr);
        (void)m_renderer.SetTexture(0, nullptr);
        (void)GUI::Shutdown();
        // The fonts hold textures of this device: made again from empty files, they are gone.
        for (const char* szFont : kPixelFonts)
            EXPECT_TRUE(m_tree.WriteFile(std::string("Data/") + szFont, ""));
        (void)g_GUISkin.CreateFonts(nullptr, nullptr);
        for (const std::string& s : texture_test::CInvalidCalls::Take())
            ADD_FAILURE() << "unexpected invalid device call: " << s;
        m_gl.Close(m_renderer);
        (void)g_DataManager.finalize();
        platform::fs::SetThreadDirectory(m_strSavedDir);
        toolkit_test::ManagerResetTest::TearDown();
    }

    // One frame of every window with the interface pass's states; the back buffer's pixels.
    std::vector<std::uint32_t> DrawFrame() {
        CRenderer& r = m_renderer;
        EXPECT_EQ(r.Clear(0, nullptr, D3DCLEAR_TARGET, kPixelClear, 1.0f, 0), D3D_OK);
        EXPECT_EQ(r.BeginScene(), D3D_OK);
        toolkit_test::SetInterfacePassStates(r);
        EXPECT_EQ(GUI::RenderAll(&r), 0);
        EXPECT_EQ(r.EndScene(), D3D_OK);
        (void)r.SetTexture(0, nullptr);
        std::vector<std::uint32_t> px;
        UINT w = 0, h = 0;
        EXPECT_TRUE(platform::testing::ReadBackBuffer(r.m_pd3dDevice.get(), px, w, h));
        EXPECT_EQ(w, kPixelFrameSize);
        EXPECT_EQ(h, kPixelFrameSize);
        return px;
    }
    static std::uint32_t PixelAt(const std::vector<std::uint32_t>& px, int x, int y) {
        return px.at(static_cast<std::size_t>(y) * kPixelFrameSize + static_cast<std::size_t>(x)) |
               0xFF000000u;
    }
    // Writes the frame to test-output/lobby/<name> and prints its path.
    static void Keep(const std::vector<std::uint32_t>& px, const char* szName) {
        const std::string path = platform::testing::TestOutputPath("lobby", szName);
        EXPECT_TRUE(platform::testing::WritePixelsPng(path, kPixelFrameSize, kPixelFrameSize, px)) << path;
        std::printf("lobby frame: %s\n", path.c_str());
    }
    // The box of 430 x nHeight centred in the frame (41, top) is drawn where it stands, not around
    // it: 195 high from (41, 158), the warning box's 215 from (41, 148).
    static void ExpectBoxCovers(const std::vector<std::uint32_t>& px, int nHeight = 195) {
        const int t = (static_cast<int>(kPixelFrameSize) - nHeight) / 2, b = t + nHeight - 1;
        for (const auto& [x, y] : {std::pair{41, t}, std::pair{470, t}, std::pair{41, b}, std::pair{470, b},
                                   std::pair{256, 250}})
            EXPECT_NE(PixelAt(px, x, y), kPixelClear) << "(" << x << ", " << y << ")";
        for (const auto& [x, y] : {std::pair{40, t}, std::pair{41, t - 1}, std::pair{471, b}, std::pair{470, b + 1}})
            EXPECT_EQ(PixelAt(px, x, y), kPixelClear) << "(" << x << ", " << y << ")";
    }

    std::string m_strSavedDir;
    platform::testing::TempInstallTree m_tree;
    int m_nWritten = 0;
    CRenderer m_renderer;
    texture_test::CGlRendererWindow m_gl;
};

TEST_F(BoxesPixelTest, AConfirmationBoxAndTheWarningBox) {
    // The confirmation box is drawn while it waits, then answered with Enter.
    std::vector<std::uint32_t> confirm;
    ui_fake::ScriptMainLoop({{WM_USER, 0, 0}, {WM_KEYDOWN, VK_RETURN, 0}},
                            [&](UINT msg, WPARAM wParam, LPARAM lParam) {
                                if (msg == WM_USER)
                                    confirm = DrawFrame();
                                else
                                    (void)GUI::MsgProc(nullptr, msg, wParam, lParam);
                            });
    EXPECT_EQ(
        CConfirmBox::ShowConfirm(&m_renderer, "Leave the room and go back to the lobby?", "QUESTION", 0x33),
        1);
    ASSERT_EQ(confirm.size(), std::size_t{kPixelFrameSize} * kPixelFrameSize);
    Keep(confirm, "confirm-box.png");
    ExpectBoxCovers(confirm);

    CWarningDlg warning;
    ASSERT_EQ(warning.Create(&m_renderer), 1);
    warning.SetStateImmediate(CGUIWindow::kStateHidden);
    g_pWarningDlg = &warning;
    SessionScreens::ShowWarning("Wrong account or password(-1)");
    warning.SetStateImmediate(CGUIWindow::kStateShown);
    LobbyBoxes::CentreOnBackBuffer(warning);
    const std::vector<std::uint32_t> shown = DrawFrame();
    ASSERT_EQ(shown.size(), std::size_t{kPixelFrameSize} * kPixelFrameSize);
    Keep(shown, "warning-box.png");
    ExpectBoxCovers(shown, CWarningDlg::kWarningHeight);
    // Both draw the picture left of the text from the same atlas cell, over the inner panel: at
    // (94..140, 230..270) in the confirmation box, ten pixels higher in the taller warning box.
    EXPECT_EQ(PixelAt(shown, 97, 223), PixelAt(confirm, 97, 233));
    EXPECT_NE(PixelAt(shown, 97, 223), PixelAt(shown, 70, 240));
}

// The create room form with its password row: the typed password is drawn as one "*" per byte, so
// a typed "secret" looks exactly like a typed "******", and unlike an empty input.
TEST_F(BoxesPixelTest, TheCreateRoomFormMasksItsPassword) {
    ASSERT_STREQ(RunScriptString("m198 = 'Password' m213 = 'Title' m695 = 'Password' m696 = 'Kind' "
                                 "m697 = 'Small' m698 = 'Team'"),
                 "::PROCESS SUCCESS");
    CCreateRoomDlg form;
    ASSERT_EQ(form.Create(&m_renderer), 1);
    form.SetStateImmediate(CGUIWindow::kStateShown);
    (void)form.MoveWindow(41, 133, 430, 245);
    (void)form.GetTitleInput().SetEditText("Night raid");
    (void)form.GetPasswordSwitch().SetCheck(1);
    (void)form.OnCommand(CGUIWindow::kCommandChecked, CCreateRoomDlg::kPasswordSwitchId, 1, 0);
    const auto frameWith = [&](const char* szPassword) {
        (void)form.GetPasswordInput().SetEditText(szPassword);
        return DrawFrame();
    };
    const std::vector<std::uint32_t> secret = frameWith("secret");
    ASSERT_EQ(secret.size(), std::size_t{kPixelFrameSize} * kPixelFrameSize);
    Keep(secret, "create-room.png");
    const std::vector<std::uint32_t> stars = frameWith("******");
    const std::vector<std::uint32_t> empty = frameWith("");
    // The password input at (148, 147, 306, 169) of the form.
    int nDiffersFromEmpty = 0;
    for (int y = 133 + 147; y < 133 + 169; ++y)
        for (int x = 41 + 148; x < 41 + 306; ++x) {
            ASSERT_EQ(PixelAt(secret, x, y), PixelAt(stars, x, y)) << "(" << x << ", " << y << ")";
            nDiffersFromEmpty += PixelAt(secret, x, y) != PixelAt(empty, x, y) ? 1 : 0;
        }
    EXPECT_GT(nDiffersFromEmpty, 20) << "the stars are drawn";
    // The form covers its rectangle and nothing beside it.
    for (const auto& [x, y] : {std::pair{41, 133}, std::pair{470, 377}, std::pair{256, 250}})
        EXPECT_NE(PixelAt(secret, x, y), kPixelClear) << "(" << x << ", " << y << ")";
    for (const auto& [x, y] : {std::pair{40, 133}, std::pair{471, 377}, std::pair{256, 379}})
        EXPECT_EQ(PixelAt(secret, x, y), kPixelClear) << "(" << x << ", " << y << ")";
}

// The game exit box with the game keys' text, centred by its own frame, and the warning box with
// its own text over it: both from the generated atlas and fonts.
TEST_F(BoxesPixelTest, TheGameExitBoxAndTheWarningBoxOverIt) {
    ASSERT_STREQ(RunScriptString("m230 = 'Leave the game?' m694 = 'Log out and go back to the login?' "
                                 "m230_1 = 'Leave the game for the server list?'"),
                 "::PROCESS SUCCESS");
    CGameExitDlg exit;
    ASSERT_EQ(exit.Create(&m_renderer), 1);
    exit.SetStateImmediate(CGUIWindow::kStateShown);
    (void)exit.GetTextControl().SetText("Leave the game for the server list?");
    (void)DrawFrame();  // the box moves to the middle in its first frame
    const std::vector<std::uint32_t> exitFrame = DrawFrame();
    ASSERT_EQ(exitFrame.size(), std::size_t{kPixelFrameSize} * kPixelFrameSize);
    Keep(exitFrame, "game-exit.png");
    ExpectBoxCovers(exitFrame);

    CWarningDlg warning;
    ASSERT_EQ(warning.Create(&m_renderer), 1);
    warning.SetStateImmediate(CGUIWindow::kStateShown);
    (void)warning.SetFocus(true);  // as a handler shows it: in front
    LobbyBoxes::CentreOnBackBuffer(warning);
    const std::vector<std::uint32_t> both = DrawFrame();
    Keep(both, "warning.png");
    ExpectBoxCovers(both, CWarningDlg::kWarningHeight);
    // The warning box stands in front: its Cancel button lies where the exit box shows its panel.
    EXPECT_NE(PixelAt(both, 300, 350), PixelAt(exitFrame, 300, 350));
}

}  // namespace
