// What the login answer and the item reply ask of the nickname box. Before the UI manager made the
// box and after it deleted it nothing is shown.
#include "net/services/GameStateServices.h"
#include "net/services/SessionScreens.h"
#include "screens/lobby/ChangeNickDlg.h"

void SessionScreens::ShowChangeNick(const char* szText) {
    if (g_pChangeNickDlg != nullptr) g_pChangeNickDlg->Open(szText);
}

void ShopScreens::AnswerChangeNick(const char* szText) {
    if (g_pChangeNickDlg != nullptr) g_pChangeNickDlg->OpenForItem(szText);
}
