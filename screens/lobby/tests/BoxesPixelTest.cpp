// Real pixels (gl backend on llvmpipe, offscreen SDL): a confirmation box with its picture, OK and
// Cancel, the warning box with a handler's text, and the room settings panel of a locked room,
// drawn from the generated atlases and fonts and left as PNGs under test-output/lobby/ for a reader.
#include <kv/d3d8/D3D8.h>
#include <kv/fs/CurrentDir.h>
#include <kv/testing/BackBufferPng.h>
#include <kv/testing/TempInstallTree.h>
#include <kv/win32/Input.h>
#include <kv/win32/Message.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "engine/file/DataAccess.h"
#include "engine/file/DataFolders.h"
#include "engine/renderer/Resources.h"
#include "engine/script/Script.h"
#include "engine/texture/tests/GlRenderer.h"
#include "game/services/GUISkin.h"
#include "engine/services/GameGlobals.h"
#include "net/services/LobbyScreens.h"
#include "net/services/SessionScreens.h"
#include "net/session/ClientSession.h"
#include "net/session/tests/fakes/GameRendererFake.h"
#include "screens/lobby/BoxParts.h"
#include "screens/lobby/ConfirmBox.h"
#include "screens/lobby/RoomSettingPanel.h"
#include "screens/lobby/RoomSettingSteps.h"
#include "screens/lobby/WarningDlg.h"
#include "tools/kvcontent/ContentTextures.h"
#include "tools/kvcontent/ContentTree.h"
#include "ui/services/fake/ScriptedMainLoop.h"
#include "ui/toolkit/WindowManager.h"
#include "ui/panels/tests/ChatTestSupport.h"
#include "ui/toolkit/tests/ToolkitTestSupport.h"

namespace {

constexpr UINT kBoxFrameSize = 512;
constexpr std::uint32_t kPixelClear = 0xFF102030u;
constexpr const char* kPixelFonts[] = {"Dodum13.fnt", "Dodum13_b.fnt", "HYHeadLineM13.fnt",
                                       "MS PGothic13.fnt"};

// A frame of nFrameSize a side, with the generated interface atlas, the fonts and the further
// texture files given (paths below the Texture folder) in a throw-away installation.
class LobbyPixelTest : public toolkit_test::ManagerResetTest {
protected:
    explicit LobbyPixelTest(UINT nFrameSize = kBoxFrameSize, std::vector<std::string> textures = {})
        : m_nFrameSize(nFrameSize), m_textures(std::move(textures)) {}

    void SetUp() override {
        toolkit_test::ManagerResetTest::SetUp();
        m_strSavedDir = platform::fs::GetThreadDirectory();
        // The generated atlas of the interface and the fonts, loose in a throw-away installation.
        for (const kvcontent::CContentRow& row : kvcontent::BuildContentTree()) {
            bool bWanted = row.Path() == "Texture\\UI\\Temp\\Interface.dds";
            for (const std::string& texture : m_textures) bWanted = bWanted || row.Path() == "Texture\\" + texture;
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
        ASSERT_EQ(m_nWritten, 5 + static_cast<int>(m_textures.size())) << "the generator's atlases and four fonts";
        ASSERT_EQ(SetupDataFolders(), 1);
        ASSERT_TRUE(InitScript());
        ASSERT_STREQ(RunScriptString("tex1 = 'UI\\\\Temp\\\\Interface.dds' m156 = 'OK' m157 = 'Cancel'"),
                     "::PROCESS SUCCESS");
        ASSERT_NO_FATAL_FAILURE(m_gl.Open(m_renderer, "KvLobbyBoxesPixel", m_nFrameSize, D3DFMT_UNKNOWN));
        ASSERT_EQ(GUI::Initialize(&m_renderer, nullptr), 1);
        // The boxes centre themselves in the application's back buffer: this frame.
        room_fakes::Renderer().m_d3dsdBackBuffer.Width = m_nFrameSize;
        room_fakes::Renderer().m_d3dsdBackBuffer.Height = m_nFrameSize;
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
        EXPECT_EQ(w, m_nFrameSize);
        EXPECT_EQ(h, m_nFrameSize);
        return px;
    }
    std::uint32_t PixelAt(const std::vector<std::uint32_t>& px, int x, int y) const {
        return px.at(static_cast<std::size_t>(y) * m_nFrameSize + static_cast<std::size_t>(x)) |
               0xFF000000u;
    }
    // Writes the frame to test-output/lobby/<name> and prints its path.
    void Keep(const std::vector<std::uint32_t>& px, const char* szName) const {
        const std::string path = platform::testing::TestOutputPath("lobby", szName);
        EXPECT_TRUE(platform::testing::WritePixelsPng(path, m_nFrameSize, m_nFrameSize, px)) << path;
        std::printf("lobby frame: %s\n", path.c_str());
    }
    // The box of 430 x 195 centred in the frame (41, 158) is drawn where it stands, not around it.
    void ExpectBoxCovers(const std::vector<std::uint32_t>& px) const {
        for (const auto& [x, y] : {std::pair{41, 158}, std::pair{470, 158}, std::pair{41, 352},
                                   std::pair{470, 352}, std::pair{256, 250}})
            EXPECT_NE(PixelAt(px, x, y), kPixelClear) << "(" << x << ", " << y << ")";
        for (const auto& [x, y] :
             {std::pair{40, 158}, std::pair{41, 157}, std::pair{471, 352}, std::pair{470, 353}})
            EXPECT_EQ(PixelAt(px, x, y), kPixelClear) << "(" << x << ", " << y << ")";
    }

    const UINT m_nFrameSize;
    const std::vector<std::string> m_textures;
    std::string m_strSavedDir;
    platform::testing::TempInstallTree m_tree;
    int m_nWritten = 0;
    CRenderer m_renderer;
    texture_test::CGlRendererWindow m_gl;
};

class BoxesPixelTest : public LobbyPixelTest {};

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
    ASSERT_EQ(confirm.size(), std::size_t{kBoxFrameSize} * kBoxFrameSize);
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
    ASSERT_EQ(shown.size(), std::size_t{kBoxFrameSize} * kBoxFrameSize);
    Keep(shown, "warning-box.png");
    ExpectBoxCovers(shown);
    // Both draw the picture left of the text at (94..140, 230..270) from the same atlas cell, over
    // the inner panel.
    EXPECT_EQ(PixelAt(shown, 97, 233), PixelAt(confirm, 97, 233));
    EXPECT_NE(PixelAt(shown, 97, 233), PixelAt(shown, 70, 250));
}

}  // namespace

// The room settings panel's pictures: the "tex2" atlas and, where the generator has them, the map
// picture atlases "tex39" and "tex40" (paths below the Texture folder).
std::vector<std::string> RoomSettingTextures() {
    std::vector<std::string> files;
    for (const kvcontent::CTextureRow& row : kvcontent::GameTextureRows())
        if (row.szId != nullptr && (std::string(row.szId) == "tex2" || std::string(row.szId) == "tex39" ||
                                    std::string(row.szId) == "tex40"))
            files.emplace_back(row.szName);
    return files;
}

class RoomSettingPixelTest : public LobbyPixelTest {
protected:
    static constexpr UINT kFrame = 1024;
    RoomSettingPixelTest() : LobbyPixelTest(kFrame, RoomSettingTextures()) {}
    void SetUp() override {
        LobbyPixelTest::SetUp();
        room_fakes::SetGameRenderer(&m_renderer);  // the panel's sprites go to the gl device
    }
    void TearDown() override {
        room_fakes::SetGameRenderer(nullptr);
        g_pClientSession = nullptr;
        g_pRoomSettingPanel = nullptr;
        g_ChannelType = -1;
        g_MapList = m_savedMaps;
        LobbyPixelTest::TearDown();
    }
    std::vector<MapRecord> m_savedMaps = g_MapList;
};

TEST_F(RoomSettingPixelTest, ThePanelOfALockedRoomWithItsMap) {
    ASSERT_NO_FATAL_FAILURE(chat_test::LoadEnglishTexts());
    for (const kvcontent::CTextureRow& row : kvcontent::GameTextureRows()) {
        if (row.szId == nullptr) continue;
        const std::string chunk = std::string(row.szId) + " = [[" + row.szName + "]]";
        ASSERT_STREQ(RunScriptString(chunk.c_str()), "::PROCESS SUCCESS") << chunk;
    }
    g_MapList = {{0, "Montana", 24}, {1, "Havana", 24}, {2, "Ohara", 24},
                 {0, "Ravello", 16}, {3, "MARIEN", 8},  {3, "Velruf", 8}};
    g_ChannelType = 2;
    CClientSession session;
    session.SetRoom(7, 0, 0);
    std::snprintf(session.room.title, sizeof session.room.title, "%s", "Night fight");
    std::snprintf(session.room.password, sizeof session.room.password, "%s", "s3cret");
    session.room.locked = 1;
    session.room.playerLimit = 16;
    session.room.masterSlot = 0;
    session.room.roomKind = 0;
    g_pClientSession = &session;

    CRoomSettingPanel panel;
    ASSERT_EQ(panel.Create(&m_renderer), 1);
    ASSERT_EQ(panel.MoveWindow(789, 59, 224, 659), 1);
    g_pRoomSettingPanel = &panel;
    RoomSettingSteps::EnableMasterControls(true);
    RoomSettingSteps::ShowForRoom(0, -1, 2, 4, 0);
    panel.SetStateImmediate(CGUIWindow::kStateShown);
    const std::vector<std::uint32_t> noMap = DrawFrame();
    panel.m_nMapIndex = 1;
    const std::vector<std::uint32_t> shown = DrawFrame();
    ASSERT_EQ(shown.size(), std::size_t{kFrame} * kFrame);
    Keep(shown, "room-settings.png");

    // The panel stands where the UI manager puts it, and nothing left of it is drawn.
    EXPECT_EQ(PixelAt(shown, 785, 300), kPixelClear);
    for (const auto& [x, y] : {std::pair{800, 70}, std::pair{900, 400}, std::pair{1000, 700}})
        EXPECT_NE(PixelAt(shown, x, y), kPixelClear) << "(" << x << ", " << y << ")";
    // The next-map arrow over its value row, the previous one beside it in the other direction.
    EXPECT_NE(PixelAt(shown, 789 + 171, 59 + 358), PixelAt(shown, 789 + 110, 59 + 358));
    // The map picture at (L + 37, T + 241): drawn from its atlas when the generator made one.
    const bool bPicture = panel.GetPictureTexture(0) >= 0;
    const int x = 789 + 37 + 73, y = 59 + 241 + 50;
    if (bPicture)
        EXPECT_NE(PixelAt(shown, x, y), PixelAt(noMap, x, y)) << "the picture of map 1";
    else
        EXPECT_EQ(PixelAt(shown, x, y), PixelAt(noMap, x, y)) << "no atlas, no picture";
}
