// Real pixels (gl backend on llvmpipe, offscreen SDL): the equipment grid drawn from the generated
// atlases with the generated soldier in its preview and the list slid out, left as
// test-output/screens/equip-grid.png for a reader; the preview draws the same after a device loss
// and reset.
#include <kv/d3d8/D3D8.h>
#include <kv/fs/CurrentDir.h>
#include <kv/testing/BackBufferPng.h>
#include <kv/testing/SdlEventInjector.h>
#include <kv/testing/TempInstallTree.h>
#include <kv/win32/Message.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/camera/Camera.h"
#include "engine/file/DataAccess.h"
#include "engine/file/DataFolders.h"
#include "engine/script/Script.h"
#include "engine/services/GameGlobals.h"
#include "engine/texture/tests/GlRenderer.h"
#include "engine/texture/tests/RecordDevice.h"
#include "game/services/GUISkin.h"
#include "models/char/CharMesh.h"
#include "models/char/tests/CharTestSupport.h"
#include "net/services/EquipGrid.h"
#include "net/session/ClientSession.h"
#include "net/session/tests/fakes/GameRendererFake.h"
#include "screens/shop/tests/EquipGridTestSupport.h"
#include "soldier/chars/Char.h"
#include "soldier/chars/CharMeshes.h"
#include "soldier/chars/models/CharModel.h"
#include "tools/kvcontent/formats/CharMeshWriter.h"
#include "ui/manager/UIRows.h"
#include "ui/panels/LevelPanel.h"
#include "ui/toolkit/WindowManager.h"
#include "ui/toolkit/tests/ScreenPixels.h"
#include "ui/toolkit/tests/ToolkitTestSupport.h"

namespace {

constexpr UINT kGridFrameSize = 1024;  // sx 1, sy 1.25 (1024 rows count as 960)
constexpr std::uint32_t kGridClear = 0xFF102030u;
constexpr int kGridX = 8, kGridY = 74;  // (8, 59) scaled

class EquipGridPixelTest : public toolkit_test::ManagerResetTest {
protected:
    void SetUp() override {
        toolkit_test::ManagerResetTest::SetUp();
        m_strSavedDir = platform::fs::GetThreadDirectory();
        ASSERT_NO_FATAL_FAILURE(screen_pixels::WriteContentFiles(
            m_tree, {"Texture\\UI\\Temp\\EquipFrame.dds", "Texture\\UI\\Temp\\EquipList.dds",
                     "Texture\\UI\\Temp\\EquipRows.dds", "Texture\\UI\\Temp\\Grid.dds", "Data\\Dodum13.fnt",
                     "Data\\Dodum13_b.fnt", "Data\\HYHeadLineM13.fnt", "Data\\MS PGothic13.fnt"}));
        ASSERT_EQ(SetupDataFolders(), 1);
        ASSERT_TRUE(InitScript());
        const std::string script =
            "tex15 = 'UI\\\\Temp\\\\EquipFrame.dds' tex14 = 'UI\\\\Temp\\\\EquipList.dds' "
            "tex11 = 'UI\\\\Temp\\\\EquipRows.dds' " +
            screen_pixels::TextRowsScript();
        ASSERT_STREQ(RunScriptString(script.c_str()), "::PROCESS SUCCESS");
        ASSERT_TRUE(equip_grid_test::LoadDemoTables());
        CRenderer& r = room_fakes::Renderer();
        ASSERT_NO_FATAL_FAILURE(m_device.Open(r, "KvEquipGridPixel", kGridFrameSize, D3DFMT_D24S8));
        // The size the grid lays itself out by.
        r.m_d3dsdBackBuffer.Width = kGridFrameSize;
        r.m_d3dsdBackBuffer.Height = kGridFrameSize;
        UI::ClearRows();
        g_pClientSession = new CClientSession();
        g_pClientSession->ParseSlotFlags("T,F,F,F");
        g_pClientSession->ownSlot.ridoz = 3000000000LL;
        m_pMesh = char_test::MeshOf(formats::MakeThirdPersonSoldier());
        g_pThirdPersonMesh[0] = m_pMesh.get();
        m_pSavedCamera = g_pCamera;
    }
    void TearDown() override {
        g_pCamera = m_pSavedCamera;
        CRenderer& r = room_fakes::Renderer();
        g_pThirdPersonMesh[0] = nullptr;
        delete g_pClientSession;
        g_pClientSession = nullptr;
        UI::ClearRows();
        r.m_d3dsdBackBuffer.Width = 1024;
        r.m_d3dsdBackBuffer.Height = 768;
        m_device.Close(true);
        (void)g_DataManager.finalize();
        platform::fs::SetThreadDirectory(m_strSavedDir);
        m_pMesh.reset();
        toolkit_test::ManagerResetTest::TearDown();
    }
    std::vector<std::uint32_t> DrawFrame() { return m_device.DrawAndRead(kGridClear); }
    std::uint32_t PixelAt(const std::vector<std::uint32_t>& px, int x, int y) const {
        return m_device.PixelAt(px, x, y);
    }
    // The preview area (30..234 x 86..584 of the layout) as drawn.
    std::vector<std::uint32_t> PreviewArea(const std::vector<std::uint32_t>& px) const {
        std::vector<std::uint32_t> out;
        for (int y = kGridY + 108; y < kGridY + 730; ++y)
            for (int x = kGridX + 30; x < kGridX + 234; ++x) out.push_back(PixelAt(px, x, y));
        return out;
    }

    std::string m_strSavedDir;
    platform::testing::TempInstallTree m_tree;
    screen_pixels::CScreenDevice m_device;
    std::unique_ptr<CCharMesh> m_pMesh;
    CCamera* m_pSavedCamera = nullptr;
};

TEST_F(EquipGridPixelTest, GridWithTheTurningSoldier) {
    CRenderer& r = room_fakes::Renderer();
    // Made and gone within the case: the preview's buffers must go before the device.
    CEquipGrid grid;
    ASSERT_EQ(grid.Create(&r), 1);
    ASSERT_EQ(grid.SetState(CGUIWindow::kStateShown), 1);
    ASSERT_NE(grid.GetPreview(), nullptr);
    grid.SetSelectedSlot(0);
    g_fFrameTime = 0.25f;  // the list slides all the way out in the first frame
    (void)DrawFrame();
    g_fFrameTime = 0.0f;
    ASSERT_FLOAT_EQ(grid.GetListSlide(), 200.0f);
    const std::vector<std::uint32_t> px = DrawFrame();
    ASSERT_EQ(px.size(), std::size_t{kGridFrameSize} * kGridFrameSize);
    m_device.Save(px, "screens", "equip-grid.png");

    // The grid covers its window and the slid-out list, nothing right of them; the tab strip's tile
    // repeats without a seam (points whole tiles apart match).
    EXPECT_NE(PixelAt(px, kGridX + 300, kGridY + 400), kGridClear);
    EXPECT_EQ(PixelAt(px, kGridX + 629 + 40, kGridY + 400), kGridClear);
    const int nTileY = kGridY + static_cast<int>(593 * 1.25f);
    EXPECT_NE(PixelAt(px, kGridX + 20, nTileY), kGridClear);
    EXPECT_EQ(PixelAt(px, kGridX + 20, nTileY), PixelAt(px, kGridX + 20 + 16, nTileY));
    EXPECT_EQ(PixelAt(px, kGridX + 20, nTileY), PixelAt(px, kGridX + 20 + 16 * 20, nTileY));
    // The list stands out right of the body.
    EXPECT_NE(PixelAt(px, kGridX + 431 + 100, kGridY + 300), kGridClear);
    // The soldier stands in the preview area: some of its pixels differ from the panel's fill.
    const std::vector<std::uint32_t> before = PreviewArea(px);
    const std::uint32_t fill = PixelAt(px, kGridX + 40, kGridY + 120);
    int nSoldier = 0;
    for (std::uint32_t p : before) nSoldier += p != fill ? 1 : 0;
    EXPECT_GT(nSoldier, 50);

    // A device loss and reset keep the soldier and draw him the same.
    EXPECT_EQ(grid.InvalidateDeviceObjects(), 1);
    EXPECT_EQ(grid.RestoreDeviceObjects(&r), 1);
    EXPECT_EQ(PreviewArea(DrawFrame()), before);
    (void)grid.SetState(CGUIWindow::kStateHidden);
}

// In the lobby the grid's outer frame hangs below its window over the level bar at the bottom of the
// screen. The bar, made before the grid, is drawn after it; a click on a slot brings the grid in
// front of the bar, and the bar with the player's nickname must still read as it does without the
// grid, while the frame stays drawn down to the bar.
TEST_F(EquipGridPixelTest, TheLevelBarReadsWholeOnceAClickBringsTheGridForward) {
    CRenderer& r = room_fakes::Renderer();
    // The lobby's own 1024 x 768 (TearDown puts the square size back); no soldier in the preview,
    // whose projection would follow the device's 1024 rows.
    r.m_d3dsdBackBuffer.Height = 768;
    g_pThirdPersonMesh[0] = nullptr;
    ASSERT_NO_FATAL_FAILURE(screen_pixels::WriteContentFiles(
        m_tree, {"Texture\\UI\\Temp\\Interface.dds", "Texture\\UI\\Temp\\LevelBar.dds",
                 "Texture\\UI\\Temp\\Level.dds", "Texture\\UI\\Temp\\15.dds"}));
    ASSERT_STREQ(RunScriptString("tex1 = 'UI\\\\Temp\\\\Interface.dds' tex2 = 'UI\\\\Temp\\\\LevelBar.dds'"),
                 "::PROCESS SUCCESS");
    std::snprintf(g_pClientSession->ownSlot.profile.nickname, sizeof g_pClientSession->ownSlot.profile.nickname,
                  "%s", "Demo1");

    // The bar as the UI manager makes and places it, then the grid.
    ASSERT_EQ(g_LevelPanel.Create(&r), 1);
    ASSERT_EQ(g_LevelPanel.MoveWindow(0, 723, 1024, 768), 1);
    ASSERT_EQ(g_LevelPanel.SetState(CGUIWindow::kStateShown), 1);
    struct CBarHidden {
        ~CBarHidden() { (void)g_LevelPanel.SetState(CGUIWindow::kStateHidden); }
    } barHidden;  // the program's other cases draw the grid without it
    CEquipGrid grid;
    ASSERT_EQ(grid.Create(&r), 1);
    g_fFrameTime = 0.0f;
    const std::vector<std::uint32_t> barAlone = DrawFrame();
    ASSERT_GT(m_device.PaintedIn(barAlone, kGridClear, 0, 723, 1024, 768), 20000) << "the bar fills the bottom";
    ASSERT_EQ(grid.SetState(CGUIWindow::kStateShown), 1);
    const std::vector<std::uint32_t> beforeClick = DrawFrame();
    ASSERT_EQ(GUI::g_GUIWindowList.front(), &g_LevelPanel);

    // The player clicks the first slot: the grid comes to the front and its list opens.
    EXPECT_EQ(GUI::MsgProc(m_device.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, toolkit_test::MouseAt(8 + 342, 59 + 113)),
              2);
    ASSERT_EQ(GUI::g_GUIWindowList.front(), &grid) << "the click did not bring the grid forward";
    EXPECT_EQ(grid.GetSelectedSlot(), 0);
    const std::vector<std::uint32_t> afterClick = DrawFrame();
    m_device.Save(afterClick, "screens", "equip-grid-level-bar.png");

    // The bar, its nickname with it, as without the grid, before and after the click.
    EXPECT_EQ(m_device.ChangedIn(beforeClick, barAlone, 0, 723, 1024, 768), 0);
    EXPECT_EQ(m_device.ChangedIn(afterClick, barAlone, 0, 723, 1024, 768), 0) << "the grid covers the level bar";
    // The frame's lower edge still shows between the window (bottom 720) and the bar, across the
    // frame's width from its left corner (x 1) to its right one (x 485).
    for (const int x : {1, 30, 240, 470, 484})
        for (const int y : {720, 722}) {
            EXPECT_NE(PixelAt(afterClick, x, y), kGridClear) << x << ", " << y;
            EXPECT_EQ(PixelAt(afterClick, x, y), PixelAt(beforeClick, x, y)) << x << ", " << y;
        }
    (void)grid.SetState(CGUIWindow::kStateHidden);
}

// The preview plays the standing motion (320) of the generated soldier on its lower body; a drag
// with the right button held over the preview turns him by the mouse's movement, and the release
// ends the turning.
TEST_F(EquipGridPixelTest, ARightDragOverThePreviewTurnsTheStandingSoldier) {
    CRenderer& r = room_fakes::Renderer();
    CCamera camera;
    ASSERT_EQ(camera.Create(nullptr, m_device.Handle()), S_OK);
    g_pCamera = &camera;  // TearDown puts the program's back
    platform::testing::SdlEventInjector input(m_device.Handle());
    input.Focus(true);
    const auto pump = [] {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE) != 0) (void)DispatchMessageA(&msg);
    };

    equip_grid_test::CLaidOutGrid grid;
    ASSERT_EQ(grid.Create(&r), 1);
    ASSERT_EQ(grid.SetState(CGUIWindow::kStateShown), 1);
    ASSERT_NE(grid.GetPreview(), nullptr);
    CCharModel* pModel = grid.GetPreview()->m_pModel.get();
    ASSERT_NE(pModel, nullptr);
    constexpr std::size_t kStanding = 320 - 1;  // motion numbers count from 1
    ASSERT_GT(pModel->m_Motions.size(), kStanding) << "the generated soldier lacks the standing motion";
    // Past the 0.25 s blend, then one more step: the motion is the lower body's and its time runs.
    g_fFrameTime = 0.1f;
    for (int i = 0; i < 4; ++i) (void)DrawFrame();
    const MotionChannel& lower = *pModel->m_Channels[CChar::kChannelLower];
    EXPECT_EQ(lower.current, pModel->m_Motions[kStanding].get());
    EXPECT_EQ(lower.next, nullptr);
    const float fTime = lower.time;
    (void)DrawFrame();
    EXPECT_NE(lower.time, fTime) << "the standing motion does not play";

    // Still frames draw the same picture: any change below comes from the drag.
    g_fFrameTime = 0.0f;
    const std::vector<std::uint32_t> before = DrawFrame();
    ASSERT_EQ(PreviewArea(DrawFrame()), PreviewArea(before));
    grid.LayOut(kGridFrameSize, kGridFrameSize);
    const equip_grid_test::CLayoutPoint at = grid.PreviewAt();
    // Movement before the press does not count.
    input.MouseMove(at.x - 40, at.y, -40, 0);
    pump();
    ASSERT_EQ(grid.RightDown(at), 2);
    ASSERT_TRUE(grid.IsRotating());
    const float fYaw = grid.GetPreviewYaw();
    input.MouseMove(at.x + 60, at.y, 100, 0);
    pump();
    const std::vector<std::uint32_t> turned = DrawFrame();
    EXPECT_FLOAT_EQ(grid.GetPreviewYaw(), fYaw + 50.0f);
    EXPECT_GT(m_device.ChangedIn(before, turned, kGridX + 30, kGridY + 108, kGridX + 234, kGridY + 730), 50);
    m_device.Save(turned, "screens", "equip-grid-turned.png");

    (void)grid.MsgProc(WM_RBUTTONUP, 0, toolkit_test::MouseAt(at.x + 60, at.y));
    EXPECT_FALSE(grid.IsRotating());
    input.MouseMove(at.x + 100, at.y, 40, 0);
    pump();
    EXPECT_EQ(PreviewArea(DrawFrame()), PreviewArea(turned)) << "the soldier turned after the release";
    EXPECT_FLOAT_EQ(grid.GetPreviewYaw(), fYaw + 50.0f);

    (void)grid.SetState(CGUIWindow::kStateHidden);
}

}  // namespace
