// The screen set as the client makes it at start (its rows registered by the client, then
// UI::CreateAllUI): every screen at its place with its size and id, hidden but for the level panel
// and the start-up picture, read at the first pass of the main loop after the set exists.
#include "game/client/tests/ClientRunFixture.h"
#include "ui/manager/RowPlaceholder.h"
#include "ui/manager/UIRows.h"

#include <gtest/gtest.h>

#include <array>
#include <iterator>
#include <string>

namespace {

using UI::EUIRow;

// What the set leaves in a row: the window's rectangle (left, top, width, height), its id and
// whether it is shown.
struct CRowSeen {
    bool bPlaceholder = true;
    CRectangle rc;
    int nId = -1;
    int nState = -1;
};

struct CSetSeen {
    bool bSeen = false;
    std::array<CRowSeen, UI::kUIRowCount> rows{};
};
CSetSeen s_set;

void ReadTheSetOnce() {
    if (s_set.bSeen || !g_bUICreated || g_hMainWnd == nullptr) return;
    s_set.bSeen = true;
    for (int i = 0; i < UI::kUIRowCount; ++i) {
        CGUIWindow* pWindow = UI::GetRowWindow(static_cast<EUIRow>(i));
        CRowSeen& seen = s_set.rows[static_cast<std::size_t>(i)];
        seen.bPlaceholder = dynamic_cast<CRowPlaceholder*>(pWindow) != nullptr;
        (void)pWindow->GetRect(&seen.rc);
        seen.nId = pWindow->GetID();
        seen.nState = pWindow->GetState();
    }
    (void)PostMessageA(g_hMainWnd, WM_CLOSE, 0, 0);
}

using ClientScreenSetTest = client_test::ClientInstallTest;

TEST_F(ClientScreenSetTest, AfterStartEveryScreenStandsAtItsPlaceWithItsSizeAndIdHidden) {
    constexpr int kKept = -1;  // not moved: the rectangle its create function gave it
    struct CRowWanted {
        EUIRow key;
        int x, y, nWidth, nHeight, nId;
        bool bShown;
    };
    // The in-game windows that scale their layout every frame and the tooltip keep their own
    // rectangle; only their id and state are checked.
    const CRowWanted wanted[] = {
        {EUIRow::ToolTipWnd, kKept, kKept, 1, 1, 50000, false},
        {EUIRow::LoginDlg, 411, 288, 400, 205, 100, false},
        {EUIRow::ServerListDlg, 247, 59, 737, 660, 200, false},
        {EUIRow::RoomListDlg, 209, 59, 545, 659, 300, false},
        {EUIRow::UserListDlg, 757, 59, 256, 659, 400, false},
        {EUIRow::CreateRoomDlg, 396, 270, 430, 245, 500, false},
        {EUIRow::TrainingDlg, 396, 270, 430, 245, 5000, false},
        {EUIRow::RoomLobbyDlg, 209, 59, 577, 659, 600, false},
        {EUIRow::RoomSettingPanel, 789, 59, 224, 659, 700, false},
        {EUIRow::InventoryDlg, 200, 50, 493, 615, 800, false},
        {EUIRow::SpawnMapWnd, 480, 55, 529, 661, 41000, false},
        {EUIRow::GameExitDlg, 396, 292, 430, 195, 1000, false},
        {EUIRow::ExitDlg, 396, 292, 430, 195, 1300, false},
        {EUIRow::QuitDlg, 396, 292, 430, 195, 1100, false},
        {EUIRow::WarningDlg, 396, 292, 430, 215, 1200, false},
        {EUIRow::RoomPasswordDlg, 396, 292, 430, 143, 1400, false},
        {EUIRow::MessageBox, 396, 292, 430, 195, 1201, false},
        {EUIRow::TimedMessageBox, 396, 292, 430, 195, 1201, false},
        {EUIRow::ChangeNickDlg, 396, 292, 430, 195, 1400, false},
        {EUIRow::CodeInputDlg, 264, 115, 490, 519, 1400, false},
        {EUIRow::OptionDlg, 350, 20, 450, 605, 1500, false},
        {EUIRow::HelpPages, 100, 100, 628, 512, 0, false},
        {EUIRow::ShopDlg, 472, 59, 541, 659, 1500, false},
        {EUIRow::ItemListJoinDlg, 396, 270, 430, 225, 2100, false},
        {EUIRow::ItemListCreateDlg, 396, 270, 430, 293, 2100, false},
        {EUIRow::AnnounceDlg, 396, 270, 430, 225, 2100, false},
        {EUIRow::ItemListDlg, 674, 59, 339, 659, 2000, false},
        {EUIRow::LevelPanel, 0, 723, 1024, 768, 40000, true},
        {EUIRow::HudWnd, kKept, kKept, 0, 0, 5000, false},
        {EUIRow::GameResultWnd, kKept, kKept, 0, 0, 0, false},
        {EUIRow::GameReadyWnd, kKept, kKept, 0, 0, 5400, false},
        {EUIRow::ScoreBoardWnd, kKept, kKept, 0, 0, 5100, false},
        {EUIRow::SlideNoticeWnd, 1024, 0, 465, 177, 5200, false},
        {EUIRow::ImagePopup, 256, 128, 512, 512, 0, true},
        {EUIRow::TeamRosterWnd, kKept, kKept, 0, 0, 5300, false},
        {EUIRow::InvitationDlg, 396, 292, 430, 195, 1202, false},
        {EUIRow::ReconnectDlg, 396, 292, 430, 195, 1204, false},
        {EUIRow::InviteDlg, 396, 270, 430, 271, 1203, false},
        {EUIRow::EquipGrid, 8, 9, 463, 661, 41000, false},
        {EUIRow::ProgressWnd, kKept, kKept, 350, 100, 0, false},
        {EUIRow::WebPageDlg, 55, 55, 550, 600, 1400, false},
        {EUIRow::QuickSelectPanel, 691, 602, 299, 108, 40999, false},
        // Its rectangle runs backwards, so the move is refused and it keeps it.
        {EUIRow::NoticeWnd, 644, 600, 360 - 644, 170 - 600, 109, false},
    };
    s_set = CSetSeen{};
    int nResult = -1;
    const std::string strLog = RunClient(&ReadTheSetOnce, &nResult);
    EXPECT_EQ(nResult, 0);
    ASSERT_TRUE(s_set.bSeen) << strLog;
    EXPECT_EQ(std::size(wanted) + 1, static_cast<std::size_t>(UI::kUIRowCount))
        << "every row but the damage effect";
    EXPECT_TRUE(s_set.rows[static_cast<std::size_t>(EUIRow::DamageEffect)].bPlaceholder) << "textures only";

    for (const CRowWanted& w : wanted) {
        const char* szRow = UI::GetRowName(w.key);
        SCOPED_TRACE(szRow);
        const CRowSeen& seen = s_set.rows[static_cast<std::size_t>(w.key)];
        // Every screen is built, the item list's too (no control opens it, but its rows hold it).
        EXPECT_FALSE(seen.bPlaceholder) << "a screen has no window in its row";
        if (seen.bPlaceholder) continue;
        EXPECT_EQ(seen.nId, w.nId);
        EXPECT_EQ(seen.nState, w.bShown ? CGUIWindow::kStateShown : CGUIWindow::kStateHidden);
        if (w.x == kKept) {
            if (w.nWidth > 0) {
                EXPECT_EQ(seen.rc.right - seen.rc.left, w.nWidth);
                EXPECT_EQ(seen.rc.bottom - seen.rc.top, w.nHeight);
            }
            continue;
        }
        EXPECT_EQ(seen.rc.left, w.x);
        EXPECT_EQ(seen.rc.top, w.y);
        EXPECT_EQ(seen.rc.right - seen.rc.left, w.nWidth);
        EXPECT_EQ(seen.rc.bottom - seen.rc.top, w.nHeight);
    }
}

}  // namespace
