// What the soldier code asks of the application object (soldier/services/SoldierSession.h): its
// view transition and camera flags, and whether a text input has the keyboard focus. Each does
// nothing before the application exists. Main thread.
#include "game/app/AppOwners.h"
#include "game/app/GameApp.h"
#include "soldier/services/SoldierSession.h"

void SoldierApp::ClearViewReturn() {
    if (g_pGameApp != nullptr) g_pGameApp->m_nViewReturn = 0;
}

void SoldierApp::ClearFirstPersonCamera() {
    if (g_pGameApp != nullptr) g_pGameApp->m_nFirstPersonCamera = 0;
}

void SoldierApp::RequestFirstPersonCamera() {
    if (g_pGameApp != nullptr) g_pGameApp->m_nFirstPersonCamera = 1;
}

void SoldierApp::SetViewTransition(int nTransition) {
    if (g_pGameApp != nullptr) g_pGameApp->m_nViewTransition = nTransition;
}

bool SoldierApp::IsTextInputFocused() {
    return Absent::IsEditActive();
}
