// Whether a soldier's box fits at a point: the stance keys, the weapon switch of a prone soldier
// and the alighting from a vehicle ask it. Main thread only: it uses the one shared collider.
#include <cmath>

#include "Collision/move/Colision.h"
#include "Collision/scene/SceneHirerachyTree.h"
#include "physics/services/GlueSoldiers.h"
#include "soldier/chars/Char.h"

namespace {

constexpr float kStanceHalfWidth = 6.0f;
constexpr float kStandingHeight = 2.0f * 20.0f;
constexpr float kCrouchingHeight = 2.0f * 14.0f;
constexpr float kStanceLift = 10.0f;
constexpr float kStanceRangeMargin = 10.0f;

}  // namespace

bool TestStanceSpace(const CVector3& vPosition, std::int16_t nStance) {
    float fHeight = 0.0f;
    if (nStance == CChar::kStanceStand)
        fHeight = kStandingHeight;
    else if (nStance == CChar::kStanceCrouch)
        fHeight = kCrouchingHeight;
    else
        return false;
    CColision& col = g_Colision;
    const CVector3 vMin(-kStanceHalfWidth, 0.0f, -kStanceHalfWidth);
    const CVector3 vMax(kStanceHalfWidth, fHeight, kStanceHalfWidth);
    col.SetBoundingBox(vMin, vMax);
    col.m_Candidates.clear();
    if (g_pSceneTree != nullptr) {
        const float fRadius = std::sqrt(vMax.Subtract(vMin).LengthSq()) * 0.5f + kStanceRangeMargin;
        g_pSceneTree->RangeTest(vPosition.Add(CVector3(0.0f, fHeight * 0.5f, 0.0f)), fRadius,
                                CSceneHirerachyTree::kRangeItems);
        for (const CSceneItem* pItem : g_pSceneTree->m_RangeResults)
            if (pItem != nullptr) col.m_Candidates.push_back({pItem->kind, pItem->owner});
    }
    // The lift only tests the brushes above: the terrain under the feet takes no part, and the
    // movement code sets its own terrain again before its next sweep.
    const CTerrain* pTerrain = col.m_pTerrain;
    col.m_pTerrain = nullptr;
    CVector3 vMoved = vPosition;
    (void)col.MoveEntity(vMoved, 0.0f, kStanceLift, 0.0f);
    col.m_pTerrain = pTerrain;
    return col.m_fFraction >= 1.0f && !col.m_bAllSolid;
}
