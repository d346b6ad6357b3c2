// The soldiers and units a shot step is tested against: the gathered bounds turn steps away only
// where testing every soldier and every unit in full finds nothing, so the hits (point, target,
// normal, zone and class) are the same as asking each of them, on a table of steps grazing,
// crossing and starting inside soldiers and cars; and a hit that parks a car is seen by the next
// shot of the same frame.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "Collision/obb/SegmentQuery.h"
#include "engine/math/BoundBox.h"
#include "models/anim/MeshBone.h"
#include "models/char/CharMesh.h"
#include "models/part/PartMesh.h"
#include "models/part/PartModel.h"
#include "physics/records/RideSeatInfo.h"
#include "physics/unit/PhysicUnitPart.h"
#include "soldier/chars/ShotHitZones.h"
#include "soldier/chars/ShotTargets.h"
#include "soldier/chars/tests/ShotSceneSupport.h"

namespace shot_targets_test {

// Every soldier and every unit asked in full, slot by slot and unit by unit: the walk the gathered
// bounds stand in front of.
bool HiddenRider(const CChar& soldier) {
    if (soldier.m_pRideUnit == nullptr || soldier.m_nRideSeat < 0) return false;
    const CRideSeatInfo* pSeat = soldier.m_pRideUnit->GetRideSeat(soldier.m_nRideSeat);
    return pSeat != nullptr && pSeat->m_szSeatNode[0] == '\0';
}

void AskEverySoldier(const ShotEvent& shot, const ItemData* pWeapon, ShotStepHits& hits) {
    for (int nSlot = 0; nSlot < CShotManager::kRoomSlots; ++nSlot) {
        if (nSlot == shot.shooterSlot) continue;
        const CChar* pSoldier = CharData::GetChar(nSlot);
        if (pSoldier == nullptr || pSoldier->m_nView == 0 || pSoldier->m_pModel == nullptr) continue;
        if (HiddenRider(*pSoldier)) continue;
        const CCharModel& model = *pSoldier->m_pModel;
        CVector3 vHit = shot.prevPos;
        int nBone = -1;
        if (model.HitTest(shot.prevPos, hits.vEnd, &vHit, &nBone) != 1) continue;
        hits.vEnd = vHit;
        hits.nSoldier = nSlot;
        const CVector3 vModel(model.m_WorldMatrix.m[3][0], model.m_WorldMatrix.m[3][1],
                              model.m_WorldMatrix.m[3][2]);
        hits.vSoldierNormal = vHit.Subtract(vModel.Add(pSoldier->m_vLightOffset)).Normalize();
        const char* szBone = nBone >= 0 && nBone < static_cast<int>(model.m_pMesh->m_Bones.size())
                                 ? model.m_pMesh->m_Bones[static_cast<std::size_t>(nBone)]->m_szName
                                 : nullptr;
        const int nClass = GetHitDamageClass(szBone, shot, pWeapon);
        hits.fClass = static_cast<float>(nClass);
        hits.nZone = GetBoneHitZone(szBone);
        hits.bHeadHit = nClass == 0;
    }
}

void AskEveryUnit(const ShotEvent& shot, ShotStepHits& hits) {
    const CChar* pShooter = CharData::GetChar(shot.shooterSlot);
    const CPhysicWorld* pWorld = g_pPhysicWorld;
    if (pShooter == nullptr || pWorld == nullptr) return;
    for (int i = 0; i < pWorld->GetUnitCount(); ++i) {
        const CPhysicUnit* pUnit = pWorld->GetUnit(i);
        if (pUnit == nullptr || pUnit->IsTransient() || pUnit == pShooter->m_pRideUnit) continue;
        float box[6];
        pUnit->GetAABB(box);
        const CBoundBox bounds(CVector3(box[0], box[1], box[2]), CVector3(box[3], box[4], box[5]));
        if (!bounds.IntersectsSegment(shot.prevPos.x, shot.prevPos.y, shot.prevPos.z, hits.vEnd.x,
                                      hits.vEnd.y, hits.vEnd.z))
            continue;
        for (const auto& pPart : pUnit->Parts) {
            const CPartModel* pModel = pPart->ThirdPersonModel.get();
            if (pModel == nullptr || pModel->m_pMesh == nullptr || !pModel->m_pMesh->m_pObbTree) continue;
            CVector3 vHit;
            int nTriangle = -1;
            if (!SegmentQuery(pModel->m_WorldMatrix, *pModel->m_pMesh->m_pObbTree, shot.prevPos, hits.vEnd,
                              vHit, nTriangle))
                continue;
            hits.vEnd = vHit;
            hits.nUnit = i;
            hits.vUnitNormal = PartFaceNormal(*pModel, nTriangle);
        }
    }
}

bool SameBits(const CVector3& a, const CVector3& b) {
    return std::memcmp(&a.x, &b.x, sizeof a.x) == 0 && std::memcmp(&a.y, &b.y, sizeof a.y) == 0 &&
           std::memcmp(&a.z, &b.z, sizeof a.z) == 0;
}

std::string Describe(const ShotStepHits& h) {
    char sz[200];
    std::snprintf(sz, sizeof sz, "end (%.9g %.9g %.9g) soldier %d zone %d class %g head %d unit %d", h.vEnd.x,
                  h.vEnd.y, h.vEnd.z, h.nSoldier, h.nZone, h.fClass, h.bHeadHit ? 1 : 0, h.nUnit);
    return sz;
}

// What kinds of answers a table gave, so that it cannot shrink into agreeing on misses alone.
struct Tally {
    int nSoldierHits = 0;
    int nUnitHits = 0;
    int nBoth = 0;
    int nNone = 0;
    int nSphereOnly = 0;  // the hit sphere met, no hit volume: the closest calls of the soldier test
};

class ShotTargets : public shot_scene::ShotSceneFixture {
protected:
    // A point near a ball of the radius about the centre, up to 1.6 radii out.
    CVector3 Near(const CVector3& c, float r) {
        std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
        std::uniform_real_distribution<float> reach(0.0f, 1.6f);
        CVector3 d(unit(m_random), unit(m_random), unit(m_random));
        if (d.LengthSq() < 1e-6f) d = CVector3(1.0f, 0.0f, 0.0f);
        return c.Add(d.Normalize().Scale(r * reach(m_random)));
    }

    // Steps through points near every standing soldier's hit sphere and every car's box, from
    // every shooter (the room's soldiers, the car's rider and an empty slot), each compared with
    // asking every soldier and unit in full; the targets are gathered once for the whole table.
    void CompareTable(CShotTargets& targets, const std::vector<int>& slots,
                      const std::vector<CPhysicUnit*>& cars, Tally& tally) {
        const ItemData* pRifle = g_ItemTable.FindItem("DB01");
        ASSERT_NE(pRifle, nullptr);
        struct Ball {
            CVector3 c;
            float r;
        };
        std::vector<Ball> balls;
        for (int nSlot : slots) {
            Ball ball{};
            ASSERT_TRUE(CharData::GetChar(nSlot)->m_pModel->HitSphere(&ball.c, &ball.r));
            balls.push_back(ball);
        }
        for (CPhysicUnit* pCar : cars) {
            float box[6];
            pCar->GetAABB(box);
            const CVector3 lo(box[0], box[1], box[2]), hi(box[3], box[4], box[5]);
            balls.push_back({lo.Add(hi).Scale(0.5f), std::sqrt(hi.Subtract(lo).LengthSq()) * 0.5f});
        }
        const int shooters[] = {0, 2, 5, 9, 20};  // 0 and 20 hold no soldier: no unit is tested
        std::uniform_real_distribution<float> length(0.0f, 3.0f);
        std::uniform_int_distribution<int> pick(0, 999);
        for (int nCase = 0; nCase < 6000; ++nCase) {
            // Every other step about a car, the rest about the soldiers in turn.
            const std::size_t nBall = nCase % 2 == 0
                                          ? slots.size() + static_cast<std::size_t>(nCase / 2) % cars.size()
                                          : static_cast<std::size_t>(nCase / 2) % slots.size();
            const Ball& ball = balls[nBall];
            const CVector3 p = Near(ball.c, ball.r);
            const CVector3 vDir = Near(CVector3(), 1.0f).Subtract(CVector3()).Normalize();
            // Steps through the point, ending at it, starting at it, or long enough to cross several.
            const int nShape = pick(m_random) % 4;
            const float fBack = nShape == 1 ? 0.0f : length(m_random) * ball.r;
            const float fAhead = nShape == 2 ? 0.0f : (nShape == 3 ? 20.0f : length(m_random)) * ball.r;
            ShotEvent shot;
            shot.kind = 1;
            shot.weaponIndex = pRifle->Index;
            shot.shooterSlot = shooters[nCase % 5];
            shot.prevPos = p.Subtract(vDir.Scale(fBack));
            ShotStepHits asked, gathered;
            asked.vEnd = gathered.vEnd = p.Add(vDir.Scale(fAhead));
            AskEverySoldier(shot, pRifle, asked);
            AskEveryUnit(shot, asked);
            targets.Test(shot, pRifle, gathered);
            const bool bSame = SameBits(asked.vEnd, gathered.vEnd) && asked.nSoldier == gathered.nSoldier &&
                               SameBits(asked.vSoldierNormal, gathered.vSoldierNormal) &&
                               asked.nZone == gathered.nZone && asked.fClass == gathered.fClass &&
                               asked.bHeadHit == gathered.bHeadHit && asked.nUnit == gathered.nUnit &&
                               SameBits(asked.vUnitNormal, gathered.vUnitNormal);
            if (!bSame) {
                ADD_FAILURE() << "step " << nCase << ": asking all gives " << Describe(asked)
                              << ", the targets give " << Describe(gathered);
                return;
            }
            tally.nSoldierHits += asked.nSoldier >= 0 ? 1 : 0;
            tally.nUnitHits += asked.nUnit >= 0 ? 1 : 0;
            tally.nBoth += asked.nSoldier >= 0 && asked.nUnit >= 0 ? 1 : 0;
            tally.nNone += asked.nSoldier < 0 && asked.nUnit < 0 ? 1 : 0;
            for (int nSlot : slots) {
                if (nSlot == shot.shooterSlot || nSlot == asked.nSoldier) continue;
                CVector3 c;
                float r = 0.0f;
                (void)CharData::GetChar(nSlot)->m_pModel->HitSphere(&c, &r);
                const CVector3 d = asked.vEnd.Subtract(shot.prevPos);
                const float t =
                    std::clamp(c.Subtract(shot.prevPos).Dot(d) / std::max(d.LengthSq(), 1e-12f), 0.0f, 1.0f);
                if (c.Subtract(shot.prevPos.Add(d.Scale(t))).LengthSq() < r * r) ++tally.nSphereOnly;
            }
        }
    }

    std::mt19937 m_random{181};
};

TEST_F(ShotTargets, TheGatheredTargetsHitWhatAskingEverySoldierAndUnitHits) {
    CPhysicUnit* pCar = AddCar(CVector3(620.0f, 2.0f, 640.0f));
    CPhysicUnit* pOther = AddCar(CVector3(480.0f, 2.0f, 700.0f));
    ASSERT_NE(pCar, nullptr);
    ASSERT_NE(pOther, nullptr);
    // A crowd about the cars, close enough that steps cross several soldiers and a car.
    const std::vector<int> slots = {1, 2, 3, 4, 5, 6, 7, 8};
    for (int nSlot : slots)
        (void)Stand(nSlot, 500.0f + 22.0f * static_cast<float>(nSlot),
                    600.0f + 9.0f * static_cast<float>(nSlot % 3));
    // Slot 9 rides the first car on a seat with a node: in the line of fire, his car not his target.
    (void)Stand(9, 640.0f, 650.0f);
    CChar* pRider = CharData::GetChar(9);
    pRider->m_pRideUnit = pCar;
    pRider->m_nRideSeat = 0;
    ASSERT_NE(pCar->GetRideSeat(0), nullptr);

    CShotTargets targets;
    Tally first;
    CompareTable(targets, {1, 2, 3, 4, 5, 6, 7, 8, 9}, {pCar, pOther}, first);
    if (HasFailure()) return;

    // Another picture after Invalidate: the crowd moved, slot 9's seat hides him, slot 4 has no
    // model view, the second car parked far off.
    for (int nSlot : slots)
        (void)Stand(nSlot, 580.0f + 14.0f * static_cast<float>(nSlot),
                    610.0f + 20.0f * static_cast<float>(nSlot % 4));
    CRideSeatInfo* pSeat = pCar->GetRideSeat(0);
    char szSeatNode[sizeof pSeat->m_szSeatNode];
    std::memcpy(szSeatNode, pSeat->m_szSeatNode, sizeof szSeatNode);
    pSeat->m_szSeatNode[0] = '\0';
    CharData::GetChar(4)->m_nView = 0;
    PhysicPose pose;
    pose.position[0] = 3000.0f;
    pose.position[1] = 2.0f;
    pose.position[2] = 3000.0f;
    pOther->PlaceAt(pose);
    targets.Invalidate();
    Tally second;
    CompareTable(targets, {1, 2, 3, 5, 6, 7, 8}, {pCar}, second);

    std::memcpy(pSeat->m_szSeatNode, szSeatNode, sizeof szSeatNode);
    CharData::GetChar(4)->m_nView = CChar::kViewThirdPerson;
    pRider->m_pRideUnit = nullptr;
    pRider->m_nRideSeat = -1;
    for (const Tally& t : {first, second}) {
        SCOPED_TRACE(testing::Message()
                     << "soldier hits " << t.nSoldierHits << ", unit hits " << t.nUnitHits << ", both "
                     << t.nBoth << ", none " << t.nNone << ", spheres met without a hit " << t.nSphereOnly);
        EXPECT_GT(t.nSoldierHits, 1000);
        EXPECT_GT(t.nUnitHits, 500);
        EXPECT_GT(t.nBoth, 100);
        EXPECT_GT(t.nNone, 2000);
        EXPECT_GT(t.nSphereOnly, 1500);
    }
}

TEST_F(ShotTargets, AShotOfTheSameFrameFliesWhereABulletParkedACar) {
    // Offline a bullet destroys the car it meets, and the car is parked out of the level at once:
    // the next shot in the list, flying through where the car stood, meets nothing.
    soldier_fake::Get().bSession = false;
    CPhysicUnit* pCar = AddCar(CVector3(600.0f, 2.0f, 900.0f));
    ASSERT_NE(pCar, nullptr);
    (void)Stand(2, 200.0f, 800.0f);
    float box[6];
    pCar->GetAABB(box);
    const CVector3 vMiddle((box[0] + box[3]) * 0.5f, (box[1] + box[4]) * 0.5f, (box[2] + box[5]) * 0.5f);
    const CVector3 vAbove(vMiddle.x, box[4] + 10.0f, vMiddle.z);
    Fire(Shot("DB01", 2, vAbove, CVector3(0.0f, -5000.0f, 0.0f)));
    // Level through the car's middle, slow enough to stay in the air for the frame.
    Fire(Shot("DB01", 2, CVector3(box[0] - 5.0f, vMiddle.y, vMiddle.z), CVector3(20000.0f, 0.0f, 0.0f)));
    (void)m_shots.Update(shot_scene::kStep);
    EXPECT_TRUE(pCar->Destroyed);
    ASSERT_EQ(shot_record::Of("impact").size(), 1u);
    EXPECT_EQ(m_shots.GetCount(), 1);  // the level shot flew on
    ASSERT_NE(First(), nullptr);
    EXPECT_GT(First()->pos.x, box[3]);
}

}  // namespace shot_targets_test
