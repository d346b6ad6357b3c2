// Real pixels (gl backend on llvmpipe, offscreen SDL): the room list with two rooms, one of them
// locked, the pointer over the open one and its room panel, drawn from the generated atlases and
// fonts and left as test-output/lobby/room-list.png for a reader.
#include <kv/d3d8/D3D8.h>
#include <kv/fs/CurrentDir.h>
#include <kv/testing/TempInstallTree.h>
#include <kv/win32/Message.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/file/DataAccess.h"
#include "engine/file/DataFolders.h"
#include "engine/renderer/Resources.h"
#include "engine/script/Script.h"
#include "engine/services/GameGlobals.h"
#include "game/services/UIManager.h"
#include "net/session/RoomRecords.h"
#include "net/session/tests/fakes/GameRendererFake.h"
#include "screens/lobby/RoomListDlg.h"
#include "ui/toolkit/WindowManager.h"
#include "ui/toolkit/tests/ScreenPixels.h"
#include "ui/toolkit/tests/ToolkitTestSupport.h"

namespace {

constexpr UINT kRoomFrameSize = 1024;
constexpr std::uint32_t kRoomClear = 0xFF102030u;

class RoomListPixelTest : public toolkit_test::ManagerResetTest {
protected:
    void SetUp() override {
        toolkit_test::ManagerResetTest::SetUp();
        m_strSavedDir = platform::fs::GetThreadDirectory();
        ASSERT_NO_FATAL_FAILURE(screen_pixels::WriteContentFiles(
            m_tree, {"Texture\\UI\\Temp\\Interface.dds", "Texture\\UI\\Temp\\RoomButtons.dds",
                     "Texture\\UI\\Temp\\RoomButtonsOff.dds", "Texture\\UI\\Temp\\MapPictures01.dds",
                     "Texture\\UI\\Temp\\MapPictures02.dds", "Texture\\UI\\Temp\\Channel01.dds",
                     "Texture\\UI\\Temp\\Channel02.dds", "Data\\Dodum13.fnt", "Data\\Dodum13_b.fnt",
                     "Data\\HYHeadLineM13.fnt", "Data\\MS PGothic13.fnt"}));
        ASSERT_EQ(SetupDataFolders(), 1);
        ASSERT_TRUE(InitScript());
        const std::string script =
            "tex1 = 'UI\\\\Temp\\\\Interface.dds' tex3 = 'UI\\\\Temp\\\\RoomButtons.dds' "
            "tex5 = 'UI\\\\Temp\\\\RoomButtonsOff.dds' tex39 = 'UI\\\\Temp\\\\MapPictures01.dds' "
            "tex40 = 'UI\\\\Temp\\\\MapPictures02.dds' tex34 = 'UI\\\\Temp\\\\Channel01.dds' "
            "tex35 = 'UI\\\\Temp\\\\Channel02.dds' " +
            screen_pixels::TextRowsScript();
        ASSERT_STREQ(RunScriptString(script.c_str()), "::PROCESS SUCCESS");
        // The sprites go through the application object: it draws on the gl device for this case.
        ASSERT_NO_FATAL_FAILURE(m_screen.Open(room_fakes::Renderer(), "KvRoomListPixel", kRoomFrameSize));
        g_MapList = {{0, "Montana", 24}, {1, "Havana", 24}, {2, "Ohara", 24}};
        for (CRoomInfo& row : g_RoomListRows) ResetRoomInfo(row);
    }
    void TearDown() override {
        g_pRoomListDlg = nullptr;
        m_screen.Close(true);
        for (CRoomInfo& row : g_RoomListRows) ResetRoomInfo(row);
        g_MapList.clear();
        (void)g_DataManager.finalize();
        platform::fs::SetThreadDirectory(m_strSavedDir);
        toolkit_test::ManagerResetTest::TearDown();
    }
    std::vector<std::uint32_t> DrawFrame() { return m_screen.DrawAndRead(kRoomClear); }
    std::uint32_t PixelAt(const std::vector<std::uint32_t>& px, int x, int y) const {
        return m_screen.PixelAt(px, x, y);
    }

    std::string m_strSavedDir;
    platform::testing::TempInstallTree m_tree;
    screen_pixels::CScreenDevice m_screen;
};

TEST_F(RoomListPixelTest, TwoRoomsAndThePanelOfTheHoveredOne) {
    CRenderer& r = room_fakes::Renderer();
    CRoomListDlg screen;
    ASSERT_EQ(screen.Create(&r), 1);
    ASSERT_EQ(UI::MoveWindowTo(&screen, 209, 59), 1);
    screen.SetStateImmediate(CGUIWindow::kStateShown);
    g_pRoomListDlg = &screen;
    // The rooms as the room-list answer leaves them: an open waiting one and a locked running one.
    CRoomInfo& open = g_RoomListRows[0];
    open.roomNumber = 0;
    open.roomState = 1;
    open.roomKind = 2;
    open.roomExtra = 3;
    open.playerLimit = 16;
    open.mapIndex = 2;
    std::snprintf(open.title, sizeof open.title, "%s", "Open room");
    CRoomInfo& locked = g_RoomListRows[1];
    locked.roomNumber = 1;
    locked.roomState = 2;
    locked.roomKind = 0;
    locked.roomExtra = 8;
    locked.playerLimit = 8;
    locked.locked = 1;
    std::snprintf(locked.title, sizeof locked.title, "%s", "Locked room");
    screen.AddChatLine("Bob >> hello", 255, 255, 255);
    (void)DrawFrame();  // the rows take their places
    const int x = 209 + 23 + 400, y = 59 + 105 + 12;  // the panel clears the lock icons
    (void)screen.MsgProc(WM_MOUSEMOVE, 0, toolkit_test::MouseAt(x, y));
    const std::vector<std::uint32_t> px = DrawFrame();
    ASSERT_EQ(px.size(), std::size_t{kRoomFrameSize} * kRoomFrameSize);
    m_screen.Save(px, "lobby", "room-list.png");

    EXPECT_EQ(screen.GetHoveredRow(), 0);
    // The screen covers its rectangle and nothing left of its channel tabs' column.
    EXPECT_NE(PixelAt(px, 209 + 5, 59 + 300), kRoomClear);
    EXPECT_EQ(PixelAt(px, 5, 59 + 300), kRoomClear);
    // The panel lies over the rows from the pointer on, 16 pixels lower, with its map picture.
    EXPECT_NE(PixelAt(px, x + 100, y + 16 + 80), PixelAt(px, x + 100, y + 16 + 200));
    EXPECT_NE(PixelAt(px, x + 18 + 70, y + 16 + 37 + 50), kRoomClear);
    // The lock icon stands on the locked row, where the open row shows its plain picture.
    const int nLockX = 209 + 23 + 323 + 10, nRow1 = 59 + 105 + 35 + 17;
    EXPECT_NE(PixelAt(px, nLockX, nRow1), PixelAt(px, nLockX, nRow1 + 35 * 3));
}

}  // namespace
