// The soldiers in the scene: every soldier of the list in third person with its name tag, the
// local soldier's arms in the first-person view, and the unit the local player rides seen from
// its cockpit.
#include <kv/d3d8/D3D8.h>

#include "engine/camera/Camera.h"
#include "engine/math/Matrix4.h"
#include "engine/profiler/ProfilerScope.h"
#include "engine/renderer/Renderer.h"
#include "engine/services/GameGlobals.h"
#include "game/leveldata/LevelFlags.h"
#include "game/services/GameRenderer.h"
#include "physics/glue/UnitRender.h"
#include "physics/records/RideSeatInfo.h"
#include "physics/services/GlueGame.h"
#include "physics/unit/PhysicUnit.h"
#include "render/passes/RenderPasses.h"
#include "soldier/chars/Char.h"
#include "soldier/chars/SoldierList.h"
#include "soldier/services/LocalControlValues.h"

namespace {

constexpr const char* kCharLabel = "Render::RenderChar";
constexpr const char* kFirstPersonCharLabel = "Render::RenderFirstPersonChar";
constexpr float kFirstPersonFovScale = 0.7f;
constexpr float kFirstPersonNear = 0.01f;
constexpr float kFirstPersonFar = 300.0f;
constexpr float kFirstPersonDefaultFov = 1.0471976f;  // 60 degrees, without a camera

// What the third-person pass draws of one soldier.
struct SoldierDraw {
    bool bBody = false;
    bool bTag = false;
};

SoldierDraw ThirdPersonDrawOf(const CChar& soldier) {
    const bool bLocal = &soldier == g_pLocalChar;
    if (bLocal && soldier.m_nView == CChar::kViewFirstPerson) return {};
    SoldierDraw draw{true, true};
    if (soldier.m_nStance != CChar::kStanceRiding || soldier.m_pRideUnit == nullptr) return draw;
    const CPhysicUnit& unit = *soldier.m_pRideUnit;
    if (bLocal) {
        if (g_nVehicleViewMode == 0) return {};
        if (g_nVehicleViewMode == 1 && (unit.Kind == kUnitAirplane || unit.Kind == kUnitHelicopter)) return {};
    }
    // A seat with no node to sit the rider at hides its soldier; a seat index without a record
    // hides nothing (a negative index names no seat: the unit would read -1 as its local seat).
    const CRideSeatInfo* pSeat = unit.GetRideSeat(soldier.m_nRideSeat < 0 ? -2 : soldier.m_nRideSeat);
    if (pSeat != nullptr && pSeat->m_szSeatNode[0] == '\0') draw.bBody = false;
    return draw;
}

}  // namespace

namespace Render {

void RenderChar() {
    if (g_bLevelLoaded.load(std::memory_order_acquire) == 0) return;
    CRenderer* pRenderer = GetGameRenderer();
    if (pRenderer == nullptr) return;
    CProfilerScope profile(kCharLabel);
    CRenderer& r = *pRenderer;
    const DWORD dwMaxMip = RenderPass::MaxMipLevel();
    for (int nSlot = 0; nSlot < RenderPass::kSoldierSlots; ++nSlot) {
        CChar* pSoldier = CharData::GetChar(nSlot);
        if (pSoldier == nullptr) continue;
        const SoldierDraw draw = ThirdPersonDrawOf(*pSoldier);
        if (draw.bBody) {
            (void)r.SetRenderState(D3DRS_FOGENABLE, TRUE);
            (void)pSoldier->Render(pRenderer, &nSlot);
        }
        if (draw.bTag) {
            (void)r.SetTextureStageState(0, D3DTSS_MAXMIPLEVEL, 0);
            (void)r.SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
            (void)pSoldier->RenderNameTag(pRenderer, nSlot);
            (void)r.SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
            (void)r.SetTextureStageState(0, D3DTSS_MAXMIPLEVEL, dwMaxMip);
        }
    }
}

void RenderFirstPersonChar() {
    if (g_bLevelLoaded.load(std::memory_order_acquire) == 0 || g_pLocalChar == nullptr || g_bZoomed) return;
    if (g_pLocalChar->m_nView != CChar::kViewFirstPerson) return;
    CRenderer* pRenderer = GetGameRenderer();
    if (pRenderer == nullptr) return;
    CProfilerScope profile(kFirstPersonCharLabel);
    CRenderer& r = *pRenderer;
    (void)r.Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    const float fFov = (g_pCamera != nullptr ? g_pCamera->m_fFov : kFirstPersonDefaultFov) * kFirstPersonFovScale;
    CMatrix4 proj;
    proj.SetPerspectiveFov(fFov, RenderPass::ProjectionAspect(r.m_matProj), kFirstPersonNear, kFirstPersonFar);
    (void)r.SetTransform(D3DTS_PROJECTION, &proj);
    // The projection stays: the scene puts the camera's back after its last pass.
    const int nOwnSlot = SessionGlue::GetOwnSlot();
    const int nSlot = nOwnSlot >= 0 ? nOwnSlot : 0;
    (void)g_pLocalChar->Render(pRenderer, &nSlot);
}

}  // namespace Render

void RenderFirstPersonVehicle() {
    if (g_bLevelLoaded.load(std::memory_order_acquire) == 0 || g_pLocalRideUnit == nullptr ||
        g_nVehicleViewMode > 0)
        return;
    CRenderer* pRenderer = GetGameRenderer();
    if (pRenderer == nullptr) return;
    (void)Physic::RenderFirstPersonUnit(pRenderer);
}
