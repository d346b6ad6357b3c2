/*
 * Throws spent casings, steps them under gravity and draws them as small meshes. Eject puts a
 * record on the live list, Update ages and moves it, and Render draws from the same list while the
 * box of the last Update is visible. Expired records are spliced onto a spare list, from which
 * Eject takes before it allocates. A moving casing stores its position relative to the frame's
 * translation and a resting one in world space, so code that reads the position has to respect the
 * moving flag.
 */
#include "render/effects/ShellEjector.h"

#include <kv/crt/Rand.h>

#include "Collision/scene/SceneHirerachyTree.h"
#include "engine/camera/Camera.h"
#include "engine/services/GameGlobals.h"
#include "engine/sound/SoundManager.h"
#include "game/leveldata/LevelFlags.h"
#include "game/options/GameOption.h"
#include "game/tables/ItemTable.h"
#include "models/prefab/PrefabMesh.h"
#include "render/effects/EffectFrame.h"
#include "render/effects/EffectManager.h"
#include "render/effects/EffectRandom.h"

namespace {

constexpr float kShellNearDetailOne = 400.0f;  // effect detail 1
constexpr float kShellNearHigher = 800.0f;     // effect detail 2 and above
constexpr float kShellGravity = 150.0f;        // units per second squared
constexpr float kShellBounceKeep = 0.3f;       // speed kept at a bounce
constexpr float kShellLift = 0.05f;            // a bounce starts this far off the surface
constexpr int kShellBouncesBeforeRest = 2;
constexpr int kItemKindWeapon = 3;
constexpr int kItemKindSeatWeapon = 5;

void GrowShellBox(CBoundBox& box, const CVector3& p) {
    box.min.x = p.x < box.min.x ? p.x : box.min.x;
    box.min.y = p.y < box.min.y ? p.y : box.min.y;
    box.min.z = p.z < box.min.z ? p.z : box.min.z;
    box.max.x = p.x > box.max.x ? p.x : box.max.x;
    box.max.y = p.y > box.max.y ? p.y : box.max.y;
    box.max.z = p.z > box.max.z ? p.z : box.max.z;
}

}  // namespace

CVector3 CShellEjector::FrameTranslation() const {
    return CVector3(m_Frame.m[3][0], m_Frame.m[3][1], m_Frame.m[3][2]);
}

void CShellEjector::Clear() {
    m_Casings.clear();
    m_Spare.clear();
}

int CShellEjector::Eject(const CVector3& vPosition, const CVector3& vDirection, float fScale, std::int32_t nItem,
                         std::int32_t nKind) {
    if (m_Spare.empty()) {
        m_Casings.emplace_back();
    } else {
        // Splicing relinks the node without copying or allocating. The record still holds its last
        // casing's values, so every field has to be set below; a field added to the struct needs a
        // line here too.
        m_Casings.splice(m_Casings.end(), m_Spare, m_Spare.begin());
    }
    CShellCasing& casing = m_Casings.back();
    casing.m_fLife = kLife;
    const CVector3 vThrow = vDirection.Add(EffectScatter().Scale(0.2f));
    casing.m_vVelocity = vThrow.Scale(EffectS() * 10.0f + 25.0f);
    casing.m_vPos = vPosition;
    CMatrix4 scale;
    scale.m[0][0] = scale.m[1][1] = scale.m[2][2] = fScale;
    casing.m_Orientation = scale.Multiply(m_Frame);
    // Only scale and rotation are kept from the frame, because DrawShell writes the position into
    // row 3 itself.
    casing.m_Orientation.m[3][0] = casing.m_Orientation.m[3][1] = casing.m_Orientation.m[3][2] = 0.0f;
    casing.m_vSpinAxis = EffectScatter();
    casing.m_fSpinAngle = 0.0f;
    casing.m_fSpinSpeed = EffectS() * 120.0f;
    casing.m_nKind = nKind;
    casing.m_nItem = nItem;
    casing.m_bMoving = 1;
    casing.m_nBounces = 0;
    // Nearness is decided once, at ejection. A casing that starts out far away is never traced
    // later, even if the camera comes closer, and falls through the level until its life ends.
    casing.m_bNear = 0;
    const int nDetail = g_Option.m_nEffectDetail;
    if (nDetail > 0 && g_pCamera != nullptr) {
        const float fReach = nDetail == 1 ? kShellNearDetailOne : kShellNearHigher;
        // The position is relative to the frame, so the translation is added before it is compared
        // with the eye. Squared lengths avoid a root: at detail 1 the limit is 400 * 400 = 160000.
        const CVector3 vDelta = vPosition.Add(FrameTranslation()).Subtract(g_pCamera->m_vEye);
        casing.m_bNear = vDelta.LengthSq() < fReach * fReach ? 1 : 0;
    }
    return GetCount();
}

int CShellEjector::Update(float dt) {
    if (m_Casings.empty()) return 0;
    ResetEffectBox(m_Box);
    const CVector3 T = FrameTranslation();
    const bool bLevel = g_bLevelLoaded.load(std::memory_order_acquire) != 0;
    for (auto it = m_Casings.begin(); it != m_Casings.end();) {
        CShellCasing& casing = *it;
        casing.m_fLife -= dt;
        if (casing.m_fLife < 0.0f) {
            // The successor is taken before the splice, since afterwards the iterator walks the
            // spare list instead of the live one.
            const auto next = std::next(it);
            m_Spare.splice(m_Spare.end(), m_Casings, it);
            it = next;
            continue;
        }
        // Advancing here lets the code below leave the iteration with continue without visiting
        // the same casing again.
        ++it;
        // Without a loaded level a casing still ages and expires, but it hangs where it is.
        if (casing.m_bMoving != 0 && bLevel) {
            CVector3 Q = casing.m_vPos.Add(casing.m_vVelocity.Scale(dt));
            // A frame time of 0 moves nothing and so has no path to test.
            if (casing.m_bNear != 0 && g_pSceneTree != nullptr && dt != 0.0f) {
                // The trace runs in world space and leaves its result in members of the shared
                // tree, so the result has to be read before anything else traces.
                g_pSceneTree->RayTrace(T.Add(casing.m_vPos), T.Add(Q), CSceneHirerachyTree::kRayTriangle);
                if (g_pSceneTree->m_bHit) {
                    const CVector3 vHit = g_pSceneTree->m_vHitPoint;
                    const CVector3 n = g_pSceneTree->m_vHitNormal;
                    // The count rises only on a bounce: contacts one and two find 0 and 1 here,
                    // and the third finds 2 and stops the casing.
                    if (casing.m_nBounces >= kShellBouncesBeforeRest) {
                        casing.m_bMoving = 0;
                        casing.m_vPos = vHit;  // a world position from now on
                        continue;
                    }
                    ++casing.m_nBounces;
                    // The casing goes to the contact point and the rest of this step's path is
                    // dropped. The small lift keeps the next trace from starting on the surface
                    // itself, and subtracting T returns to frame-relative coordinates.
                    Q = vHit.Add(n.Scale(kShellLift)).Subtract(T);
                    // Mirrored about the normal as it comes; a zero normal mirrors about nothing.
                    const float fAlong = casing.m_vVelocity.Dot(n);
                    // With a velocity of (10, -20, 0) and a normal of (0, 1, 0), fAlong is -20,
                    // the mirrored velocity is (10, 20, 0) and the casing keeps (3, 6, 0).
                    casing.m_vVelocity = casing.m_vVelocity.Subtract(n.Scale(2.0f * fAlong)).Scale(kShellBounceKeep);
                    (void)PlaySound3D(kClinkList, kFirstClink + kv_rand() % 4, T.Add(casing.m_vPos), false);
                }
            }
            casing.m_vPos = Q;
            // Gravity changes the velocity after the move, so it first shows in the position one
            // step later.
            casing.m_vVelocity.y -= kShellGravity * dt;
            casing.m_fSpinAngle += dt * casing.m_fSpinSpeed;
        }
        GrowShellBox(m_Box, casing.m_bMoving != 0 ? T.Add(casing.m_vPos) : casing.m_vPos);
    }
    m_bVisible = IsEffectBoxVisible(m_Box) ? 1 : 0;
    return 1;
}

// Model 0 is a real model, so callers have to test for a negative result, not for zero.
int CShellEjector::ShellModelOf(std::int32_t nKind, char cLetter) {
    if (nKind == kKindSoldier) {
        switch (cLetter) {
            case 'B':
            case 'F':
                return 2;
            case 'C':
            case 'D':
            case 'E':
            case 'G':
                return 1;
            case 'H':
            case 'T':
                return 0;
            case 'I':
                return 3;
            default:
                return -1;
        }
    }
    if (nKind == kKindVehicle) {
        if (cLetter == 'B') return 0;
        if (cLetter == 'C' || cLetter == 'D' || cLetter == 'E') return 1;
    }
    return -1;
}

int CShellEjector::Render(CRenderer* pRenderer) {
    if (m_Casings.empty() || m_bVisible == 0) return 0;
    for (const CShellCasing& casing : m_Casings) {
        // The casing's kind picks the item table section, so the same item number can mean a
        // different weapon for a soldier and a vehicle.
        const int nItemKind = casing.m_nKind == kKindSoldier ? kItemKindWeapon : kItemKindSeatWeapon;
        const ItemData* pItem = g_ItemTable.GetItem(casing.m_nItem, nItemKind);
        // The type letter is the code's second character: a code shorter than two has none.
        if (pItem == nullptr || pItem->Code[0] == '\0' || pItem->Code[1] == '\0') continue;
        const int nModel = ShellModelOf(casing.m_nKind, pItem->Code[1]);
        if (nModel < 0) continue;
        DrawShell(pRenderer, nModel, casing);
    }
    // The result is 1 even when every casing was skipped for want of an item, a letter or a model.
    return 1;
}

void CShellEjector::DrawShell(CRenderer* pRenderer, int nModel, const CShellCasing& casing) {
    // The list's size is checked besides the fixed count, because it may hold fewer models than
    // that.
    if (nModel < 0 || nModel >= kShellModelCount || static_cast<std::size_t>(nModel) >= g_ShellModels.size())
        return;
    CPrefabMesh* pModel = g_ShellModels[static_cast<std::size_t>(nModel)].get();
    if (pModel == nullptr) return;
    CMatrix4 spin;
    spin.SetRotationAxis(casing.m_vSpinAxis, casing.m_fSpinAngle);
    // The spin is multiplied in after the ejection orientation, so the casing turns about an axis
    // fixed in the world, not one that follows the model.
    CMatrix4 world = casing.m_Orientation.Multiply(spin);
    const CVector3 vAt = casing.m_bMoving != 0 ? FrameTranslation().Add(casing.m_vPos) : casing.m_vPos;
    world.m[3][0] = vAt.x;
    world.m[3][1] = vAt.y;
    world.m[3][2] = vAt.z;
    // All casings of one type share this mesh, so its world matrix has to be written right before
    // each draw.
    pModel->m_Transform.world = world;
    (void)pModel->Render(pRenderer);
}

void DestroyShellEjector(CShellEjector* pEjector) {
    if (pEjector == nullptr) return;
    pEjector->Clear();
    delete pEjector;
}
