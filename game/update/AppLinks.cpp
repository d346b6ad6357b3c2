// What the frame function reads of the level and the game world, and the level's share of the
// device hooks.
#include <cmath>

#include "engine/camera/Camera.h"
#include "engine/math/Plane.h"
#include "engine/services/GameGlobals.h"
#include "game/app/AppOwners.h"
#include "game/app/UpdatePasses.h"
#include "game/leveldata/LevelFlags.h"
#include "game/loading/EngineData.h"
#include "game/world/CableManager.h"
#include "game/world/GameManagers.h"
#include "game/world/LevelContainers.h"
#include "render/water/Water.h"

namespace {

// The acquire load pairs with a release store of the flag: a thread that sees it set also sees
// what was written before that store.
bool IsLevelLoaded() {
    return g_bLevelLoaded.load(std::memory_order_acquire) != 0;
}

}  // namespace

CVector3 AppLinks::GetFogColor() {
    return g_vFogColor;
}

CVector3 AppLinks::GetWaterDeepColor() {
    return g_vWaterDeepColor;
}

bool AppLinks::HasWaterReflectionTarget() {
    return g_pWaterReflectionTexture != nullptr;
}

bool AppLinks::HasWaterRefractionTarget() {
    return g_pWaterRefractionTexture != nullptr;
}

bool AppLinks::IsEngineDataLoaded() {
    return g_bEngineDataLoaded.load(std::memory_order_acquire) != 0;
}

// Passes on a vertical plane through the eye that faces along the horizontal view direction.
// Looking along +x from x = 10 gives the normal (1, 0, 0) and the constant -10, so a point at x =
// 15 lies 5 units in front.
void AppLinks::UpdateTerrain(float fVisibleDistance) {
    if (!g_pCamera) return;
    CVector3 vView = g_pCamera->m_vTarget.Subtract(g_pCamera->m_vEye);
    // Height is dropped before normalizing, so looking up or down does not tilt the plane.
    vView.y = 0.0f;
    vView = vView.Normalize();
    const CVector3& p = g_pCamera->m_vEye;
    Owners::SetTerrainVisibility(CPlane(vView.x, vView.y, vView.z, -vView.Dot(p)), fVisibleDistance);
}

void AppLinks::RestoreLevelDeviceObjects(CRenderer* pRenderer) {
    // The level's buffers and the cables are handled only while a level is loaded; the game
    // managers are restored either way.
    if (IsLevelLoaded()) {
        Owners::RestoreLevelBuffers();
        if (g_pCableManager) (void)g_pCableManager->RestoreDeviceObjects(pRenderer);
    }
    (void)RestoreGameManagers();
}

void AppLinks::InvalidateLevelDeviceObjects() {
    if (IsLevelLoaded()) {
        Owners::ReleaseLevelBuffers();
        if (g_pCableManager) (void)g_pCableManager->InvalidateDeviceObjects();
    }
    (void)InvalidateGameManagers();
}
