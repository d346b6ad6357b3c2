// The shots' flight: a step per frame (a long frame in several) for every shot, tested against the
// soldiers, the units and the level, and the first hit handed to its step by kind and letter.
#include <algorithm>
#include <cmath>

#include <kv/crt/Rand.h>

#include "Collision/obb/SegmentQuery.h"
#include "Collision/scene/SceneHirerachyTree.h"
#include "engine/math/BoundBox.h"
#include "game/tables/ItemData.h"
#include "models/anim/MeshBone.h"
#include "models/char/CharMesh.h"
#include "models/mesh/MeshNode.h"
#include "models/part/PartMesh.h"
#include "models/part/PartModel.h"
#include "physics/records/RideSeatInfo.h"
#include "physics/unit/PhysicUnit.h"
#include "physics/unit/PhysicUnitPart.h"
#include "physics/world/PhysicWorld.h"
#include "render/effects/FractalSmokeEffect.h"
#include "render/effects/TraceEffect.h"
#include "soldier/chars/Char.h"
#include "soldier/chars/ShotEffects.h"
#include "soldier/chars/ShotHitZones.h"
#include "soldier/chars/ShotManager.h"
#include "soldier/chars/models/CharModel.h"

namespace {

constexpr float kRestSpeed = 0.1f;
constexpr float kGravity = 20.0f * 98.5f;
constexpr float kWaterCrossLift = 0.1f;
constexpr float kFlinchAmount = 4.5f;
// The longest frame flown in steps (a stall of seconds is flown in steps of that frame's share).
constexpr float kLongestFrame = 2.0f;

// What the step met, nearest last: the soldier and unit tests shorten the segment as they go.
struct FlightHits {
    CVector3 vEnd;
    int nSoldier = -1;
    CVector3 vSoldierNormal;
    int nZone = 1;
    float fClass = 1.0f;
    bool bHeadHit = false;
    int nUnit = -1;
    CVector3 vUnitNormal;
};

bool IsFiniteVector(const CVector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// A rider whose seat names no seat node sits inside the vehicle: bullets meet the vehicle instead.
bool IsHiddenRider(const CChar& soldier) {
    if (soldier.m_pRideUnit == nullptr || soldier.m_nRideSeat < 0) return false;
    const CRideSeatInfo* pSeat = soldier.m_pRideUnit->GetRideSeat(soldier.m_nRideSeat);
    return pSeat != nullptr && pSeat->m_szSeatNode[0] == '\0';
}

const char* BoneNameOf(const CCharModel& model, int nBone) {
    if (model.m_pMesh == nullptr || nBone < 0 || nBone >= static_cast<int>(model.m_pMesh->m_Bones.size()))
        return nullptr;
    return model.m_pMesh->m_Bones[static_cast<std::size_t>(nBone)]->m_szName;
}

void TestSoldiers(const ShotEvent& shot, const ItemData* pWeapon, FlightHits& hits) {
    for (int nSlot = 0; nSlot < CShotManager::kRoomSlots; ++nSlot) {
        if (nSlot == shot.shooterSlot) continue;
        const CChar* pSoldier = CharData::GetChar(nSlot);
        if (pSoldier == nullptr || pSoldier->m_nView == 0 || pSoldier->m_pModel == nullptr) continue;
        if (IsHiddenRider(*pSoldier)) continue;
        const CCharModel& model = *pSoldier->m_pModel;
        CVector3 vHit = shot.prevPos;  // a segment wholly inside a hit volume is cut at its start
        int nBone = -1;
        if (model.HitTest(shot.prevPos, hits.vEnd, &vHit, &nBone) != 1) continue;
        hits.vEnd = vHit;
        hits.nSoldier = nSlot;
        const CVector3 vModel(model.m_WorldMatrix.m[3][0], model.m_WorldMatrix.m[3][1], model.m_WorldMatrix.m[3][2]);
        hits.vSoldierNormal = vHit.Subtract(vModel.Add(pSoldier->m_vLightOffset)).Normalize();
        const char* szBone = BoneNameOf(model, nBone);
        const int nClass = GetHitDamageClass(szBone, shot, pWeapon);
        hits.fClass = static_cast<float>(nClass);
        hits.nZone = GetBoneHitZone(szBone);
        hits.bHeadHit = nClass == 0;
    }
}

// The world normal of a part's collision triangle, from its corners as the tree was built from
// them (node * stride + face), turned by the part's matrix. Zero when the id names no face.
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

void TestUnits(const ShotEvent& shot, FlightHits& hits) {
    const CChar* pShooter = CharData::GetChar(shot.shooterSlot);
    const CPhysicWorld* pWorld = g_pPhysicWorld;
    if (pShooter == nullptr || pWorld == nullptr) return;
    for (int i = 0; i < pWorld->GetUnitCount(); ++i) {
        const CPhysicUnit* pUnit = pWorld->GetUnit(i);
        if (pUnit == nullptr || pUnit->IsTransient() || pUnit == pShooter->m_pRideUnit) continue;
        float box[6];
        pUnit->GetAABB(box);
        const CBoundBox bounds(CVector3(box[0], box[1], box[2]), CVector3(box[3], box[4], box[5]));
        if (!bounds.IntersectsSegment(shot.prevPos.x, shot.prevPos.y, shot.prevPos.z, hits.vEnd.x, hits.vEnd.y,
                                      hits.vEnd.z))
            continue;
        for (const auto& pPart : pUnit->Parts) {
            const CPartModel* pModel = pPart->ThirdPersonModel.get();
            if (pModel == nullptr || pModel->m_pMesh == nullptr || !pModel->m_pMesh->m_pObbTree) continue;
            CVector3 vHit;
            int nTriangle = -1;
            if (!SegmentQuery(pModel->m_WorldMatrix, *pModel->m_pMesh->m_pObbTree, shot.prevPos, hits.vEnd, vHit,
                              nTriangle))
                continue;
            hits.vEnd = vHit;
            hits.nUnit = i;
            hits.vUnitNormal = PartFaceNormal(*pModel, nTriangle);
        }
    }
}

void StopSmokeTrail(const ShotEvent& shot) {
    if (CFractalSmokeEffect* pSmoke = CShotManager::SmokeTrailOf(shot)) pSmoke->Stop();
}

}  // namespace

int CShotManager::Update(float fFrameTime) {
    // Gravity comes once a step and a bounce reflects a whole step's worth of it: flown in one
    // long step, a weapon lying on the ground would hop higher than the blast's reach to it.
    if (!(fFrameTime > kLongestFlightStep)) {
        FlyStep(fFrameTime);
        return 1;
    }
    const int nSteps = static_cast<int>(std::ceil(std::min(fFrameTime, kLongestFrame) / kLongestFlightStep));
    const float fStep = fFrameTime / static_cast<float>(nSteps);
    for (int i = 0; i < nSteps; ++i) FlyStep(fStep);
    return 1;
}

void CShotManager::FlyStep(float fFrameTime) {
    for (auto it = m_Shots.begin(); it != m_Shots.end();) {
        ShotEvent& shot = *it;
        auto removeShot = [this, &it]() {
            it = m_Shots.erase(it);
            --m_nCount;
        };
        shot.life -= fFrameTime;
        const ItemData* pWeapon = WeaponItemOf(shot.kind, shot.weaponIndex);
        if (pWeapon == nullptr) {
            removeShot();
            continue;
        }
        const ShotWeapon weapon = WeaponOf(pWeapon);
        const char c = weapon.cLetter;
        if (shot.life < 0.0f) {
            if (IsThrownShot(shot.kind, c))
                DetonateThrown(shot, pWeapon);
            else
                StopSmokeTrail(shot);
            removeShot();
            continue;
        }

        shot.prevPos = shot.pos;
        FlightHits hits;
        hits.vEnd = shot.pos.Add(shot.velocity.Scale(fFrameTime));
        if (!IsFiniteVector(hits.vEnd)) {
            StopSmokeTrail(shot);
            if (CTraceEffect* pRibbon = RibbonTrailOf(shot)) pRibbon->FadeOut();
            removeShot();
            continue;
        }
        if (shot.velocity.LengthSq() < kRestSpeed * kRestSpeed) {
            ++it;  // at rest: a thrown weapon waits for its fuse
            continue;
        }

        TestSoldiers(shot, pWeapon, hits);
        TestUnits(shot, hits);
        bool bScene = false;
        CVector3 vSceneNormal;
        if (CSceneHirerachyTree* pTree = g_pSceneTree) {
            pTree->RayTrace(shot.prevPos, hits.vEnd, CSceneHirerachyTree::kRayTriangle);
            bScene = pTree->m_bHit;
            if (bScene) {
                hits.vEnd = pTree->m_vHitPoint;
                vSceneNormal = pTree->m_vHitNormal;
            }
        }
        shot.velocity.y -= fFrameTime * kGravity * shot.gravityScale;

        float h = 0.0f;
        if (ShotEffects::GetWaterHeight(&h) && shot.prevPos.y > h && hits.vEnd.y <= h) {
            const float t = (shot.prevPos.y - h) / (shot.prevPos.y - hits.vEnd.y);
            CVector3 vCross = shot.prevPos.Add(hits.vEnd.Subtract(shot.prevPos).Scale(t));
            vCross.y += kWaterCrossLift;
            OnWaterCross(shot, pWeapon, vCross);
        }

        int nHitKind = -1;
        int nTarget = 0;
        float fClass = 1.0f;
        CVector3 vNormal;
        if (bScene) {
            nHitKind = kHitWorld;
            vNormal = vSceneNormal;
        } else if (hits.nUnit >= 0) {
            nHitKind = kHitUnit;
            nTarget = hits.nUnit;
            vNormal = hits.vUnitNormal;
        } else if (hits.nSoldier >= 0) {
            nHitKind = kHitSoldier;
            nTarget = hits.nSoldier;
            vNormal = hits.vSoldierNormal;
            fClass = hits.fClass;
            if (hits.bHeadHit) ShotEffects::ConsoleLine("Bip01_Head");
        }

        if (nHitKind >= 0) {
            if (IsThrownShot(shot.kind, c)) {
                OnThrownHit(shot, hits.vEnd, vNormal, pWeapon, nHitKind);
                ++it;  // a bounce keeps the shot
                continue;
            }
            if (IsBulletShot(shot.kind, c)) {
                OnBulletHit(shot, hits.vEnd, vNormal, pWeapon, nHitKind, nTarget, fClass);
                if (nHitKind == kHitSoldier) {
                    if (CChar* pSoldier = CharData::GetChar(nTarget)) {
                        const float fPeak = static_cast<float>(kv_rand()) / static_cast<float>(KV_RAND_MAX) + 0.5f;
                        pSoldier->SetHitReaction(static_cast<std::int16_t>(hits.nZone), kFlinchAmount, fPeak);
                    }
                }
            } else if (IsProjectileShot(shot.kind, c)) {
                OnProjectileHit(shot, hits.vEnd, vNormal, pWeapon, nHitKind, nTarget, 1.0f);
            }
            removeShot();
            continue;
        }

        shot.pos = hits.vEnd;
        if (CFractalSmokeEffect* pSmoke = SmokeTrailOf(shot)) pSmoke->SetPosition(shot.pos.x, shot.pos.y, shot.pos.z);
        if (CTraceEffect* pRibbon = RibbonTrailOf(shot)) pRibbon->SetPosition(shot.pos.x, shot.pos.y, shot.pos.z);
        shot.rotation = shot.rotation.Add(shot.spin.Scale(2.0f * fFrameTime));
        SteerHoming(shot, fFrameTime);
        ++it;
    }
}
