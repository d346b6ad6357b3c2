// What the in-game commands ask of the view, the local control values and the round's objectives:
// the fog's far distance and the view frustum, the view's yaw, the lock-on of a vehicle's guided
// weapons started over, the bomb site being planted, the single objective and the application
// object's view-return flag. Main thread.
#include "engine/camera/Camera.h"
#include "engine/math/Frustum.h"
#include "engine/services/GameGlobals.h"
#include "game/app/GameApp.h"
#include "game/leveldata/WaterValues.h"
#include "game/world/SingleObjective.h"
#include "net/services/CommandServices.h"
#include "soldier/services/LocalControlValues.h"

SingleObjective g_SingleObjective;

float CommandGame::GetFogFar() {
    return g_fFogFar;
}

bool CommandGame::IsInViewFrustum(const CVector3& vPoint) {
    return g_Frustum.ContainsPoint(vPoint);
}

void CommandGame::SetViewYaw(float fYaw) {
    if (g_pCamera == nullptr) return;
    g_pCamera->m_fYaw = fYaw;
    g_pCamera->m_fKickPitch = 0.0f;
}

void CommandGame::ResetVehicleControl() {
    g_nLockOnTarget = -1;
    g_nLockOnReported = -1;
    g_nLockOnMode = -1;
    g_fLockOnMeter = 0.0f;
    g_bLockedOn = false;
}

void CommandGame::ResetBombPlanting() {
    g_nObjectiveZone = -1;
    g_fObjectiveProgress = 0.0f;
}

int CommandGame::GetObjectiveNumber() {
    return g_SingleObjective.number;
}

void CommandGame::SetObjectiveOwner(int nOwner) {
    g_SingleObjective.owner = nOwner;
}

void CommandGame::ClearDisplayFlag() {
    if (g_pGameApp != nullptr) g_pGameApp->m_bViewReturn = 0;
}
