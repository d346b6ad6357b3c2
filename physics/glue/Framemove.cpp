/*
 * Drives the physics units from the game loop in two passes that share the global world and scene
 * tree. Framemove cuts elapsed time into 0.01 s steps and keeps the remainder in
 * g_fPhysicTimeAccumulator; each step moves the units' dynamics, lists nearby level items, steps
 * the world and tests vehicles against the local soldier. Update then runs the units, hands them
 * the player's input, and culls and lights them. A scene tree query leaves its answer in the tree
 * itself, so the code reads each answer before asking again. ResetAllUnits returns the units to
 * their spawn state.
 */
#include "physics/glue/Framemove.h"

#include <kv/crt/Rand.h>
#include <kv/win32/Input.h>

#include <algorithm>
#include <cmath>

#include "Collision/scene/SceneHirerachyTree.h"
#include "engine/camera/Camera.h"
#include "engine/math/BoundBox.h"
#include "engine/math/Frustum.h"
#include "engine/math/Sphere.h"
#include "engine/profiler/ProfilerScope.h"
#include "engine/renderer/Renderer.h"
#include "engine/services/GameGlobals.h"
#include "engine/sound/SoundManager.h"
#include "game/options/GameOption.h"
#include "physics/glue/Supply.h"
#include "physics/glue/Tables.h"
#include "physics/glue/UnitEffects.h"
#include "physics/glue/VehicleSound.h"
#include "physics/glue/WeaponFire.h"
#include "physics/services/GlueFrame.h"
#include "physics/services/GlueGame.h"
#include "physics/services/GlueSoldiers.h"
#include "physics/unit/PhysicUnit.h"
#include "physics/world/PhysicWorld.h"

namespace {

// The blend factor in Framemove, acc * 100, is the accumulator divided by this step, so both must
// change together.
constexpr float kFixedStep = 0.01f;
constexpr float kLongestFrame = 0.2f;
constexpr float kVibrationRadius = 300.0f;
constexpr float kKnockDownDepth = 10.0f;
// Bounds both results of a hit: at 37 the reported damage is 37 * 12 = 444 and the push speed 37 *
// 15 = 555, however many vehicles press on the soldier.
constexpr float kDepthCap = 37.0f;

CBoundBox UnitBox(const CPhysicUnit& unit) {
    float box[6];
    unit.GetAABB(box);
    return {CVector3(box[0], box[1], box[2]), CVector3(box[3], box[4], box[5])};
}

CVector3 Centre(const CBoundBox& box) {
    return box.min.Add(box.max).Scale(0.5f);
}

// The seconds the renderer measured for the last frame; the world's frame time when it was built
// without a renderer (tools and tests).
float RendererElapsed(const CPhysicWorld& world) {
    return world.m_pApp != nullptr ? world.m_pApp->m_fElapsedTime : g_fFrameTime;
}

// Shakes the camera of a soldier on foot by the nearest tank or helicopter, and switches the
// shaking off when he rides, when there is no soldier, or when that unit's seat 0 is empty.
void UpdateVibration(CPhysicWorld& world) {
    CharGlue::CharView soldier;
    if (g_pLocalRideUnit != nullptr || !CharGlue::GetCharView(g_pLocalChar, &soldier)) {
        GameGlue::SetCameraVibration(-1, 0.0f, 0.0f, 0.0f);
        return;
    }
    const bool bOffline = !SessionGlue::HasSession();
    float fStrength = 0.0f;
    const CPhysicUnit* pNearest = nullptr;
    for (int i = 0; i < world.GetUnitCount(); ++i) {
        CPhysicUnit* pUnit = world.GetUnit(i);
        // Offline nobody sends the respawn: a wreck whose explosion has settled comes back here.
        if (bOffline && pUnit->Destroyed && (pUnit->Wreck == nullptr || !pUnit->Wreck->IsActive()))
            pUnit->Respawn();
        if (pUnit->Kind != kUnitTank && pUnit->Kind != kUnitHelicopter) continue;
        const CBoundBox box = UnitBox(*pUnit);
        // The box may reach into the sphere while its centre lies farther than 300 away; the clamp
        // below then gives 0 and the unit is not chosen.
        if (!box.IntersectsSphere(CSphere(soldier.vPosition, kVibrationRadius))) continue;
        const float d = std::sqrt(Centre(box).Subtract(soldier.vPosition).LengthSq());
        // The factor is 1/300, so strength falls in a straight line from 1 at the centre to 0 at
        // kVibrationRadius. At distance 150 it is 0.5, which passes 0.15 and 6 to the camera.
        const float f = std::clamp(1.0f - d * 0.0033333334f, 0.0f, 1.0f);
        if (f > fStrength) {
            fStrength = f;
            pNearest = pUnit;
        }
    }
    if (fStrength > 0.0001f && pNearest != nullptr && pNearest->Seats[0].Rider >= 0)
        GameGlue::SetCameraVibration(3, fStrength * 0.3f, fStrength * 12.0f, 0.0f);
    else
        GameGlue::SetCameraVibration(-1, 0.0f, 0.0f, 0.0f);
}

bool TouchesUnit(const CPhysicUnit& unit, const CPhysicUnit* pOther) {
    for (const CPhysicContact& c : unit.Contacts)
        if (c.GetOtherUnit() == pOther) return true;
    return false;
}

// Units ridden by other players are left to their owners' updates unless they touch the local
// player's vehicle.
void FreezeRemoteUnits(CPhysicWorld& world, int n, const CPhysicUnit* pLocal) {
    for (int i = 0; i < n; ++i) {
        CPhysicUnit* pUnit = world.GetUnit(i);
        if (pUnit == pLocal || pUnit->IsTransient()) continue;
        // A unit without a rider has no owner to update it, so it stays in the local simulation.
        if (!pUnit->IsActive() || pUnit->GetRiderCount() < 1) continue;
        if (!TouchesUnit(*pUnit, pLocal)) pUnit->EnableBodies(false);
    }
}

// Lists the scene items whose boxes meet each collision shape of an awake unit. Linked terrain
// copies are drawn only and have no rigid-body mesh, so their cells are never listed.
void GatherCandidates(CPhysicUnit& unit, float fScale) {
    if (unit.Kind == kUnitFixed) return;  // never collided with the level, so never listed
    // Clearing comes before the activity test, so a unit that has gone to sleep does not keep the
    // candidates of an earlier step.
    unit.ClearNearItems();
    if (g_pSceneTree == nullptr || !unit.IsActive()) return;
    for (auto& pPart : unit.Parts) {
        if (pPart->Transforms.empty() || pPart->Body == nullptr || !dBodyIsEnabled(pPart->Body)) continue;
        for (int j = 0; j < pPart->GetShapeCount(); ++j) {
            float box[6];
            if (!pPart->GetShapeBounds(j, fScale, box)) continue;
            const CBoundBox bounds(CVector3(box[0], box[1], box[2]), CVector3(box[3], box[4], box[5]));
            // The query is a sphere around the whole shape box: a box of 6 by 8 by 0 has diagonal
            // 10 and gets radius 5. It can return items that miss the box itself, which only adds
            // candidates.
            g_pSceneTree->RangeTest(Centre(bounds), bounds.GetDiagonalLength() * 0.5f,
                                    CSceneHirerachyTree::kRangeItems);
            for (const CSceneItem* pItem : g_pSceneTree->m_RangeResults) {
                if (pItem->kind == CSceneItem::kKindLinkedTerrainCell) continue;
                // Kind and index are stored with the part at once, because the next shape's query
                // replaces m_RangeResults.
                pPart->AddNearItem(j, pItem->kind, pItem->index);
            }
        }
    }
}

UnitControlInput ReadControls(const CPhysicUnit& unit) {
    UnitControlInput input;
    // The high bit of GetAsyncKeyState means the key is down now; the low bit, a press since an
    // earlier call, is masked out so that only held keys count.
    auto held = [](int nKey) -> std::uint8_t { return (GetAsyncKeyState(nKey) & 0x8000) != 0 ? 1 : 0; };
    input.forward = held('W');
    input.back = held('S');
    input.left = held('A');
    input.right = held('D');
    input.jump = held(VK_SPACE);
    if (g_pCamera != nullptr) {
        // The cast drops the fraction toward zero, so a raw movement of 0.9 becomes 0. Without a
        // camera the mouse and fire fields keep the defaults of UnitControlInput.
        input.mouseX = static_cast<std::int32_t>(g_pCamera->m_fRawDx);
        input.mouseY = static_cast<std::int32_t>(g_pCamera->m_fRawDy);
        if (g_Option.m_nUseVehicleInvertMouse != 0) input.mouseY = -input.mouseY;
        // An overturned ground vehicle cannot fire; an aircraft in any attitude can.
        if (IsAircraftUnit(&unit) || !Physic::IsUnitOverturned(&unit)) {
            input.fire1 = g_pCamera->m_bLeftButton ? 1 : 0;
            input.fire2 = g_pCamera->m_bRightButton ? 1 : 0;
        }
    }
    return input;
}

// Writes the colours of table entry i, so i must be below kUnitTableSize; Update limits its loop
// for that. Ambient (0.2, 0.4, 0.6) averages to 0.4 and scales the global ambient colour by 0.54.
void LightUnit(int i, const CBoundBox& box, const GameGlue::MapLightSettings& light) {
    const float a = (light.vAmbient.x + light.vAmbient.y + light.vAmbient.z) / 3.0f;
    const float d = (light.vDiffuse.x + light.vDiffuse.y + light.vDiffuse.z) / 3.0f;
    g_UnitAmbientColour[i] = light.vGlobalAmbient.Scale(a * 1.35f);
    g_UnitDiffuseColour[i] = light.vGlobalAmbient.Scale(d * 1.35f);
    if (g_pSceneTree == nullptr) return;
    const CVector3 vCentre = Centre(box);
    // One ray from the box centre, 1000 units along the light direction, decides for the whole
    // unit. If it hits a triangle the unit counts as shaded and its diffuse factor drops from 1.35
    // to 0.25. Without a scene tree it stays lit.
    g_pSceneTree->RayTrace(vCentre, vCentre.Add(light.vLightDirection.Scale(1000.0f)),
                           CSceneHirerachyTree::kRayTriangle);
    if (g_pSceneTree->m_bHit) g_UnitDiffuseColour[i] = light.vGlobalAmbient.Scale(d * 0.25f);
}

}  // namespace

std::int16_t Physic::Framemove() {
    CProfilerScope profile("Physic::Framemove");
    CPhysicWorld* pWorld = g_pPhysicWorld;
    if (pWorld == nullptr) return 0;
    UpdateVibration(*pWorld);

    const int n = pWorld->GetUnitCount();
    pWorld->m_fFrameTime = g_fFrameTime;
    float dt = RendererElapsed(*pWorld);
    // Written as a negated comparison so that a NaN time also lands here. Clearing the accumulator
    // too means this frame runs no step and blends at 0.
    if (!(dt <= kLongestFrame)) {  // a frame that took too long is dropped, not caught up
        g_fPhysicTimeAccumulator = 0.0f;
        dt = 0.0f;
    }
    // A negative elapsed time counts as zero. With 0.004 left over and a frame of 0.017 the sum is
    // 0.021: two steps run, 0.001 stays for the next frame, and the blend factor is 0.1.
    float acc = g_fPhysicTimeAccumulator + std::max(dt, 0.0f);
    CPhysicUnit* pLocal = GetLocalPlayerUnit();

    if (acc >= kFixedStep) {
        // Done once for a frame that has at least one step, not once per step; a frame too short
        // for a step leaves the contacts alone.
        pWorld->ClearFrameContacts();
        if (SessionGlue::HasSession() && pLocal != nullptr) FreezeRemoteUnits(*pWorld, n, pLocal);
        do {
            {
                CProfilerScope etc2("Physic::ETC2");
                for (int i = 0; i < n; ++i) {
                    CPhysicUnit* pUnit = pWorld->GetUnit(i);
                    pUnit->StepDynamics();
                    // Candidates are listed again in every step, after the unit's dynamics and
                    // before the world step, so that the step works with items near the unit's
                    // present place.
                    GatherCandidates(*pUnit, pWorld->m_fScale);
                }
            }
            pWorld->Step();
            // Runs inside the loop so that a fast vehicle is tested at each 0.01 s position and
            // not just at the last one of the frame.
            CheckVehicleHitsOnLocalChar();
            acc -= kFixedStep;
        } while (acc >= kFixedStep);
    }

    CProfilerScope etc3("Physic::ETC3");
    g_fPhysicTimeAccumulator = acc;
    pWorld->InterpolateAllPartMatrices(acc * 100.0f);
    return 1;
}

std::int16_t Physic::CheckVehicleHitsOnLocalChar() {
    CharGlue::CharView soldier;
    CPhysicWorld* pWorld = g_pPhysicWorld;
    if (pWorld == nullptr || !CharGlue::GetCharView(g_pLocalChar, &soldier)) return 0;
    if (soldier.nStance == CharGlue::kStanceRiding || soldier.nMoveState == CharGlue::kMoveDead) return 1;
    if (pWorld->m_probeGeom == nullptr) return 1;
    const float s = pWorld->m_fScale;
    // The probe lives in physics space, so the soldier's position, raised by 20 game units, is
    // multiplied by the world scale.
    dGeomSetPosition(pWorld->m_probeGeom, soldier.vPosition.x * s, (soldier.vPosition.y + 20.0f) * s,
                     soldier.vPosition.z * s);

    const bool bSession = SessionGlue::HasSession();
    const bool bTeamPlay = bSession && SessionGlue::IsTeamPlay();
    const int nOwnTeam = bSession ? SessionGlue::GetSlotTeam(SessionGlue::GetOwnSlot()) : -1;
    CVector3 vPush;
    float fDepthAll = 0.0f;
    float fDepthEnemy = 0.0f;
    int nHits = 0;
    for (int i = 0; i < pWorld->GetUnitCount(); ++i) {
        CPhysicUnit* pUnit = pWorld->GetUnit(i);
        if (pUnit->Kind == kUnitFixed || pUnit->IsTransient() || pUnit->Space == nullptr) continue;
        // The list is emptied for each unit because the collision callback fills it during
        // dSpaceCollide2, and the averages below must cover this unit's contacts alone.
        pWorld->m_probeContacts.clear();
        dSpaceCollide2(reinterpret_cast<dGeomID>(pWorld->m_probeSpace),
                       reinterpret_cast<dGeomID>(pUnit->Space), pWorld, &CPhysicWorld::NearCallback);
        const int k = static_cast<int>(pWorld->m_probeContacts.size());
        if (k < 1) continue;
        dReal normal[3] = {0.0, 0.0, 0.0};
        dReal depth = 0.0;
        for (const CPhysicContact& c : pWorld->m_probeContacts) {
            for (int a = 0; a < 3; ++a) normal[a] += c.contact.geom.normal[a];
            depth += c.contact.geom.depth;
        }
        // The contacts of one unit are merged into a mean normal and depth, so many contact points
        // do not count as a deeper hit: depths 4 and 8 give 6. The means are also written back to
        // each contact.
        for (int a = 0; a < 3; ++a) normal[a] /= k;
        depth /= k;
        for (CPhysicContact& c : pWorld->m_probeContacts) {
            c.SetNormal(normal);
            c.contact.geom.depth = depth;
        }
        const float fDepth = static_cast<float>(depth);
        vPush = vPush.Add(CVector3(static_cast<float>(normal[0]), static_cast<float>(normal[1]),
                                   static_cast<float>(normal[2])));
        // Depths add up across units. Two vehicles at 6 and 7 give 13 and knock the soldier down,
        // though neither would alone.
        fDepthAll += fDepth;
        ++nHits;
        if (bTeamPlay) {
            // The first occupied seat stands for the whole vehicle. An empty vehicle still pushes
            // but adds nothing to the enemy depth.
            const int nSeat = pUnit->GetFirstRiderSeat();
            if (nSeat >= 0 && SessionGlue::GetSlotTeam(pUnit->Seats[nSeat].Rider) != nOwnTeam)
                fDepthEnemy += fDepth;
        }
    }
    if (nHits > 0) vPush = vPush.Scale(1.0f / static_cast<float>(nHits));
    // A depth of exactly 10 is not enough. A soldier already down is left out, so continued
    // contact neither restarts the fall nor reports damage in every step.
    if (fDepthAll <= kKnockDownDepth || soldier.nMoveState == CharGlue::kMoveKnockedDown) return 1;

    const CVector3 vDir = vPush.Normalize();
    fDepthAll = std::min(fDepthAll, kDepthCap);
    fDepthEnemy = std::min(fDepthEnemy, kDepthCap);
    if (bSession) {
        // Where this is false only enemy-ridden vehicles hurt: a team mate's vehicle still knocks
        // the soldier down below, but fAmount stays 0 and nothing is sent. A counted depth of 12
        // reports 144.
        const bool bEveryone =
            !bTeamPlay || (SessionGlue::GetChannelType() == 1 && SessionGlue::GetGameMode() == 1);
        const float fAmount = bEveryone ? fDepthAll : fDepthEnemy;
        if (fAmount >= 1.0f) SessionGlue::SendDamage(static_cast<int>(fAmount * 12.0f), 4, vDir, fDepthAll);
    }
    CharGlue::SetStance(g_pLocalChar, 0);
    CharGlue::SetMoveState(g_pLocalChar, CharGlue::kMoveKnockedDown);
    CharGlue::PlayAnimation(g_pLocalChar, 0, 0.1f, 0, true);
    CharGlue::PlayAnimation(g_pLocalChar, 0, 0.1f, 1, true);
    CVector3 vVelocity = vDir.Scale(fDepthAll * 15.0f);
    // The lift comes on top of the push direction: depth 12 gives a speed of 180 along vDir plus
    // 48 upward.
    vVelocity.y += fDepthAll * 4.0f;
    CharGlue::SetVelocity(g_pLocalChar, vVelocity);
    PlaySound2D(0, 81 + kv_rand() % 3, false);
    return 1;
}

std::int16_t Physic::Update(float, const CFrustum* pFrustum) {
    CProfilerScope profile("Physic::Update");
    CPhysicWorld* pWorld = g_pPhysicWorld;
    if (pWorld == nullptr) return 0;
    ReplayRemoteFire();
    CPhysicUnit* pLocal = GetLocalPlayerUnit();
    const GameGlue::MapLightSettings light = GameGlue::GetMapLightSettings();
    // The visibility and light tables are indexed by unit number, so the loop must not pass their
    // size.
    const int n = std::min(pWorld->GetUnitCount(), kUnitTableSize);
    for (int i = 0; i < n; ++i) {
        CPhysicUnit* pUnit = pWorld->GetUnit(i);
        if (pUnit->Kind == kUnitRagdoll) continue;
        if (pUnit == pLocal && g_pSceneTree != nullptr) {
            const CBoundBox box = UnitBox(*pUnit);
            const float fDiagonal = box.GetDiagonalLength();
            // An aircraft searches three times as far as a ground vehicle of the same size. The
            // results go to the supply check at once, before another query replaces them.
            g_pSceneTree->RangeTest(Centre(box), IsAircraftUnit(pUnit) ? fDiagonal * 1.5f : fDiagonal * 0.5f,
                                    CSceneHirerachyTree::kRangeItems);
            CheckSupplyPoints(g_pSceneTree->m_RangeResults);
        }
        pUnit->Update();
        // Every unit gets its control call each frame: each kind reads the keys only through the
        // seat the local player holds, and a unit nobody drives here lets its drive, steering and
        // collective return to rest.
        pUnit->ApplyControl(ReadControls(*pUnit));
        UpdateUnitEffects(pUnit);

        // Taken after the unit's update and control, so the view test and lighting use its current
        // place. A hidden unit has already been simulated; it only skips lighting and its model
        // update.
        const CBoundBox box = UnitBox(*pUnit);
        if ((pFrustum != nullptr && !pFrustum->ContainsBox(box)) ||
            (g_pSceneTree != nullptr && g_pSceneTree->IsBoxOccluded(box))) {
            g_UnitVisible[i] = 0;
            continue;
        }
        g_UnitVisible[i] = 1;
        LightUnit(i, box, light);
        pUnit->UpdateModel();
    }
    return 1;
}

std::int16_t Physic::ResetAllUnits() {
    CPhysicWorld* pWorld = g_pPhysicWorld;
    if (pWorld == nullptr) return 0;
    for (int i = 0; i < pWorld->GetUnitCount(); ++i) {
        CPhysicUnit* pUnit = pWorld->GetUnit(i);
        pUnit->SetLocalSeat(-1);
        pUnit->Respawn();
        // A round's start puts every unit back where it stands at the start; none of them comes
        // back from a wreck, so none blinks as a respawned unit does (the blink, added grey, would
        // show every vehicle of the map bleached for its first seconds).
        pUnit->SpawnTimer = 0.0f;
    }
    std::fill(g_UnitSyncOwner.begin(), g_UnitSyncOwner.end(), std::uint8_t{0});
    for (int i = 0; i < pWorld->GetUnitCount(); ++i)
        if (CVehicleSound* pSound = pWorld->GetUnit(i)->VehicleSound) pSound->Stop();
    // UpdateVibration reads this pointer as the sign that the player rides, so clearing it lets
    // nearby vehicles shake the camera again.
    g_pLocalRideUnit = nullptr;
    return 1;
}
