// Real pixels (gl backend on llvmpipe, offscreen SDL): a confirmation box with its picture, OK and
// Cancel, the warning box with a handler's text, the options screen on its volume page and the room
// settings panel of a locked room, drawn from the generated atlases and fonts and left as PNGs under
// test-output/lobby/ for a reader.
#include <kv/d3d8/D3D8.h>
#include <kv/fs/CurrentDir.h>
#include <kv/testing/BackBufferPng.h>
#include <kv/testing/TempInstallTree.h>
#include <kv/win32/Input.h>
#include <kv/win32/Message.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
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
#include "net/session/RoomRecords.h"
#include "net/session/tests/fakes/GameRendererFake.h"
#include "screens/lobby/BoxParts.h"
#include "screens/lobby/ChangeNickDlg.h"
#include "screens/lobby/CodeInputDlg.h"
#include "screens/lobby/ConfirmBox.h"
#include "screens/lobby/CreateRoomDlg.h"
#include "screens/lobby/GameExitDlg.h"
#include "screens/lobby/InvitationDlg.h"
#include "screens/lobby/OptionDlg.h"
#include "screens/lobby/RoomPasswordDlg.h"
#include "screens/lobby/RoomSettingPanel.h"
#include "screens/lobby/RoomSettingSteps.h"
#include "screens/lobby/UserListDlg.h"
#include "screens/lobby/WarningDlg.h"
#include "tools/kvcontent/ContentTextures.h"
#include "tools/kvcontent/ContentTree.h"
#include "ui/font/GUIText.h"
#include "ui/panels/Levels.h"
#include "ui/services/fake/ScriptedMainLoop.h"
#include "ui/toolkit/WindowManager.h"
#include "ui/panels/tests/ChatTestSupport.h"
#include "ui/toolkit/tests/ToolkitTestSupport.h"

namespace {

constexpr std::uint32_t kPixelClear = 0xFF102030u;
constexpr const char* kPixelFonts[] = {"Dodum13.fnt", "Dodum13_b.fnt", "HYHeadLineM13.fnt",
                                       "MS PGothic13.fnt"};
// The toolkit's own skin atlases: the frames, fields, buttons, slider and tab parts of the screens.
constexpr const char* kPixelSkinAtlases[] = {"Texture\\ui\\Button.dds", "Texture\\ui\\Dialog.dds"};
// What every case draws from: the interface atlas, the room icons and the skin's window atlas.
constexpr const char* kPixelAtlases[] = {"Texture\\UI\\Temp\\Interface.dds", "Texture\\UI\\Temp\\RoomIcons.dds",
                                         "Texture\\UI\\Temp\\Window.dds"};

// A frame of nFrameSize a side, with the generated interface atlas, the fonts and the further
// texture files given (paths below the Texture folder) in a throw-away installation.
class BoxesPixelTest : public toolkit_test::ManagerResetTest {
protected:
    // The boxes fit a frame of 512 x 512 and draw only from the interface atlas.
    BoxesPixelTest() : BoxesPixelTest(512, false) {}
    // textures: further files below the Texture folder the case draws from.
    BoxesPixelTest(UINT nFrameSize, bool bSkinAtlases, std::vector<std::string> textures = {})
        : m_nFrameSize(nFrameSize), m_bSkinAtlases(bSkinAtlases), m_textures(std::move(textures)) {}

    void SetUp() override {
        toolkit_test::ManagerResetTest::SetUp();
        m_strSavedDir = platform::fs::GetThreadDirectory();
        // The generated atlases (the interface, the room icons, the skin's window, the level icons,
        // the lobby lists' "tex3" and "tex5" and, when asked, the skin's frames and buttons) and the
        // fonts, loose in a throw-away installation.
        std::vector<std::string> wanted(std::begin(kPixelAtlases), std::end(kPixelAtlases));
        wanted.push_back("Texture\\UI\\Temp\\Level.dds");
        for (const char* szFont : kPixelFonts) wanted.push_back(std::string("Data\\") + szFont);
        if (m_bSkinAtlases) wanted.insert(wanted.end(), std::begin(kPixelSkinAtlases), std::end(kPixelSkinAtlases));
        for (const std::string& texture : m_textures) wanted.push_back("Texture\\" + texture);
        std::string strIds = "tex1 = [[UI\\Temp\\Interface.dds]] tex4 = [[UI\\Temp\\RoomIcons.dds]]";
        for (const kvcontent::CTextureRow& t : kvcontent::GameTextureRows())
            for (const char* szId : {"tex3", "tex5"})
                if (t.szId != nullptr && std::string(t.szId) == szId) {
                    wanted.push_back(std::string("Texture\\") + t.szName);
                    strIds += std::string(" ") + szId + " = [[" + t.szName + "]]";
                }
        for (const kvcontent::CContentRow& row : kvcontent::BuildContentTree()) {
            if (std::find(wanted.begin(), wanted.end(), row.Path()) == wanted.end()) continue;
            std::string bytes;
            ASSERT_TRUE(row.make(bytes)) << row.Path();
            std::string relative = row.Path();
            for (char& c : relative) c = c == '\\' ? '/' : c;
            ASSERT_TRUE(m_tree.WriteFile(relative, bytes)) << relative;
            ++m_nWritten;
        }
        ASSERT_EQ(m_nWritten, static_cast<int>(wanted.size())) << "every wanted file is generated";
        ASSERT_EQ(SetupDataFolders(), 1);
        ASSERT_TRUE(InitScript());
        ASSERT_STREQ(RunScriptString((strIds + " m156 = 'OK' m157 = 'Cancel' m865 = 'INVITATION'").c_str()),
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
        g_pInvitationDlg = nullptr;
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
    [[nodiscard]] std::uint32_t PixelAt(const std::vector<std::uint32_t>& px, int x, int y) {
        return px.at(static_cast<std::size_t>(y) * m_nFrameSize + static_cast<std::size_t>(x)) |
               0xFF000000u;
    }
    // Writes the frame to test-output/lobby/<name> and prints its path.
    void Keep(const std::vector<std::uint32_t>& px, const char* szName) {
        const std::string path = platform::testing::TestOutputPath("lobby", szName);
        EXPECT_TRUE(platform::testing::WritePixelsPng(path, m_nFrameSize, m_nFrameSize, px)) << path;
        std::printf("lobby frame: %s\n", path.c_str());
    }
    // The box of 430 x nHeight centred in the frame (41, top) is drawn where it stands, not around
    // it: 195 high from (41, 158), the warning box's 215 from (41, 148).
    void ExpectBoxCovers(const std::vector<std::uint32_t>& px, int nHeight = 195) {
        const int t = (static_cast<int>(m_nFrameSize) - nHeight) / 2, b = t + nHeight - 1;
        for (const auto& [x, y] : {std::pair{41, t}, std::pair{470, t}, std::pair{41, b}, std::pair{470, b},
                                   std::pair{256, 250}})
            EXPECT_NE(PixelAt(px, x, y), kPixelClear) << "(" << x << ", " << y << ")";
        for (const auto& [x, y] : {std::pair{40, t}, std::pair{41, t - 1}, std::pair{471, b}, std::pair{470, b + 1}})
            EXPECT_EQ(PixelAt(px, x, y), kPixelClear) << "(" << x << ", " << y << ")";
    }

    const UINT m_nFrameSize;  // the frame is square
    const bool m_bSkinAtlases;
    const std::vector<std::string> m_textures;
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
    ASSERT_EQ(confirm.size(), std::size_t{m_nFrameSize} * m_nFrameSize);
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
    ASSERT_EQ(shown.size(), std::size_t{m_nFrameSize} * m_nFrameSize);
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
    ASSERT_EQ(secret.size(), std::size_t{m_nFrameSize} * m_nFrameSize);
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
    ASSERT_EQ(exitFrame.size(), std::size_t{m_nFrameSize} * m_nFrameSize);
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

class OptionPixelTest : public BoxesPixelTest {
protected:
    // The options screen is 605 pixels high.
    OptionPixelTest() : BoxesPixelTest(640, true) {}
    void TearDown() override {
        g_pOptionDlg = nullptr;
        BoxesPixelTest::TearDown();
    }
};

TEST_F(OptionPixelTest, TheOptionsScreenOnItsVolumePage) {
    ASSERT_STREQ(RunScriptString("m234 = 'Options' m235 = 'Display' m236 = 'Sound' m237 = 'Controls' "
                                 "m237_1 = 'Language' m237_2 = 'Effects' m260 = 'Music volume' "
                                 "m261 = 'Effect volume'"),
                 "::PROCESS SUCCESS");
    COptionDlg screen;
    ASSERT_EQ(screen.Create(&m_renderer), 1);
    g_pOptionDlg = &screen;
    (void)screen.SetState(CGUIWindow::kStateShown);  // centred: (95, 17) in the 640 x 640 frame
    screen.SetStateImmediate(CGUIWindow::kStateShown);  // opaque at once, without the fade
    ASSERT_EQ(screen.GetTabCtrl().SetCurSel(1), 1);
    (void)screen.OnCommand(CGUIWindow::kCommandTabSelected, COptionDlg::kTabId, 1, 0);
    (void)screen.OnCommand(CGUIWindow::kCommandSliderDrag, 1520, 37, 0);
    (void)screen.GetSlider(kOptMusicVolume)->SetPos(37);
    const std::vector<std::uint32_t> px = DrawFrame();
    ASSERT_EQ(px.size(), std::size_t{m_nFrameSize} * m_nFrameSize);
    Keep(px, "options.png");
    // The box covers (95, 17)-(544, 621) and nothing left or above it.
    for (const auto& [x, y] : {std::pair{96, 18}, std::pair{543, 18}, std::pair{96, 620}, std::pair{320, 320}})
        EXPECT_NE(PixelAt(px, x, y), kPixelClear) << "(" << x << ", " << y << ")";
    for (const auto& [x, y] : {std::pair{94, 300}, std::pair{300, 16}, std::pair{546, 300}})
        EXPECT_EQ(PixelAt(px, x, y), kPixelClear) << "(" << x << ", " << y << ")";
    // The two volume sliders' tracks (y 147..151 and 207..211, right of both thumbs) are drawn
    // alike and apart from the page between them.
    EXPECT_EQ(PixelAt(px, 260, 149), PixelAt(px, 260, 209));
    EXPECT_NE(PixelAt(px, 260, 149), PixelAt(px, 260, 180));
}

// The nickname box with a typed name and the code input box with its picture; the code box is 519
// pixels high.
class NickCodePixelTest : public BoxesPixelTest {
protected:
    NickCodePixelTest() : BoxesPixelTest(640, false, {"UI\\Temp\\respawn.dds"}) {}
};

TEST_F(NickCodePixelTest, TheNicknameBoxWithANameAndTheCodeBoxWithItsPicture) {
    ASSERT_STREQ(RunScriptString("m347 = 'Type the nickname you want to use.' m948 = 'Type the code shown above.' "
                                 "m895 = 'Code'"),
                 "::PROCESS SUCCESS");
    CChangeNickDlg nick;
    ASSERT_EQ(nick.Create(&m_renderer), 1);
    LobbyBoxes::CentreOnBackBuffer(nick);  // (105, 222)
    nick.SetStateImmediate(CGUIWindow::kStateShown);
    const std::vector<std::uint32_t> empty = DrawFrame();
    (void)nick.GetNameInput().SetEditText("Newcomer");
    const std::vector<std::uint32_t> typed = DrawFrame();
    ASSERT_EQ(typed.size(), std::size_t{m_nFrameSize} * m_nFrameSize);
    Keep(typed, "change-nick.png");
    EXPECT_NE(PixelAt(typed, 320, 300), kPixelClear);
    EXPECT_EQ(PixelAt(typed, 104, 300), kPixelClear);
    // The name is drawn in the input (the box's (70, 105, 360, 125)).
    bool bNameDrawn = false;
    for (int y = 222 + 106; y < 222 + 125 && !bNameDrawn; ++y)
        for (int x = 105 + 71; x < 105 + 200; ++x)
            if (PixelAt(typed, x, y) != PixelAt(empty, x, y)) bNameDrawn = true;
    EXPECT_TRUE(bNameDrawn);
    nick.SetStateImmediate(CGUIWindow::kStateHidden);

    CCodeInputDlg code;
    ASSERT_EQ(code.Create(&m_renderer), 1);
    LobbyBoxes::CentreOnBackBuffer(code);  // (75, 60)
    code.SetStateImmediate(CGUIWindow::kStateShown);
    const std::vector<std::uint32_t> px = DrawFrame();
    ASSERT_EQ(px.size(), std::size_t{m_nFrameSize} * m_nFrameSize);
    Keep(px, "code-input.png");
    // The picture (the box's (58, 56, 432, 298)) is the generated file's one colour, unlike the
    // panel beside it.
    const std::uint32_t picture = PixelAt(px, 75 + 100, 60 + 100);
    EXPECT_EQ(PixelAt(px, 75 + 400, 60 + 280), picture);
    EXPECT_NE(picture, PixelAt(px, 75 + 30, 60 + 315)) << "the inner panel";
    EXPECT_NE(picture, kPixelClear);
    // The text of "m895" in green on the band (L + 160, T + 385)-(L + 499, T + 431).
    bool bGreen = false;
    for (int y = 60 + 385; y < 60 + 431 && !bGreen; ++y)
        for (int x = 75 + 160; x < 75 + 480; ++x) {
            const std::uint32_t c = PixelAt(px, x, y);
            if (((c >> 8) & 0xFFu) > 0xC0u && ((c >> 16) & 0xFFu) < 0x60u && (c & 0xFFu) < 0x60u) bGreen = true;
        }
    EXPECT_TRUE(bGreen);
}

// The room password box with a typed password, and an invitation of each kind: the password is
// drawn as one star a byte, whatever its characters, and the invitation icon comes from "tex4".
TEST_F(BoxesPixelTest, ThePasswordBoxShowsStarsAndTheInvitationBoxItsKindsIcon) {
    CRoomPasswordDlg password;
    ASSERT_EQ(password.Create(&m_renderer), 1);
    LobbyBoxes::CentreOnBackBuffer(password);
    password.SetStateImmediate(CGUIWindow::kStateShown);
    // The input, centred: the box's (195, 55, 353, 77) from its corner at (41, 184).
    const auto inputPixels = [&](const char* szPassword) {
        (void)password.GetPasswordInput().SetEditText(szPassword);
        const std::vector<std::uint32_t> px = DrawFrame();
        std::vector<std::uint32_t> input;
        for (int y = 184 + 55; y <= 184 + 77; ++y)
            for (int x = 41 + 195; x <= 41 + 353; ++x) input.push_back(PixelAt(px, x, y));
        return std::pair{px, input};
    };
    const auto [typed, typedInput] = inputPixels("secret42");
    ASSERT_EQ(typed.size(), std::size_t{m_nFrameSize} * m_nFrameSize);
    Keep(typed, "room-password.png");
    EXPECT_EQ(typedInput, inputPixels("Xy9!qQ_w").second) << "eight characters, eight stars, whichever they are";
    EXPECT_NE(typedInput, inputPixels("").second) << "the stars are drawn";
    password.SetStateImmediate(CGUIWindow::kStateHidden);

    CInvitationDlg invitation;
    ASSERT_EQ(invitation.Create(&m_renderer), 1);
    invitation.SetStateImmediate(CGUIWindow::kStateHidden);
    LobbyBoxes::CentreOnBackBuffer(invitation);
    g_pInvitationDlg = &invitation;
    LobbyScreens::ShowInvitation("INVITATION", 0, 3, "secret", "Alice invites you to a room.");
    invitation.SetStateImmediate(CGUIWindow::kStateShown);
    const std::vector<std::uint32_t> roomKind = DrawFrame();
    invitation.SetStateImmediate(CGUIWindow::kStateHidden);
    LobbyScreens::ShowInvitation("CLAN INVITATION", 1, 3, "secret", "Alice invites your clan.");
    invitation.SetStateImmediate(CGUIWindow::kStateShown);
    const std::vector<std::uint32_t> clanKind = DrawFrame();
    ASSERT_EQ(clanKind.size(), std::size_t{m_nFrameSize} * m_nFrameSize);
    Keep(clanKind, "invitation.png");
    ExpectBoxCovers(clanKind);
    // Icon 2 at the box's (43, 62, 107, 126): its top left lies outside icon 1, over the panel in a
    // room invitation.
    EXPECT_NE(PixelAt(clanKind, 41 + 45, 158 + 64), PixelAt(roomKind, 41 + 45, 158 + 64));
    EXPECT_EQ(PixelAt(roomKind, 41 + 45, 158 + 64), PixelAt(roomKind, 70, 250)) << "the inner panel";
}

TEST_F(BoxesPixelTest, TheUserListWithTwoPlayers) {
    ASSERT_STREQ(RunScriptString("m168 = 'Previous page' m169 = 'Next page' m192 = 'Level' m193 = 'Guild' "
                                 "m194 = 'Nickname' m195 = 'No guild'"),
                 "::PROCESS SUCCESS");
    // The sprites (icons, level pictures, the guild box) go to the application's renderer: this one.
    room_fakes::SetGameRenderer(&m_renderer);
    m_renderer.m_d3dsdBackBuffer.Width = m_nFrameSize;
    m_renderer.m_d3dsdBackBuffer.Height = m_nFrameSize;
    CClientSession session;
    session.ownSlot.profile.idNumber = 100001;
    session.ownSlot.exp = UI::GetLevelThreshold(4);
    std::strcpy(session.ownSlot.profile.nickname, "Walker");
    g_pClientSession = &session;
    for (CRoomPlayerSlot& row : g_UserListRows) ResetSlot(row);
    CRoomPlayerSlot& own = g_UserListRows[0];
    own.profile.idNumber = 100001;
    own.profile.playerId = 1;
    CRoomPlayerSlot& alice = g_UserListRows[3];
    alice.profile.idNumber = 100002;
    alice.profile.playerId = 2;
    alice.profile.iconA = 1;
    alice.profile.guildMarkId = 1;
    alice.exp = UI::GetLevelThreshold(12);
    std::strcpy(alice.profile.nickname, "Alice");
    std::strcpy(alice.profile.guildName, "The Long Guild Name Of Alice");

    CUserListDlg list;
    ASSERT_EQ(list.Create(&m_renderer), 1);
    // Against the frame's right edge, as beside the room list, so the widened guild box moves left.
    const int kLeft = static_cast<int>(m_nFrameSize) - 256, kRowLeft = kLeft + 13, kRowTop = 105 + 54;
    (void)list.MoveWindow(kLeft, 0, 256, 659);
    list.SetStateImmediate(CGUIWindow::kStateShown);
    (void)list.MsgProc(WM_MOUSEMOVE, 0, toolkit_test::MouseAt(kRowLeft + 120, kRowTop + 10));
    (void)DrawFrame();  // the first frame shows the rows the page fills
    const std::vector<std::uint32_t> px = DrawFrame();
    room_fakes::SetGameRenderer(nullptr);
    g_pClientSession = nullptr;
    const std::string strGuild = alice.profile.guildName;
    for (CRoomPlayerSlot& row : g_UserListRows) ResetSlot(row);
    ASSERT_EQ(px.size(), std::size_t{m_nFrameSize} * m_nFrameSize);
    Keep(px, "user-list.png");

    // Alice's guild box is widened past the frame's edge and moved back to end there: its dark
    // fill at the left end and the black frame beside it, well left of the narrow box.
    CRectangle box;
    ASSERT_TRUE(CUserListDlg::GetGuildBox(kRowLeft, kRowTop,
                                          GUI::GetTextWidth(g_GUISkin.GetBoldFont(), strGuild.c_str()),
                                          kRowLeft + 120, kRowTop + 10, m_nFrameSize, box));
    ASSERT_EQ(box.right, static_cast<int>(m_nFrameSize));
    ASSERT_LT(box.left, kRowLeft + CUserListDlg::kGuildLeft);
    EXPECT_EQ(PixelAt(px, box.left + 1, box.top + 1), CUserListDlg::kGuildBoxColour);
    EXPECT_EQ(PixelAt(px, box.left - 1, box.top + 10), CUserListDlg::kGuildFrameColour);
    // Two rows are shown, the third is not: its place shows the body frame as below the list.
    EXPECT_NE(PixelAt(px, kRowLeft + 225, kRowTop + 30), PixelAt(px, kRowLeft + 225, kRowTop + 54 + 30));
    EXPECT_EQ(PixelAt(px, kRowLeft + 225, kRowTop + 54 + 30),
              PixelAt(px, kRowLeft + 225, kRowTop + 54 * 5 + 30));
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

class RoomSettingPixelTest : public BoxesPixelTest {
protected:
    static constexpr UINT kFrame = 1024;
    RoomSettingPixelTest() : BoxesPixelTest(kFrame, false, RoomSettingTextures()) {}
    void SetUp() override {
        BoxesPixelTest::SetUp();
        room_fakes::SetGameRenderer(&m_renderer);  // the panel's sprites go to the gl device
    }
    void TearDown() override {
        room_fakes::SetGameRenderer(nullptr);
        g_pClientSession = nullptr;
        g_pRoomSettingPanel = nullptr;
        g_ChannelType = -1;
        g_MapList = m_savedMaps;
        BoxesPixelTest::TearDown();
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
