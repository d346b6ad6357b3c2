// The map list builder's copies of the map names, into the training screen once it exists. Apart
// from the windows' other answers, whose tests link them without the training screen.
#include "net/services/TrainingMapNames.h"
#include "screens/ingame/TrainingDlg.h"

void LobbyScreens::AddTrainingMapName(const char* szName) {
    if (g_pTrainingDlg != nullptr) g_pTrainingDlg->AddMapName(szName);
}
