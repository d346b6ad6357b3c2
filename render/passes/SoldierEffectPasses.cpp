// The soldiers' effects: the shell casings their guns throw out and the muzzle flashes, placed on
// the weapon of the model in view. The third-person model's matrices face the other way from its
// attachments, hence the half turn about the vertical axis between them.
#include <kv/d3d8/D3D8.h>

#include "engine/math/Matrix4.h"
#include "engine/math/Vector3.h"
#include "engine/profiler/ProfilerScope.h"
#include "engine/renderer/Renderer.h"
#include "game/leveldata/LevelFlags.h"
#include "game/services/GameRenderer.h"
#include "physics/services/GlueGame.h"
#include "render/passes/RenderPasses.h"
#include "render/services/PassServices.h"
#include "soldier/chars/Char.h"
#include "soldier/chars/SoldierList.h"
#include "soldier/chars/models/CharModel.h"
#include "soldier/chars/models/FirstPersonCharModel.h"
#include "soldier/services/LocalControlValues.h"

namespace {

constexpr const char* kCharEffectLabel = "Render::RenderCharEffect";
constexpr const char* kFirstPersonCharEffectLabel = "Render::RenderFirstPersonCharEffect";
constexpr float kHalfTurn = 3.14159265f;

// Both conditions are needed: a soldier in the riding stance without a unit counts as being on
// foot, so callers may use the unit once this holds.
bool IsRiding(const CChar& soldier) {
    return soldier.m_nStance == CChar::kStanceRiding && soldier.m_pRideUnit != nullptr;
}

// The third-person passes leave out the local soldier in first person and the local rider in the
// cockpit view: the first-person pass draws them.
bool IsLeftToFirstPerson(const CChar& soldier) {
    // The soldier is recognised by its address, so any soldier other than the local one stays in
    // the third-person passes whatever its view.
    if (&soldier != g_pLocalChar) return false;
    if (soldier.m_nView == CChar::kViewFirstPerson) return true;
    return IsRiding(soldier) && g_pLocalRideUnit != nullptr && g_nVehicleViewMode == 0;
}

// The half turn about y reverses x and z and keeps the height: a point at (1, 2, 3) goes to (-1,
// 2, -3).
CMatrix4 HalfTurn() {
    CMatrix4 m;
    m.SetRotationAxis(CVector3(0.0f, 1.0f, 0.0f), kHalfTurn);
    return m;
}

// The muzzle attachment of the weapon in hand for flash nFlash, carried into world space through
// the half turn and the model's world matrix.
template <typename Model>
CMatrix4 MuzzleWorld(const Model& model, int nWeapon, int nFlash) {
    // The weapon index is checked before it is used, and one outside the table asks for link -1.
    // The flash index is not checked here, so callers have to keep it to 0 or 1.
    int nLink = -1;
    if (nWeapon >= 0 && nWeapon < kWeaponLinkEntries) nLink = model.m_WeaponLinks[nWeapon][nFlash];
    CMatrix4 link;
    (void)model.GetLinkMatrix(&link, nLink);
    // The matrices apply from left to right: the attachment places the flash on the model, the
    // half turn brings it round to the model's facing, and the world matrix carries it into the
    // level. Turning after the world matrix would swing the flash around the level's origin.
    return link.Multiply(HalfTurn()).Multiply(model.m_WorldMatrix);
}

// Casings are solid, lit and drawn from both sides. The blend factors are set although blending is
// off, because SetFlashStates turns blending on without choosing factors and so relies on this
// call coming first.
void SetCasingStates(CRenderer& r) {
    (void)r.SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    (void)r.SetRenderState(D3DRS_LIGHTING, TRUE);
    (void)r.SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    (void)r.SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    (void)r.SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    (void)r.SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    (void)r.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE2X);
}

// Flashes are blended and unlit, and they write no depth, so one flash cannot hide what is drawn
// behind it later. The caller has to turn depth writing on again when its flashes are done.
void SetFlashStates(CRenderer& r) {
    (void)r.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    (void)r.SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    (void)r.SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    (void)r.SetRenderState(D3DRS_LIGHTING, FALSE);
    (void)r.SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
}

// The casings under the soldier's own lights; their mesh states are swallowed by the raised lock.
void DrawCasings(CRenderer& r, CChar& soldier) {
    (void)r.SetTexture(0, nullptr);
    (void)r.SetTexture(1, nullptr);
    (void)soldier.SetLights(&r);
    // The lights are set before the lock is raised and switched off after it is released, so only
    // the state calls made while rendering the ejector are swallowed.
    ++r.m_nRenderStateLock;
    (void)PassServices::RenderShellEjector(soldier.m_pShellEjector.get(), &r);
    // The release has to match the raise, or SetFlashStates would have no effect on the flashes
    // that follow.
    --r.m_nRenderStateLock;
    (void)soldier.DisableLights(&r);
}

}  // namespace

namespace Render {

// Goes through the soldier slots twice, first for all casings and then for all flashes. The states
// change only once between the two, and the flashes blend over the casings of every soldier, not
// just those of lower slots.
void RenderCharEffect() {
    if (g_bLevelLoaded.load(std::memory_order_acquire) == 0) return;
    CRenderer* pRenderer = GetGameRenderer();
    if (pRenderer == nullptr) return;
    CProfilerScope profile(kCharEffectLabel);
    CRenderer& r = *pRenderer;

    SetCasingStates(r);
    for (int nSlot = 0; nSlot < RenderPass::kSoldierSlots; ++nSlot) {
        CChar* pSoldier = CharData::GetChar(nSlot);
        if (pSoldier == nullptr || IsLeftToFirstPerson(*pSoldier)) continue;
        // A rider's ejector gets the identity, so no model matrix moves its casings. On foot it
        // follows the third-person model, and with another view or no model the pass leaves the
        // frame as it was and still draws.
        if (IsRiding(*pSoldier))
            PassServices::SetShellEjectorFrame(pSoldier->m_pShellEjector.get(), CMatrix4::Identity());
        else if (pSoldier->m_nView == CChar::kViewThirdPerson && pSoldier->m_pModel != nullptr)
            PassServices::SetShellEjectorFrame(pSoldier->m_pShellEjector.get(),
                                               HalfTurn().Multiply(pSoldier->m_pModel->m_WorldMatrix));
        DrawCasings(r, *pSoldier);
    }

    SetFlashStates(r);
    for (int nSlot = 0; nSlot < RenderPass::kSoldierSlots; ++nSlot) {
        CChar* pSoldier = CharData::GetChar(nSlot);
        if (pSoldier == nullptr || IsLeftToFirstPerson(*pSoldier)) continue;
        // Only a soldier on foot, in third-person view and with a model, has its flashes moved to
        // the weapon here. For the others an active flash is drawn with the world matrix it
        // already has.
        const bool bPlace = pSoldier->m_nView == CChar::kViewThirdPerson && !IsRiding(*pSoldier) &&
                            pSoldier->m_pModel != nullptr;
        for (int nFlash = 0; nFlash < 2; ++nFlash) {
            CMuzzleFlash* pFlash = pSoldier->m_pMuzzleFlash[nFlash].get();
            if (!PassServices::IsMuzzleFlashActive(pFlash)) continue;
            if (bPlace)
                PassServices::SetMuzzleFlashWorld(pFlash,
                                                  MuzzleWorld(*pSoldier->m_pModel, pSoldier->m_nWeaponInHand, nFlash));
            (void)PassServices::RenderMuzzleFlash(pFlash, &r, 1, 1);
        }
    }
    (void)r.SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
}

// The counterpart of RenderCharEffect for the local soldier alone, with the same order of casings
// first and flashes second. Nothing is drawn while zoomed.
void RenderFirstPersonCharEffect() {
    if (g_bLevelLoaded.load(std::memory_order_acquire) == 0 || g_pLocalChar == nullptr || g_bZoomed) return;
    CChar& soldier = *g_pLocalChar;
    const bool bRiding = IsRiding(soldier);
    // Two cases pass: the first-person view, and a rider while the vehicle view mode is 0,
    // whatever the soldier's own view is then.
    if (soldier.m_nView != CChar::kViewFirstPerson && !(bRiding && g_nVehicleViewMode == 0)) return;
    CRenderer* pRenderer = GetGameRenderer();
    if (pRenderer == nullptr) return;
    CProfilerScope profile(kFirstPersonCharEffectLabel);
    CRenderer& r = *pRenderer;
    const CFirstPersonCharModel* pArms = soldier.m_pFirstPersonModel;

    SetCasingStates(r);
    // The casings take the world matrix of the arms as it is, without the half turn used for the
    // third-person model. With neither a ride nor arms the ejector keeps its earlier frame.
    if (bRiding)
        PassServices::SetShellEjectorFrame(soldier.m_pShellEjector.get(), CMatrix4::Identity());
    else if (pArms != nullptr)
        PassServices::SetShellEjectorFrame(soldier.m_pShellEjector.get(), pArms->m_WorldMatrix);
    DrawCasings(r, soldier);

    SetFlashStates(r);
    // A rider's flash is not placed even in first-person view, since the arms' attachments count
    // only on foot.
    const bool bPlace = soldier.m_nView == CChar::kViewFirstPerson && !bRiding && pArms != nullptr;
    for (int nFlash = 0; nFlash < 2; ++nFlash) {
        CMuzzleFlash* pFlash = soldier.m_pMuzzleFlash[nFlash].get();
        if (!PassServices::IsMuzzleFlashActive(pFlash)) continue;
        // MuzzleWorld does include the half turn for the arms, so the flash is turned although the
        // casings' frame is not.
        if (bPlace) PassServices::SetMuzzleFlashWorld(pFlash, MuzzleWorld(*pArms, soldier.m_nWeaponInHand, nFlash));
        (void)PassServices::RenderMuzzleFlash(pFlash, &r, 0, 1);
    }
    (void)r.SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
}

}  // namespace Render
