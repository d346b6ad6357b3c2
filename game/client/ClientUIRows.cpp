// Every row of the screen set, in creation order, with the calls of the screen that fills it. A
// row without calls ({}) has no screen, and UI::CreateAllUI skips it.
#include "game/client/ClientUIRows.h"

#include "game/loading/LoadingOwners.h"
#include "game/world/GameManagers.h"
#include "net/services/EquipGrid.h"
#include "net/services/SpawnMapWnd.h"
#include "render/effects/DamageEffect.h"
#include "screens/ingame/GameReadyWnd.h"
#include "screens/ingame/GameResultWnd.h"
#include "screens/ingame/HudWnd.h"
#include "screens/ingame/ProgressWnd.h"
#include "screens/ingame/ScoreBoardWnd.h"
#include "screens/ingame/SlideNoticeWnd.h"
#include "screens/ingame/TeamRosterWnd.h"
#include "screens/ingame/TrainingDlg.h"
#include "screens/lobby/ChangeNickDlg.h"
#include "screens/lobby/CodeInputDlg.h"
#include "screens/lobby/CreateRoomDlg.h"
#include "screens/lobby/ExitDlg.h"
#include "screens/lobby/GameExitDlg.h"
#include "screens/lobby/InvitationDlg.h"
#include "screens/lobby/InviteDlg.h"
#include "screens/lobby/LoginDlg.h"
#include "screens/lobby/MessageBox.h"
#include "screens/lobby/OptionDlg.h"
#include "screens/lobby/QuitDlg.h"
#include "screens/lobby/ReconnectDlg.h"
#include "screens/lobby/RoomListDlg.h"
#include "screens/lobby/RoomLobbyDlg.h"
#include "screens/lobby/RoomPasswordDlg.h"
#include "screens/lobby/RoomSettingPanel.h"
#include "screens/lobby/ServerListDlg.h"
#include "screens/lobby/TimedMessageBox.h"
#include "screens/lobby/UserListDlg.h"
#include "screens/lobby/WarningDlg.h"
#include "screens/lobby/WebPageDlg.h"
#include "screens/shop/AnnounceDlg.h"
#include "screens/shop/InventoryDlg.h"
#include "screens/shop/ItemListCreateDlg.h"
#include "screens/shop/ItemListDlg.h"
#include "screens/shop/ItemListJoinDlg.h"
#include "screens/shop/ShopDlg.h"
#include "ui/manager/UIRows.h"
#include "ui/panels/LevelPanel.h"
#include "ui/panels/NoticeWnd.h"
#include "ui/panels/QuickSelectPanel.h"
#include "ui/toolkit/HelpPages.h"
#include "ui/toolkit/ImagePopup.h"
#include "ui/toolkit/ToolTipWnd.h"

namespace {

// The damage feedback has no window: its row only loads its pictures, at creation.
UI::CUIRowCalls DamageEffectRow() {
    // Builds the table that ties each key of the UI manager's screen set to the calls that handle
    // its screen, and hands it over row by row. Most rows take their calls from two templates, one
    // given the address of a static window object and the other the address of a global window
    // pointer. Two rows are adjusted by helpers because the plain templates do not fit them. A
    // separate callback, registered after the rows, refreshes the lobby background's textures.
    // Registration itself creates no window: the UI manager runs the calls later, so it has to
    // come before UI::CreateAllUI.
    UI::CUIRowCalls calls;
    // The lambda captures nothing, so the unary plus turns it into a plain function pointer, which
    // has no state of its own and reaches the effect through its global.
    calls.pfnCreate = +[](CRenderer* pDevice) -> CGUIWindow* {
        (void)g_DamageEffect.LoadTextures(pDevice);
        // Null is returned whether or not the pictures loaded, since the load's result is dropped;
        // the caller cannot read a failed load from it.
        return nullptr;
    };
    return calls;
}

// The equipment grid is a static object, but its preview soldier holds device buffers: it goes with
// the screen set, before the device, whether or not the grid was hidden first.
UI::CUIRowCalls EquipGridRow() {
    UI::CUIRowCalls calls = UI::StaticRow<&g_EquipGrid>();
    // Set after StaticRow has filled the struct, so this delete call is the one that stays; the
    // row's other calls remain as the template made them.
    calls.pfnDelete = +[] { (void)g_EquipGrid.FreePreview(); };
    return calls;
}

// The lobby background's five textures are the interface's, held by the game managers' HUD set:
// after the interface's textures were made anew they are loaded again under the new table's names.
void ReloadLobbyBackground(CRenderer* pDevice) {
    // Slot i always takes the texture named by id i, so both arrays must keep the same order.
    // Owners::LoadUiTexture gives null for a null id or an empty script text, so a slot can end up
    // null here. The old pointers are overwritten without a release because the interface owns
    // those textures.
    for (int i = 0; i < kHudUiTextureCount; ++i)
        g_HudTextures.pUi[i] = Owners::LoadUiTexture(pDevice, kHudUiTextureIds[i]);
}

}  // namespace

void RegisterClientUIRows() {
    using UI::EUIRow;
    struct CClientRow {
        EUIRow key;
        UI::CUIRowCalls calls;
    };
    // The templates receive the address of each global, not its value, so a HeapRow pointer may
    // still be null while this table is built.
    const CClientRow rows[] = {
        {EUIRow::ToolTipWnd, UI::StaticRow<&g_ToolTipWnd>()},
        {EUIRow::LoginDlg, UI::HeapRow<&g_pLoginDlg>()},
        {EUIRow::ServerListDlg, UI::HeapRow<&g_pServerListDlg>()},
        {EUIRow::RoomListDlg, UI::HeapRow<&g_pRoomListDlg>()},
        {EUIRow::UserListDlg, UI::HeapRow<&g_pUserListDlg>()},
        {EUIRow::CreateRoomDlg, UI::HeapRow<&g_pCreateRoomDlg>()},
        {EUIRow::TrainingDlg, UI::HeapRow<&g_pTrainingDlg>()},
        {EUIRow::RoomLobbyDlg, UI::HeapRow<&g_pRoomLobbyDlg>()},
        {EUIRow::RoomSettingPanel, UI::HeapRow<&g_pRoomSettingPanel>()},
        {EUIRow::InventoryDlg, UI::HeapRow<&g_pInventoryDlg>()},
        {EUIRow::SpawnMapWnd, UI::StaticRow<&g_SpawnMapWnd>()},
        {EUIRow::GameExitDlg, UI::HeapRow<&g_pGameExitDlg>()},
        {EUIRow::ExitDlg, UI::HeapRow<&g_pExitDlg>()},
        {EUIRow::QuitDlg, UI::HeapRow<&g_pQuitDlg>()},
        {EUIRow::WarningDlg, UI::HeapRow<&g_pWarningDlg>()},
        {EUIRow::RoomPasswordDlg, UI::HeapRow<&g_pRoomPasswordDlg>()},
        {EUIRow::MessageBox, UI::HeapRow<&g_pMessageBox>()},
        {EUIRow::TimedMessageBox, UI::HeapRow<&g_pTimedMessageBox>()},
        {EUIRow::ChangeNickDlg, UI::HeapRow<&g_pChangeNickDlg>()},
        {EUIRow::CodeInputDlg, UI::HeapRow<&g_pCodeInputDlg>()},
        {EUIRow::OptionDlg, UI::HeapRow<&g_pOptionDlg>()},
        {EUIRow::HelpPages, UI::HeapRow<&g_pHelpPages>()},
        {EUIRow::ShopDlg, UI::HeapRow<&g_pShopDlg>()},
        {EUIRow::ItemListJoinDlg, UI::HeapRow<&g_pItemListJoinDlg>()},
        {EUIRow::ItemListCreateDlg, UI::HeapRow<&g_pItemListCreateDlg>()},
        {EUIRow::AnnounceDlg, UI::HeapRow<&g_pAnnounceDlg>()},
        {EUIRow::ItemListDlg, UI::HeapRow<&g_pItemListDlg>()},
        {EUIRow::LevelPanel, UI::StaticRow<&g_LevelPanel>()},
        {EUIRow::HudWnd, UI::StaticRow<&g_HudWnd>()},
        {EUIRow::GameResultWnd, UI::StaticRow<&g_GameResultWnd>()},
        {EUIRow::GameReadyWnd, UI::StaticRow<&g_GameReadyWnd>()},
        {EUIRow::ScoreBoardWnd, UI::StaticRow<&g_ScoreBoardWnd>()},
        {EUIRow::SlideNoticeWnd, UI::StaticRow<&g_SlideNoticeWnd>()},
        {EUIRow::ImagePopup, UI::StaticRow<&g_ImagePopup>()},
        {EUIRow::TeamRosterWnd, UI::StaticRow<&g_TeamRosterWnd>()},
        {EUIRow::InvitationDlg, UI::HeapRow<&g_pInvitationDlg>()},
        {EUIRow::ReconnectDlg, UI::HeapRow<&g_pReconnectDlg>()},
        {EUIRow::InviteDlg, UI::HeapRow<&g_pInviteDlg>()},
        {EUIRow::EquipGrid, EquipGridRow()},
        {EUIRow::ProgressWnd, UI::StaticRow<&g_ProgressWnd>()},
        {EUIRow::DamageEffect, DamageEffectRow()},
        {EUIRow::WebPageDlg, UI::HeapRow<&g_pWebPageDlg>()},
        {EUIRow::QuickSelectPanel, UI::HeapRow<&g_pQuickSelectPanel>()},
        {EUIRow::NoticeWnd, UI::HeapRow<&g_pNoticeWnd>()},
    };
    // Compares only the number of lines: adding a key that raises kUIRowCount by one stops the
    // build until a line is added here. A key listed twice while another is left out would still
    // pass, so check the keys by eye when editing.
    static_assert(sizeof rows / sizeof rows[0] == UI::kUIRowCount, "one line per row");
    for (const CClientRow& row : rows) UI::RegisterRow(row.key, row.calls);
    // The background belongs to no row, so its reload is registered on its own.
    UI::RegisterBackgroundReload(&ReloadLobbyBackground);
}
