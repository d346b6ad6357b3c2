#include "soldier/chars/ShotTargets.h"

#include <algorithm>
#include <cmath>

#include "Collision/obb/SegmentQuery.h"
#include "engine/services/CharData.h"
#include "models/anim/MeshBone.h"
#include "models/char/CharMesh.h"
#include "models/mesh/MeshNode.h"
#include "models/part/PartMesh.h"
#include "models/part/PartModel.h"
#include "physics/records/RideSeatInfo.h"
#include "physics/unit/PhysicUnit.h"
#include "physics/unit/PhysicUnitPart.h"
#include "physics/world/PhysicWorld.h"
#include "soldier/chars/Char.h"
#include "soldier/chars/ShotEvent.h"
#include "soldier/chars/ShotHitZones.h"
#include "soldier/chars/models/CharModel.h"

namespace {

// Bounds are kept only for spheres and steps within this distance of the origin; farther ones are
// tested in full.
constexpr float kBoundedRange = 1.0e6f;
// The sphere test's rounding stays below a few float steps of the largest coordinate it sees; a
// sphere is passed over only when it clears the step's box by this share of that size, far more.
constexpr float kRoundingShare = 1.0e-5f;

// A rider whose seat names no seat node sits inside the vehicle: bullets meet the vehicle instead.
bool IsHiddenRider(const CChar& soldier) {
    if (soldier.m_pRideUnit == nullptr || soldier.m_nRideSeat < 0) return false;
    const CRideSeatInfo* pSeat = soldier.m_pRideUnit->GetRideSeat(soldier.m_nRideSeat);
    return pSeat != nullptr && pSeat->m_szSeatNode[0] == '\0';
}

// The slot's soldier when shots can meet him: there, shown and with a model, not a hidden rider.
const CChar* TestableSoldier(int nSlot) {
    const CChar* pSoldier = CharData::GetChar(nSlot);
    if (pSoldier == nullptr || pSoldier->m_nView == 0 || pSoldier->m_pModel == nullptr) return nullptr;
    if (IsHiddenRider(*pSoldier)) return nullptr;
    return pSoldier;
}

const char* BoneNameOf(const CCharModel& model, int nBone) {
    if (model.m_pMesh == nullptr || nBone < 0 || nBone >= static_cast<int>(model.m_pMesh->m_Bones.size()))
        return nullptr;
    return model.m_pMesh->m_Bones[static_cast<std::size_t>(nBone)]->m_szName;
}

float Largest(const CVector3& v) {
    return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)});
}

bool IsFinite(const CVector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

using LaneBits = std::int32_t __attribute__((vector_size(16)));

// Per lane, what std::min and std::max give: the other value only when it compares below (above).
void Widen(ShotTargetBox& box, const ShotTargetBox& other) {
    box.bBounded = box.bBounded && other.bBounded;
    const LaneBits below = other.lo < box.lo, above = box.hi < other.hi;
    box.lo = reinterpret_cast<ShotTargetLanes>((below & reinterpret_cast<LaneBits>(other.lo)) |
                                               (~below & reinterpret_cast<LaneBits>(box.lo)));
    box.hi = reinterpret_cast<ShotTargetLanes>((above & reinterpret_cast<LaneBits>(other.hi)) |
                                               (~above & reinterpret_cast<LaneBits>(box.hi)));
}

// Both boxes are bounds and lie wholly beyond one another on one axis, b widened by e.
// Asked for every soldier and unit a step passes: the six comparisons in two, without branches.
[[gnu::always_inline]] inline bool Apart(const ShotTargetBox& a, const ShotTargetBox& b, float e) {
    const LaneBits beyond = (a.lo > b.hi + e) | (a.hi < b.lo - e);
    return a.bBounded & b.bBounded & ((beyond[0] | beyond[1] | beyond[2]) != 0);
}

// The soldier's full test of the step; true when it hit (the step shortened).
bool TestSoldier(const CChar& soldier, int nSlot, const ShotEvent& shot, const ItemData* pWeapon,
                 ShotStepHits& hits) {
    const CCharModel& model = *soldier.m_pModel;
    CVector3 vHit = shot.prevPos;  // a segment wholly inside a hit volume is cut at its start
    int nBone = -1;
    if (model.HitTest(shot.prevPos, hits.vEnd, &vHit, &nBone) != 1) return false;
    hits.vEnd = vHit;
    hits.nSoldier = nSlot;
    const CVector3 vModel(model.m_WorldMatrix.m[3][0], model.m_WorldMatrix.m[3][1],
                          model.m_WorldMatrix.m[3][2]);
    hits.vSoldierNormal = vHit.Subtract(vModel.Add(soldier.m_vLightOffset)).Normalize();
    const char* szBone = BoneNameOf(model, nBone);
    const int nClass = GetHitDamageClass(szBone, shot, pWeapon);
    hits.fClass = static_cast<float>(nClass);
    hits.nZone = GetBoneHitZone(szBone);
    hits.bHeadHit = nClass == 0;
    return true;
}

}  // namespace

CVector3 PartFaceNormal(const CPartModel& model, int nTriangle) {
    const CPartMesh& mesh = *model.m_pMesh;
    if (nTriangle < 0) return CVector3();
    const std::size_t nNode = static_cast<std::size_t>(nTriangle / kPartTriangleIdStride);
    const int nFace = nTriangle % kPartTriangleIdStride;
    if (nNode >= mesh.m_Nodes.size()) return CVector3();
    const CMeshNode& node = *mesh.m_Nodes[nNode];
    if (nFace >= node.m_nFaceCount || node.m_pFaces == nullptr) return CVector3();
    const MeshFace& face = node.m_pFaces[nFace];
    if (face.a >= node.m_nVertexCount || face.b >= node.m_nVertexCount || face.c >= node.m_nVertexCount)
        return CVector3();
    auto corner = [&node](std::uint16_t n) {
        const float* p = node.m_pVertices[n].position;
        return CVector3(p[0], p[1], p[2]);
    };
    const CVector3 p1 = corner(face.a), p2 = corner(face.b), p3 = corner(face.c);
    const CVector3 n = p3.Subtract(p2).Cross(p1.Subtract(p2));
    return model.m_WorldMatrix.TransformNormal(n).Normalize();
}

void CShotTargets::Gather() {
    m_nSoldiers = 0;
    for (int nSlot = 0; nSlot < kRoomSlots; ++nSlot) {
        const CChar* pSoldier = TestableSoldier(nSlot);
        if (pSoldier == nullptr) continue;
        SoldierBound& bound = m_Soldiers[static_cast<std::size_t>(m_nSoldiers++)];
        bound.nSlot = nSlot;
        CVector3 c;
        float r = 0.0f;
        bound.box.bBounded = pSoldier->m_pModel->HitSphere(&c, &r) && IsFinite(c) && std::isfinite(r) &&
                             Largest(c) < kBoundedRange && std::fabs(r) < kBoundedRange;
        // The allowance grows with every coordinate the test rounds: the centre's, the radius and
        // (added per step) the segment's.
        const float fReach = std::fabs(r) + kRoundingShare * (1.0f + std::fabs(r) + Largest(c));
        const float centre[3] = {c.x, c.y, c.z};
        for (int k = 0; k < 3; ++k) {
            bound.box.lo[k] = centre[k] - fReach;
            bound.box.hi[k] = centre[k] + fReach;
        }
    }
    m_nSoldierGroups = 0;
    for (int i = 0; i < m_nSoldiers; i += kGroup) {
        Group& group = m_SoldierGroups[static_cast<std::size_t>(m_nSoldierGroups++)];
        group.nBegin = i;
        group.nEnd = std::min(i + kGroup, m_nSoldiers);
        group.box = m_Soldiers[static_cast<std::size_t>(i)].box;
        for (int j = i + 1; j < group.nEnd; ++j)
            Widen(group.box, m_Soldiers[static_cast<std::size_t>(j)].box);
        if (i == 0)
            m_AllSoldiers = group.box;
        else
            Widen(m_AllSoldiers, group.box);
    }

    m_Units.clear();
    m_UnitGroups.clear();
    if (const CPhysicWorld* pWorld = g_pPhysicWorld) {
        for (int i = 0; i < pWorld->GetUnitCount(); ++i) {
            const CPhysicUnit* pUnit = pWorld->GetUnit(i);
            if (pUnit == nullptr || pUnit->IsTransient()) continue;
            float box[6];
            pUnit->GetAABB(box);
            m_Units.push_back(
                {i, pUnit, CBoundBox(CVector3(box[0], box[1], box[2]), CVector3(box[3], box[4], box[5]))});
        }
    }
    for (std::size_t i = 0; i < m_Units.size(); i += kGroup) {
        Group group;
        group.nBegin = static_cast<int>(i);
        group.nEnd = static_cast<int>(std::min(i + kGroup, m_Units.size()));
        for (int j = group.nBegin; j < group.nEnd; ++j) {
            const CBoundBox& b = m_Units[static_cast<std::size_t>(j)].box;
            ShotTargetBox box;
            box.bBounded = IsFinite(b.min) && IsFinite(b.max);
            box.lo = ShotTargetLanes{b.min.x, b.min.y, b.min.z, 0.0f};
            box.hi = ShotTargetLanes{b.max.x, b.max.y, b.max.z, 0.0f};
            if (j == group.nBegin)
                group.box = box;
            else
                Widen(group.box, box);
        }
        if (i == 0)
            m_AllUnits = group.box;
        else
            Widen(m_AllUnits, group.box);
        m_UnitGroups.push_back(group);
    }
    m_bGathered = true;
}

[[gnu::always_inline]] inline CShotTargets::Segment CShotTargets::SegmentOf(const ShotEvent& shot,
                                                                            const ShotStepHits& hits) {
    // Asked for every step: the six coordinates in two registers, without branches. A coordinate
    // that is not a number or is infinite fails its range comparison like one out of range.
    const ShotTargetLanes a = {shot.prevPos.x, shot.prevPos.y, shot.prevPos.z, 0.0f};
    const ShotTargetLanes b = {hits.vEnd.x, hits.vEnd.y, hits.vEnd.z, 0.0f};
    const LaneBits bBelowA = b < a, aBelowB = a < b;
    const auto bitsA = reinterpret_cast<LaneBits>(a), bitsB = reinterpret_cast<LaneBits>(b);
    Segment segment;
    segment.box.lo = reinterpret_cast<ShotTargetLanes>((bBelowA & bitsB) | (~bBelowA & bitsA));
    segment.box.hi = reinterpret_cast<ShotTargetLanes>((aBelowB & bitsB) | (~aBelowB & bitsA));
    const auto fa = reinterpret_cast<ShotTargetLanes>(bitsA & 0x7FFFFFFF);
    const auto fb = reinterpret_cast<ShotTargetLanes>(bitsB & 0x7FFFFFFF);
    const LaneBits inRange = (fa < kBoundedRange) & (fb < kBoundedRange);
    segment.box.bBounded = (inRange[0] & inRange[1] & inRange[2]) != 0;
    segment.fLargest = std::max({fa[0], fa[1], fa[2], fb[0], fb[1], fb[2]});
    return segment;
}

void CShotTargets::Test(const ShotEvent& shot, const ItemData* pWeapon, ShotStepHits& hits) {
    if (!m_bGathered) Gather();
    const Segment segment = SegmentOf(shot, hits);
    // Most steps pass far from every soldier and every unit: both tests below would turn them away
    // at their first comparison, with the boxes around all of them.
    if ((m_nSoldiers == 0 || Apart(m_AllSoldiers, segment.box, kRoundingShare * segment.fLargest)) &&
        (m_Units.empty() || Apart(m_AllUnits, segment.box, 0.0f)))
        return;
    const CVector3 vEnd = hits.vEnd;
    if (m_nSoldiers > 0) TestSoldiers(shot, pWeapon, hits, segment);
    if (m_Units.empty()) return;
    if (hits.vEnd.x == vEnd.x && hits.vEnd.y == vEnd.y && hits.vEnd.z == vEnd.z)
        TestUnits(shot, hits, segment);
    else
        TestUnits(shot, hits, SegmentOf(shot, hits));
}

void CShotTargets::TestSoldiers(const ShotEvent& shot, const ItemData* pWeapon, ShotStepHits& hits,
                                const Segment& whole) {
    // The segment's box (earlier hits shorten it) widened by the segment's share of the allowance.
    // A sphere whose widened box lies wholly beyond it on one axis is farther from every point of
    // the segment than its radius: the test would turn the segment away.
    const Segment* pSegment = &whole;
    Segment shortened;
    float e = kRoundingShare * whole.fLargest;
    if (Apart(m_AllSoldiers, whole.box, e)) return;
    for (int g = 0; g < m_nSoldierGroups; ++g) {
        const Group& group = m_SoldierGroups[static_cast<std::size_t>(g)];
        if (Apart(group.box, pSegment->box, e)) continue;
        for (int i = group.nBegin; i < group.nEnd; ++i) {
            const SoldierBound& bound = m_Soldiers[static_cast<std::size_t>(i)];
            if (bound.nSlot == shot.shooterSlot || Apart(bound.box, pSegment->box, e)) continue;
            const CChar* pSoldier = TestableSoldier(bound.nSlot);
            if (pSoldier == nullptr || !TestSoldier(*pSoldier, bound.nSlot, shot, pWeapon, hits)) continue;
            shortened = SegmentOf(shot, hits);
            pSegment = &shortened;
            e = kRoundingShare * shortened.fLargest;
        }
    }
}

void CShotTargets::TestUnits(const ShotEvent& shot, ShotStepHits& hits, const Segment& whole) {
    const CChar* pShooter = CharData::GetChar(shot.shooterSlot);
    if (pShooter == nullptr || g_pPhysicWorld == nullptr) return;
    // A unit's box test turns the segment away when both ends lie beyond one face of the box: then
    // they lie beyond that face of every box a run's box holds.
    const Segment* pSegment = &whole;
    Segment shortened;
    if (Apart(m_AllUnits, whole.box, 0.0f)) return;
    for (const Group& group : m_UnitGroups) {
        if (Apart(group.box, pSegment->box, 0.0f)) continue;
        for (int i = group.nBegin; i < group.nEnd; ++i) {
            const UnitBound& unit = m_Units[static_cast<std::size_t>(i)];
            if (unit.pUnit == pShooter->m_pRideUnit) continue;
            if (!unit.box.IntersectsSegment(shot.prevPos.x, shot.prevPos.y, shot.prevPos.z, hits.vEnd.x,
                                            hits.vEnd.y, hits.vEnd.z))
                continue;
            for (const auto& pPart : unit.pUnit->Parts) {
                const CPartModel* pModel = pPart->ThirdPersonModel.get();
                if (pModel == nullptr || pModel->m_pMesh == nullptr || !pModel->m_pMesh->m_pObbTree) continue;
                CVector3 vHit;
                int nTriangle = -1;
                if (!SegmentQuery(pModel->m_WorldMatrix, *pModel->m_pMesh->m_pObbTree, shot.prevPos,
                                  hits.vEnd, vHit, nTriangle))
                    continue;
                hits.vEnd = vHit;
                hits.nUnit = unit.nIndex;
                hits.vUnitNormal = PartFaceNormal(*pModel, nTriangle);
                shortened = SegmentOf(shot, hits);
                pSegment = &shortened;
            }
        }
    }
}
