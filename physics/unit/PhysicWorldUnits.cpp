// The world's operations on its units: adding them, the fixed step with its collision passes and
// contact rules, contact gathering, render interpolation and the soldier probe. They live with
// the units because they walk the units' parts and geoms.
#include <algorithm>
#include <cmath>

#include "Collision/scene/SceneHirerachyTree.h"
#include "models/static/StaticObject.h"
#include "models/terrain/Terrain.h"
#include "models/terrain/TerrainCell.h"
#include "physics/unit/PhysicUnit.h"
#include "physics/world/PhysicWorld.h"

namespace {

// Runs the fixed physics step over the world's units and tests a soldier's probe against them.
// Step clears old contacts, collides each unit with the level and with other units, gathers the
// records, advances ODE and then corrects and records the poses. NearCallback does the work for a
// pair of geoms: it files impact records on the parts and, if joints are wanted, makes contact
// joints. Globals carry the current surface, the joint switch and the terrain flag from Step to
// the callback, so they must be set before each collide call.
constexpr double kRadToDeg = 57.295776;

// A geom without user data gives null, which is how the callbacks recognise the probe and level
// geoms.
CPhysicUnitPart* PartOfGeom(dGeomID geom) {
    return geom == nullptr ? nullptr : static_cast<CPhysicUnitPart*>(dGeomGetData(geom));
}

void DeleteUnit(CPhysicUnit* pUnit) {
    delete pUnit;
}

// A range test, so it depends on the order of the kinds in their enum.
bool IsTransientKind(int nKind) {
    return nKind >= kUnitExplosion && nKind <= kUnitRagdoll;
}

// Renormalises as floats; a normal shorter than 1e-6 stays as it is.
void Renormalise(dReal* n) {
    const float x = static_cast<float>(n[0]);
    const float y = static_cast<float>(n[1]);
    const float z = static_cast<float>(n[2]);
    const float fLength = std::sqrt(x * x + y * y + z * z);
    if (fLength < 1e-6f) return;
    n[0] = x / fLength;
    n[1] = y / fLength;
    n[2] = z / fLength;
}

// The record of a contact seen from one side: that side's geom first.
CPhysicContact MakeRecord(const dContactGeom& geom, bool bSwap, float fScale) {
    CPhysicContact record;
    record.contact.geom = geom;
    if (bSwap) {
        std::swap(record.contact.geom.g1, record.contact.geom.g2);
        for (int i = 0; i < 3; ++i) record.contact.geom.normal[i] = -record.contact.geom.normal[i];
    }
    (void)record.ComputeImpact();
    record.contact.geom.depth /= fScale;
    for (int i = 0; i < 3; ++i) record.contact.geom.pos[i] /= fScale;
    return record;
}

// A box is three minima followed by three maxima. Boxes that just touch count as overlapping.
bool BoxesOverlap(const float* a, const float* b) {
    for (int i = 0; i < 3; ++i)
        if (a[i] > b[3 + i] || b[i] > a[3 + i]) return false;
    return true;
}

// Gives degrees from straight up: 0 for a floor, 90 for a wall, 180 for a ceiling. The clamp keeps
// a normal slightly longer than 1 from turning acos into NaN.
double AngleOfVertical(double ny) {
    ny = std::clamp(ny, -1.0, 1.0);
    return std::acos(ny) * kRadToDeg;
}

// The first friction direction of a wheel's contact: the way the wheel rolls over the ground,
// square to both its axle (the wheel joint's second axis) and the contact normal. At rest that is
// the wheel body's local z; unlike that axis it does not turn with the wheel's spin, so a held
// wheel keeps braking along its path instead of pressing its friction into the ground. A wheel
// without a wheel joint, or one lying with its axle along the normal, uses its local z laid into
// the contact plane.
void WheelRollDirection(dBodyID wheel, dJointID joint, const dReal* normal, dReal* out) {
    // ODE keeps the rotation as three rows of four, so elements 2, 6 and 10 form the body's z
    // axis.
    const dReal* R = dBodyGetRotation(wheel);
    dVector3 d = {R[2], R[6], R[10], 0.0};
    if (joint != nullptr && dJointGetType(joint) == dJointTypeHinge2) {
        dVector3 a;
        dJointGetHinge2Axis2(joint, a);
        // The cross product of axle and normal: an axle of (1,0,0) on ground with normal (0,1,0)
        // gives (0,0,1).
        const dVector3 c = {a[1] * normal[2] - a[2] * normal[1], a[2] * normal[0] - a[0] * normal[2],
                            a[0] * normal[1] - a[1] * normal[0], 0.0};
        if (c[0] * c[0] + c[1] * c[1] + c[2] * c[2] > 1e-6) {
            // Same sense as the local z, so a wheel at rest keeps the direction it always had.
            const double dSense = c[0] * d[0] + c[1] * d[1] + c[2] * d[2] < 0.0 ? -1.0 : 1.0;
            for (int i = 0; i < 3; ++i) d[i] = dSense * c[i];
        }
    }
    // Takes out whatever part of the direction points along the normal, since ODE wants the first
    // friction direction square to it.
    const double dAlong = d[0] * normal[0] + d[1] * normal[1] + d[2] * normal[2];
    for (int i = 0; i < 3; ++i) d[i] -= dAlong * normal[i];
    const double dLength = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    // Nothing is left when the direction ran along the normal; dividing by that length would give
    // a useless vector, so the plain z axis is returned.
    if (dLength < 1e-6) {
        for (int i = 0; i < 3; ++i) out[i] = R[2 + 4 * i];
        return;
    }
    for (int i = 0; i < 3; ++i) out[i] = d[i] / dLength;
}

void SetSlippery(dSurfaceParameters& s) {
    s.mu = s.mu2 = 0.1;
    s.slip1 = s.slip2 = 0.01;
}

}  // namespace

// On false the unit was not added and the world holds no pointer to it. The delete function is
// stored with it so that the world can destroy units through a pointer.
bool CPhysicWorld::AddUnit(CPhysicUnit* pUnit) {
    if (pUnit == nullptr || static_cast<int>(m_units.size()) >= kMaxUnits) return false;
    m_pfnDeleteUnit = &DeleteUnit;
    m_units.push_back(pUnit);
    return true;
}

CPhysicUnit* CPhysicWorld::GetUnit(int nIndex) const {
    if (nIndex < 0 || nIndex >= static_cast<int>(m_units.size())) return nullptr;
    return m_units[static_cast<std::size_t>(nIndex)];
}

void CPhysicWorld::ClearFrameContacts() {
    for (CPhysicUnit* pUnit : m_units) pUnit->StepContacts.clear();
}

void CPhysicWorld::InterpolateAllPartMatrices(float fAlpha) {
    for (CPhysicUnit* pUnit : m_units) pUnit->InterpolatePartMatrices(fAlpha);
}

void CPhysicWorld::UpdateAllPartMatrices() {
    for (CPhysicUnit* pUnit : m_units) pUnit->RecordPartStates();
}

// Fills the shared surface that NearCallback copies from, so it must run before the unit's collide
// calls. On false the surface keeps its earlier values.
bool CPhysicWorld::SetSurfaceFromUnit(int nIndex) {
    const CPhysicUnit* pUnit = GetUnit(nIndex);
    if (pUnit == nullptr || !pUnit->Info) return false;
    const CPhysicInfo& info = *pUnit->Info;
    g_ContactSurface.mu = info.m_fContactMu;
    g_ContactSurface.mu2 = info.m_fContactMu2;
    g_ContactSurface.slip1 = info.m_fContactSlip1;
    g_ContactSurface.slip2 = info.m_fContactSlip2;
    g_ContactSurface.bounce = info.m_fContactBounce;
    g_ContactSurface.bounce_vel = info.m_fContactBounceVelocity;
    SpringToSoftness(info.m_fContactSpring, info.m_fContactDamping, g_ContactSurface.soft_cfm,
                     g_ContactSurface.soft_erp);
    return true;
}

// Replaces each impact speed by the mean over its part, so contacts of 2, 4 and 6 are all reported
// as 4. Parts without contacts are skipped, which also avoids dividing by zero.
void CPhysicWorld::GatherUnitContacts(CPhysicUnit* pUnit) {
    for (auto& pPart : pUnit->Parts) {
        std::vector<CPhysicContact>& list = pPart->PartContacts;
        if (list.empty()) continue;
        float fSum = 0.0f;
        for (const CPhysicContact& c : list) fSum += c.ImpactSpeed;
        const float fMean = fSum / static_cast<float>(list.size());
        for (CPhysicContact& c : list) {
            c.ImpactSpeed = fMean;
            pUnit->StepContacts.push_back(c);
            pUnit->Contacts.push_back(c);
        }
    }
    // A motorcycle re-arms its kick from the records of this step, which are its step list.
    if (pUnit->Kind == kUnitMotorcycle) pUnit->HandleContacts(pUnit->Contacts);
}

void CPhysicUnit::HandleContacts(const std::vector<CPhysicContact>&) {}

int CPhysicWorld::Step() {
    const int n = static_cast<int>(m_units.size());
    // All units are cleared before any collision, because a pair test also files records on the
    // later unit; clearing inside the main loop would wipe those.
    for (int i = 0; i < n; ++i) m_units[static_cast<std::size_t>(i)]->ClearContacts();
    for (int i = 0; i < n; ++i) {
        CPhysicUnit* u = m_units[static_cast<std::size_t>(i)];
        if (u->Kind == kUnitFixed) continue;
        (void)SetSurfaceFromUnit(i);
        if (u->Destroyed) continue;
        const bool bTransient = IsTransientKind(u->Kind);
        if (u->IsActive()) {
            // An active unit gets contact joints. An inactive one still collides with the level,
            // but only to collect records.
            g_bMakeContactJoints = 1;
            // Explosions and ragdolls also collide within their own space, so their pieces push on
            // one another.
            if (u->Kind == kUnitExplosion || u->Kind == kUnitRagdoll)
                dSpaceCollide(u->Space, this, &NearCallback);
        } else {
            g_bMakeContactJoints = 0;
            if (bTransient) continue;
        }
        // Level contacts through the near items of every shape.
        for (auto& pPart : u->Parts) {
            for (std::size_t s = 0; s < pPart->Transforms.size() && s < pPart->NearItems.size(); ++s) {
                for (const NearSceneItem& item : pPart->NearItems[s]) {
                    // The near lists hold indices into the scene tree, so each is checked against
                    // the tree before use.
                    if (g_pSceneTree == nullptr || item.index < 0 ||
                        item.index >= static_cast<int>(g_pSceneTree->m_Items.size()))
                        continue;
                    const CSceneItem& sceneItem =
                        *g_pSceneTree->m_Items[static_cast<std::size_t>(item.index)];
                    dSpaceID space = nullptr;
                    bool bTerrain = false;
                    if (sceneItem.kind == CSceneItem::kKindStandardMesh ||
                        sceneItem.kind == CSceneItem::kKindTreeMesh) {
                        space = sceneItem.owner ? static_cast<CStaticObject*>(sceneItem.owner)->m_OdeSpace
                                                : nullptr;
                    } else if (sceneItem.kind == CSceneItem::kKindTerrainCell) {
                        space =
                            sceneItem.owner ? static_cast<TerrainCell*>(sceneItem.owner)->odeSpace : nullptr;
                        bTerrain = true;
                    }
                    if (space == nullptr) continue;
                    // Raised only around the terrain call. Were it left set, wheels touching other
                    // objects would have their grip looked up in the terrain.
                    g_bTerrainContactPass = bTerrain ? 1 : 0;
                    dSpaceCollide2(pPart->Transforms[s], reinterpret_cast<dGeomID>(space), this,
                                   &NearCallback);
                    g_bTerrainContactPass = 0;
                }
            }
        }
        if (bTransient) continue;
        // Switched on again because an inactive unit turned it off above, while the other unit of
        // a pair may be active and needs a real push.
        g_bMakeContactJoints = 1;
        float boxU[6];
        u->GetAABB(boxU);
        // Starting past i tests each pair at most once. Pairs with neither unit active are
        // skipped, and the box test spares the costlier space collision. The surface is still that
        // of unit i.
        for (int k = i + 1; k < n; ++k) {
            CPhysicUnit* v = m_units[static_cast<std::size_t>(k)];
            if (IsTransientKind(v->Kind) || v->Destroyed || !(u->IsActive() || v->IsActive())) continue;
            float boxV[6];
            v->GetAABB(boxV);
            if (!BoxesOverlap(boxU, boxV)) continue;
            dSpaceCollide2(reinterpret_cast<dGeomID>(v->Space), reinterpret_cast<dGeomID>(u->Space), this,
                           &NearCallback);
        }
    }
    // Must come after the whole pair loop, since a unit can receive records while another one is
    // being handled.
    for (CPhysicUnit* u : m_units) GatherUnitContacts(u);
    dWorldQuickStep(g_odeWorld, 0.01);
    // Contact joints hold for one step only; kept longer, they would go on pushing bodies that
    // have already parted.
    dJointGroupEmpty(g_odeContactGroup);
    for (CPhysicUnit* u : m_units) u->CountEnabledBodies();
    for (CPhysicUnit* u : m_units) {
        if (u->Kind == kUnitExplosion || u->Kind == kUnitFragment || u->Kind == kUnitRagdoll) continue;
        if (u->Destroyed) {
            PhysicPose pose;
            // A destroyed unit is put back at the parking depth on every step, so it cannot drift
            // back into play.
            pose.position[1] = CPhysicUnit::kParkingDepth;
            u->PlaceAt(pose);
            continue;
        }
        u->SmoothToRemoteState();
        if (u->Kind == kUnitFixed) u->ReturnToSpawn();
        // Turrets come last because their poses are built from the parent bodies that the calls
        // above may have moved. Render poses are left alone here, as the states are recorded after
        // the loop.
        u->ApplyTurretAngles(false);
    }
    UpdateAllPartMatrices();
    return 1;
}

// Both geoms may belong to one unit, to two units, or to a unit and the level. Records are made
// before the surface is chosen and do not depend on the joint switch.
void CPhysicWorld::NearCallback(void* pData, dGeomID o1, dGeomID o2) {
    auto* pWorld = static_cast<CPhysicWorld*>(pData);
    // Contacts of the soldier's probe go to their own list and never become joints.
    if (o1 == pWorld->m_probeGeom || o2 == pWorld->m_probeGeom) {
        CharacterNearCallback(pData, o1, o2);
        return;
    }
    CPhysicUnitPart* d1 = PartOfGeom(o1);
    CPhysicUnitPart* d2 = PartOfGeom(o2);
    if (d1 != nullptr && d2 != nullptr && d2->PartInfo != nullptr) {
        const auto& list = d1->PartInfo->m_noCollision;
        // Listed parts leave before dCollide, so they produce neither records nor joints.
        if (std::find(list.begin(), list.end(), d2->PartInfo) != list.end()) return;
    }
    dBodyID b1 = dGeomGetBody(o1);
    dBodyID b2 = dGeomGetBody(o2);
    auto* u1 = b1 != nullptr ? static_cast<CPhysicUnit*>(dBodyGetData(b1)) : nullptr;
    auto* u2 = b2 != nullptr ? static_cast<CPhysicUnit*>(dBodyGetData(b2)) : nullptr;
    enum { kUnitPair, kWheelPair, kBodyPair } pairKind = kBodyPair;
    CPhysicUnit* pUnit = nullptr;
    CPhysicUnitPart* pUnitPart = nullptr;
    bool bUnitIsSecond = false;
    if (u1 != nullptr && u2 != nullptr) {
        pairKind = kUnitPair;
    } else if (u1 != nullptr || u2 != nullptr) {
        pUnit = u1 != nullptr ? u1 : u2;
        pUnitPart = u1 != nullptr ? d1 : d2;
        // ODE's normal points toward the first geom. When the unit is the second one, later slope
        // tests flip the sign to see the surface from the unit's side.
        bUnitIsSecond = u1 == nullptr;
        pairKind = pUnitPart != nullptr && pUnitPart->IsWheel() ? kWheelPair : kBodyPair;
    } else {
        return;  // two level geoms
    }
    dContact contacts[kMaxPairContacts];
    // The stride is that of dContact, not dContactGeom, because the geoms are written into the
    // middle of an array of full contacts.
    const int nContacts = dCollide(o1, o2, kMaxPairContacts, &contacts[0].geom, sizeof(dContact));
    if (nContacts < 1) return;
    const float fScale = pWorld->m_fScale;
    // Contacts within one unit are not impacts, so they get a joint but no record.
    if (u1 != u2) {
        const float fMass1 = u1 != nullptr && u1->Info ? u1->Info->m_fMassScale : 0.0f;
        const float fMass2 = u2 != nullptr && u2->Info ? u2->Info->m_fMassScale : 0.0f;
        for (int i = 0; i < nContacts; ++i) {
            Renormalise(contacts[i].geom.normal);
            if (u1 != nullptr && d1 != nullptr) {
                CPhysicContact record = MakeRecord(contacts[i].geom, false, fScale);
                // The lighter side feels the hit more strongly: masses of 2 and 8 multiply its
                // impact by 4 and leave the heavier side at 1. Level geometry and a zero mass also
                // give 1, which keeps zero out of the divisor.
                const float h =
                    (u2 == nullptr || fMass1 >= fMass2 || fMass1 == 0.0f) ? 1.0f : fMass2 / fMass1;
                record.ImpactSpeed *= h;
                d1->PartContacts.push_back(record);
            }
            if (u2 != nullptr && d2 != nullptr) {
                CPhysicContact record = MakeRecord(contacts[i].geom, true, fScale);
                const float h =
                    (u1 == nullptr || fMass2 >= fMass1 || fMass2 == 0.0f) ? 1.0f : fMass1 / fMass2;
                record.ImpactSpeed *= h;
                d2->PartContacts.push_back(record);
            }
        }
    }
    const dSurfaceParameters& t = g_ContactSurface;
    for (int i = 0; i < nContacts; ++i) {
        dSurfaceParameters& s = contacts[i].surface;
        // dCollide fills only the geom, so the surface must be cleared before its fields are set.
        s = dSurfaceParameters{};
        auto setFloor = [&]() {
            // ODE reads the optional fields only when their mode bit is set, so a new field here
            // needs its flag as well.
            s.mode = dContactBounce | dContactSoftERP | dContactSoftCFM;
            s.mu = t.mu;
            s.bounce = t.bounce;
            s.bounce_vel = t.bounce_vel;
            s.soft_erp = t.soft_erp;
            s.soft_cfm = t.soft_cfm;
        };
        const dReal* normal = contacts[i].geom.normal;
        if (pairKind == kBodyPair) {
            const int nKind = pUnit->Kind;
            if (nKind == kUnitExplosion || nKind == kUnitFixed || nKind == kUnitFragment ||
                nKind == kUnitRagdoll) {
                setFloor();
            } else {
                const double ny = bUnitIsSecond ? -normal[1] : normal[1];
                const double a = std::fabs(AngleOfVertical(ny));
                // A normal with y of 0.8 is about 37 degrees from vertical and counts as floor; y
                // of 0.5 is 60 degrees and counts as wall. Ceilings, beyond 135 degrees, are
                // handled like floors.
                if (a < 45.0 || a > 135.0) {
                    setFloor();
                } else {
                    s.mode = dContactMu2 | dContactFDir1 | dContactSoftERP | dContactSoftCFM | dContactSlip1 |
                             dContactSlip2 | dContactApprox1;
                    // Against a wall the first friction direction is straight up. Grip is strong
                    // along it and weak sideways, so a body scraping along the wall keeps moving.
                    contacts[i].fdir1[0] = 0.0;
                    contacts[i].fdir1[1] = 1.0;
                    contacts[i].fdir1[2] = 0.0;
                    s.mu = 5.0;
                    s.mu2 = static_cast<double>(0.1f);
                    s.slip1 = 1.0;
                    s.slip2 = static_cast<double>(0.01f);
                    s.soft_erp = t.soft_erp;
                    s.soft_cfm = t.soft_cfm;
                }
            }
        } else if (pairKind == kWheelPair) {
            s.mode = dContactMu2 | dContactFDir1 | dContactBounce | dContactSoftERP | dContactSoftCFM |
                     dContactSlip1 | dContactSlip2 | dContactApprox1;
            s.mu = t.mu;
            s.mu2 = t.mu2;
            s.slip1 = static_cast<double>(0.01f);
            double dRate = 0.0;
            const CPhysicUnitJoint* pJoint = pUnitPart->ChildJoint;
            if (pJoint != nullptr && pJoint->Joint != nullptr &&
                dJointGetType(pJoint->Joint) == dJointTypeHinge2)
                dRate = dJointGetHinge2Angle2Rate(pJoint->Joint);
            // Sideways slip grows with the wheel's spin: at 20 radians per second and a unit slip
            // of 0.002 it is 0.04 + 0.01 = 0.05. A wheel without a wheel joint keeps 0.01.
            s.slip2 = std::fabs(dRate) * t.slip2 + static_cast<double>(0.01f);
            s.soft_erp = t.soft_erp;
            s.soft_cfm = t.soft_cfm;
            s.bounce = t.bounce;
            s.bounce_vel = t.bounce_vel;
            if (g_bTerrainContactPass != 0) {
                if (pWorld->m_pTerrain != nullptr) {
                    // The terrain is asked in game units, so the simulation scale is taken out of
                    // the contact position first.
                    const CVector3 p(static_cast<float>(contacts[i].geom.pos[0] / fScale),
                                     static_cast<float>(contacts[i].geom.pos[1] / fScale),
                                     static_cast<float>(contacts[i].geom.pos[2] / fScale));
                    if ((pWorld->m_pTerrain->GetPropertyAt(&p) & 0x10) != 0) SetSlippery(s);
                }
            } else {
                const double ny = bUnitIsSecond ? -normal[1] : normal[1];
                // Off the terrain, steepness decides: with a limit of 40 degrees, a normal with y
                // of 0.7, about 45.6 degrees, loses its grip.
                if (AngleOfVertical(ny) > pUnit->SlopeLimit) SetSlippery(s);
            }
            // Runs after the slippery cases so that it copies the final value: a tank's forward
            // slip grows with spin like its sideways slip, but is 0.01 on slippery ground.
            if (pUnit->Kind == kUnitTank) s.slip1 = s.slip2;
            WheelRollDirection(pUnitPart->Body, pJoint != nullptr ? pJoint->Joint : nullptr, normal,
                               contacts[i].fdir1);
        } else {
            s.mode = dContactBounce | dContactSoftERP | dContactSoftCFM;
            // Low friction between units lets them slide off each other instead of locking
            // together.
            s.mu = static_cast<double>(0.1f);
            s.bounce = t.bounce;
            s.bounce_vel = t.bounce_vel;
            s.soft_erp = t.soft_erp;
            s.soft_cfm = t.soft_cfm;
        }
        if (g_bMakeContactJoints != 0) {
            if (pWorld->m_pfnMakeContactJoint != nullptr) {
                pWorld->m_pfnMakeContactJoint(pWorld->m_pContactJointContext, contacts[i], b1, b2);
            } else {
                dJointID joint = dJointCreateContact(g_odeWorld, g_odeContactGroup, &contacts[i]);
                // A null body stands for the fixed world in ODE, so level contacts attach the unit
                // to the static side.
                dJointAttach(joint, b1, b2);
            }
        }
    }
}

namespace {

// The parts a soldier cannot walk through: the body, and the wheels, which stand out of a car's
// hull at its sides (the demo car's tyres reach 10.5 beyond it). Held off the body alone, a soldier
// walking along a car's side walks through its tyres, his eye passing over and into them.
bool HoldsTheSoldierOff(const CPhysicUnitPart* pPart) {
    // The probe's own geom has no part, so null must pass or no contact would get through.
    return pPart == nullptr || pPart->Role == kRoleBody || pPart->IsWheel();
}

}  // namespace

// Adds to the probe list without clearing it, so callers empty it first. The swap puts the unit's
// geom first in each record, and the normal then points from the soldier into the unit.
void CPhysicWorld::CharacterNearCallback(void* pData, dGeomID o1, dGeomID o2) {
    auto* pWorld = static_cast<CPhysicWorld*>(pData);
    const CPhysicUnitPart* d1 = PartOfGeom(o1);
    const CPhysicUnitPart* d2 = PartOfGeom(o2);
    if (!HoldsTheSoldierOff(d1) || !HoldsTheSoldierOff(d2)) return;
    dContactGeom contacts[kMaxPairContacts];
    const int nContacts = dCollide(o1, o2, kMaxPairContacts, contacts, sizeof(dContactGeom));
    for (int i = 0; i < nContacts; ++i) {
        Renormalise(contacts[i].normal);
        pWorld->m_probeContacts.push_back(MakeRecord(contacts[i], d1 == nullptr, pWorld->m_fScale));
    }
}

// The probe's centre sits 20 above the feet. One contact is enough to answer false; without a
// probe the answer is true.
bool CPhysicWorld::IsCharacterClearOfUnits(const CVector3& vFeet) {
    if (m_probeGeom == nullptr) return true;
    const double s = m_fScale;
    dGeomSetPosition(m_probeGeom, vFeet.x * s, (vFeet.y + 20.0f) * s, vFeet.z * s);
    m_probeContacts.clear();
    for (CPhysicUnit* pUnit : m_units) {
        if (pUnit->Kind == kUnitRagdoll || pUnit->Space == nullptr || pUnit->Destroyed) continue;
        dSpaceCollide2(reinterpret_cast<dGeomID>(m_probeSpace), reinterpret_cast<dGeomID>(pUnit->Space), this,
                       &CharacterNearCallback);
        if (!m_probeContacts.empty()) return false;
    }
    return true;
}

// Walks the move in short steps and pushes the probe out of the units after each. A zero move
// returns at once without testing. The flag behind pbOnUnit is only ever set to true, so the
// caller must clear it beforehand.
CVector3 CPhysicWorld::CollideCharacter(const CVector3& vPosition, const CVector3& vMove, bool* pbOnUnit) {
    if (vMove.x == 0.0f && vMove.y == 0.0f && vMove.z == 0.0f) return vPosition;
    const float s = m_fScale;
    const float m[3] = {vMove.x * s, vMove.y * s, vMove.z * s};
    const float L = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
    float d[3] = {0.0f, 0.0f, 0.0f};
    if (L >= 1e-6f)
        for (int i = 0; i < 3; ++i) d[i] = m[i] / L;
    double c[3] = {vPosition.x * s, (vPosition.y + 20.0f) * s, vPosition.z * s};
    // Steps are at most 2 game units, so a fast move cannot jump over a thin part: a move of 5 is
    // made as 2, 2 and 1.
    const float fIncrement = 2.0f * s;
    float fTravelled = 0.0f;
    bool bLast = false;
    while (!bLast) {
        float fStep = fIncrement;
        if (fTravelled + fStep >= L) {
            fStep = L - fTravelled;
            bLast = true;
        }
        fTravelled += fStep;
        for (int i = 0; i < 3; ++i) c[i] += d[i] * fStep;
        if (m_probeGeom == nullptr) continue;
        dGeomSetPosition(m_probeGeom, c[0], c[1], c[2]);
        m_probeContacts.clear();
        for (CPhysicUnit* pUnit : m_units) {
            if (pUnit->Kind == kUnitRagdoll || pUnit->Space == nullptr) continue;
            dSpaceCollide2(reinterpret_cast<dGeomID>(m_probeSpace), reinterpret_cast<dGeomID>(pUnit->Space),
                           this, &CharacterNearCallback);
        }
        for (const CPhysicContact& contact : m_probeContacts) {
            // A contact more than 16 below the centre is less than 4 above the feet and counts as
            // standing on a unit. With the centre at 120, a contact at 102 counts and one at 110
            // does not.
            if (c[1] / s - contact.contact.geom.pos[1] > 16.0 && pbOnUnit != nullptr) *pbOnUnit = true;
            for (int i = 0; i < 3; ++i)
                c[i] += contact.contact.geom.normal[i] * -contact.contact.geom.depth * s;
        }
    }
    // Undoes the scale and the raise of 20, giving the feet position again.
    return CVector3(static_cast<float>(c[0] / s), static_cast<float>(c[1] / s - 20.0),
                    static_cast<float>(c[2] / s));
}
