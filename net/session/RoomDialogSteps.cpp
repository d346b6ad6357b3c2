/*
 * Hides three lobby screens in one pass over a fixed list, fetching the pointers afresh on each
 * call.
 */
#include "net/session/RoomDialogSteps.h"

#include "net/services/RoomDialogs.h"
#include "ui/toolkit/BaseDlg.h"

#include <initializer_list>

void HideRoomDialogsImmediate() {
    for (CBaseDlg* pDlg :
         {RoomDialogs::GetRoomLobbyDlg(), RoomDialogs::GetRoomSettingPanel(), RoomDialogs::GetOptionDlg()})
        if (pDlg != nullptr) pDlg->SetStateImmediate(CGUIWindow::kStateHidden);
}
