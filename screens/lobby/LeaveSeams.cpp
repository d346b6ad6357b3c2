// The screens' answers to the network's leave and loss calls: the exit reply (as a player or as an
// observer), leaving the offline room, and the lobby connection's loss. Screens that are not built
// yet stand in their rows' placeholders (LeaveSteps.h). Not done here while its screen does not
// exist: the further lobby dialog the player's exit hides.
#include "net/services/LobbyScreens.h"
#include "net/services/RoomServices.h"
#include "net/services/SessionScreens.h"
#include "net/session/EquipGridSteps.h"
#include "render/effects/DamageEffect.h"
#include "screens/lobby/LeaveSteps.h"
#include "screens/lobby/OptionDlg.h"
#include "screens/lobby/RoomSettingPanel.h"
#include "soldier/services/LocalControlValues.h"
#include "ui/panels/LevelPanel.h"

namespace {

constexpr int kDamageValueWords = 14;  // every state and value word of the screen damage effect
constexpr float kNormalFieldOfView = 60.0f;

using UI::EUIRow;

// The round's windows that go with the room: the password box, the result and ready windows, the
// score board and the sliding notice.
void HideRoundWindows() {
    for (EUIRow key : {EUIRow::RoomPasswordDlg, EUIRow::GameResultWnd, EUIRow::GameReadyWnd, EUIRow::ScoreBoardWnd,
                       EUIRow::SlideNoticeWnd})
        LeaveSteps::Hide(key);
}

// The room lobby and its panel give way to the room list and the user list; the panel's choices
// go back to the channel's defaults, so the next room does not start from the last one's.
void BackToLists() {
    LeaveSteps::Hide(EUIRow::RoomLobbyDlg);
    LeaveSteps::Hide(EUIRow::RoomSettingPanel);
    LeaveSteps::Show(EUIRow::RoomListDlg);
    LeaveSteps::Show(EUIRow::UserListDlg);
    if (g_pRoomSettingPanel != nullptr) g_pRoomSettingPanel->ResetSelection();
}

}  // namespace

void LobbyScreens::LeaveRoomAsObserver() {
    (void)g_LevelPanel.SetState(CGUIWindow::kStateShown);
    g_DamageEffect.ClearValues(kDamageValueWords);
    for (int nKind : {DAMAGEEFFECT_FADE, DAMAGEEFFECT_BANDS, DAMAGEEFFECT_INTRO}) g_DamageEffect.Stop(nKind);
    HideRoundWindows();
    BackToLists();
}

void LobbyScreens::LeaveRoomAsPlayer() {
    CloseEquipGrid();
    HideRoundWindows();
    LeaveSteps::Hide(EUIRow::HelpPages);
    // The post-processing choices belong to a round; the next game-start enables them again.
    if (g_pOptionDlg != nullptr) g_pOptionDlg->DisableControls();
    BackToLists();
    (void)g_LevelPanel.SetState(CGUIWindow::kStateShown);
    g_DamageEffect.ClearValues(kDamageValueWords);
    g_bZoomed = false;
    g_fFieldOfView = kNormalFieldOfView;
}

void RoomServices::RestoreLobbyScreens() {
    HideRoundWindows();
    BackToLists();
}

void SessionScreens::HideLobbyScreens() {
    // The room list goes too: with the lobby gone nothing on it can be asked for.
    for (EUIRow key : {EUIRow::CreateRoomDlg, EUIRow::GameExitDlg, EUIRow::RoomLobbyDlg, EUIRow::RoomSettingPanel,
                       EUIRow::RoomListDlg, EUIRow::UserListDlg, EUIRow::ShopDlg, EUIRow::InventoryDlg,
                       EUIRow::GameResultWnd, EUIRow::GameReadyWnd, EUIRow::RoomPasswordDlg})
        LeaveSteps::Hide(key);
    CloseEquipGrid();
}
