// Loading a unit from its ".phy" file and building it on the rigid-body library: roles, bodies
// with masses and geoms, joints, models and wheel ratios; the base suspension tuning.
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "models/part/PartMesh.h"
#include "physics/records/BuoyancySet.h"
#include "physics/records/MountLists.h"
#include "physics/records/PhysicMath.h"
#include "physics/unit/PhysicUnit.h"
#include "physics/world/PhysicLog.h"
#include "physics/world/PhysicWorld.h"

// Each shape is a geom transform holding its inner geom, so a geom leads back to its part and
// the inner geom keeps its offset from the body; the library marks transforms as outdated.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace {

// Single-precision constants of the joint tuning, widened as the tuning has always used them.
constexpr double kF02 = static_cast<double>(0.2f);
constexpr double kF1e6 = static_cast<double>(0.000001f);
constexpr double kF0005 = static_cast<double>(0.005f);
constexpr double kF01 = static_cast<double>(0.1f);

// True for n of 0; one NaN or infinity is enough for false.
bool IsFinite(const float* pf, int n) {
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(pf[i])) return false;
    return true;
}

// Sizes, places and masses past these overflow the library's mass and inertia sums.
constexpr float kMaxExtent = 1.0e5f;
constexpr float kMaxMass = 1.0e9f;

// The limit applies to both signs and includes the limit itself. The comparison is negated, so a
// NaN, which compares false with everything, also counts as outside.
bool IsWithin(const float* pf, int n, float fLimit) {
    for (int i = 0; i < n; ++i)
        if (!(std::fabs(pf[i]) <= fLimit)) return false;
    return true;
}

// The 3 x 3 part of a row-major 4 x 4 matrix is a rotation: unit rows at right angles (within a
// hundredth, what an exporter's rounding leaves).
bool IsRotation(const float* m) {
    // With k starting at r, the six distinct row products are tested: a row with itself must give
    // 1 and two different rows 0. The diagonal compares squared lengths, so a row of length 1.004
    // passes (1.008) and one of 1.006 is refused (1.012).
    for (int r = 0; r < 3; ++r)
        for (int k = r; k < 3; ++k) {
            const float fDot =
                m[r * 4] * m[k * 4] + m[r * 4 + 1] * m[k * 4 + 1] + m[r * 4 + 2] * m[k * 4 + 2];
            if (std::fabs(fDot - (r == k ? 1.0f : 0.0f)) > 0.01f) return false;
        }
    return true;
}

// The last column of a row-major 4 x 4 placement is 0 0 0 1 (within what an exporter's rounding
// leaves): otherwise the placement is no rigid one, and the inverse that a jointed part's pose
// relative to its parent takes of it throws the part arbitrarily far.
bool IsRigidColumn(const float* m) {
    // Elements 3, 7, 11 and 15 form the last column. The translation in elements 12 to 14 is not
    // looked at here; CheckSet limits it separately through IsWithin.
    return std::fabs(m[3]) <= 0.01f && std::fabs(m[7]) <= 0.01f && std::fabs(m[11]) <= 0.01f &&
           std::fabs(m[15] - 1.0f) <= 0.01f;
}

float LengthOf(const float* v) {
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

// The length of the cross product is |a| |b| times the sine of the angle, so the test is relative
// to the lengths of both vectors and also holds for opposite directions. The added 1e-12 makes a
// zero vector count as parallel to everything.
bool AreParallel(const float* a, const float* b) {
    const float c[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    return LengthOf(c) < 1e-6f * LengthOf(a) * LengthOf(b) + 1e-12f;
}

// Gives a universal joint its two axes (world frame, not parallel: the loader refuses such a
// record). The library measures each axis it is given against the other one it holds, which at
// first is a default of its own; an axis parallel to that one leaves it without a frame and it
// complains of a zero vector. So when the first axis lies along the held second one, the first
// goes in as a stand-in square to both wanted axes, then the second, then the first.
void SetUniversalAxes(dJointID j, const CVector3& axis1, const CVector3& axis2) {
    dVector3 held2;
    // The held axis is read back from the joint rather than assumed, since it depends on how the
    // attached bodies stand. The joint must therefore be attached before this is called.
    dJointGetUniversalAxis2(j, held2);
    const float a1[3] = {axis1.x, axis1.y, axis1.z};
    const float h2[3] = {static_cast<float>(held2[0]), static_cast<float>(held2[1]),
                         static_cast<float>(held2[2])};
    if (AreParallel(a1, h2)) {
        // The cross product of the two wanted axes is square to both, and not zero because they
        // are not parallel. With a held second axis of (0, 1, 0), a wanted first of (0, 1, 0) and
        // a wanted second of (1, 0, 0), it is (0, 0, -1): the first axis moves out of the way, the
        // second takes its place, and the real first then meets no parallel partner.
        const CVector3 across(axis1.y * axis2.z - axis1.z * axis2.y, axis1.z * axis2.x - axis1.x * axis2.z,
                              axis1.x * axis2.y - axis1.y * axis2.x);
        dJointSetUniversalAxis1(j, across.x, across.y, across.z);
        dJointSetUniversalAxis2(j, axis2.x, axis2.y, axis2.z);
        dJointSetUniversalAxis1(j, axis1.x, axis1.y, axis1.z);
        return;
    }
    dJointSetUniversalAxis1(j, axis1.x, axis1.y, axis1.z);
    dJointSetUniversalAxis2(j, axis2.x, axis2.y, axis2.z);
}

// Joint words are stored as integers, and some of them carry the bits of a float. Copying the
// bytes reads those bits unchanged; a cast of the integer would convert its value instead.
float JointFloat(const CPhysicJointInfo& joint, int nWord) {
    float f = 0.0f;
    std::memcpy(&f, &joint.m_nWord[nWord], sizeof f);
    return f;
}

// Attaches with both bodies briefly unturned: attaching measures the joint's default axes
// relative to the bodies, and turned bodies can make those defaults parallel, which the library
// refuses. The real axes and anchor are set afterwards, on the restored poses.
void AttachUnturned(dJointID joint, dBodyID b1, dBodyID b2) {
    // A null body stands for the static world and is passed over in both loops. Only rotations are
    // changed and put back; positions stay as they are.
    dMatrix3 saved[2];
    dBodyID bodies[2] = {b1, b2};
    dMatrix3 identity;
    dRSetIdentity(identity);
    for (int i = 0; i < 2; ++i)
        if (bodies[i] != nullptr) {
            // dBodyGetRotation returns a pointer to the body's own rotation, which the next call
            // overwrites, so the values have to be copied out first.
            std::memcpy(saved[i], dBodyGetRotation(bodies[i]), sizeof(dMatrix3));
            dBodySetRotation(bodies[i], identity);
        }
    dJointAttach(joint, b1, b2);
    for (int i = 0; i < 2; ++i)
        if (bodies[i] != nullptr) dBodySetRotation(bodies[i], saved[i]);
}

// Reads as many floats as a CMatrix4 holds, so pf must point at a full 4 x 4 matrix in the same
// row-major layout; StoreMatrix is its counterpart and needs as much room.
CMatrix4 ToMatrix(const float* pf) {
    CMatrix4 m;
    std::memcpy(m.m, pf, sizeof m.m);
    return m;
}

void StoreMatrix(float* pf, const CMatrix4& m) {
    std::memcpy(pf, m.m, sizeof m.m);
}

void SetBodyFromMatrix(dBodyID body, const CMatrix4& m) {
    MatrixToBody(body, m);
}

// The refusal text of a value the rigid-body library cannot take, or null when the sets are fit.
bool CheckSet(const CPhysicPartSet& set, std::string& strReason) {
    // The result is true for a set that can be built. The first record that fails puts its index
    // and the reason into strReason and ends the check with false. Shapes come first, then parts,
    // joints and the parent links.
    char szText[200];
    for (std::size_t m = 0; m < set.m_meshes.size(); ++m) {
        for (std::size_t g = 0; g < set.m_meshes[m].m_geoms.size(); ++g) {
            const CPhysicGeomInfo& geom = set.m_meshes[m].m_geoms[g];
            const char* szWhat = nullptr;
            if (geom.m_nKind < 1 || geom.m_nKind > 4) continue;  // skipped when building
            // Every size is tested whether or not the kind uses it, so a sphere with a NaN length
            // is refused. The later tests follow what CreateBodies reads: kinds 1 to 3 need a
            // radius, kind 4 three sides. A capsule (2) may have length 0, which leaves a sphere,
            // but a cylinder (3) may not, because its volume and so its mass would be 0.
            if (!IsFinite(&geom.m_fRadius, 1) || !IsFinite(&geom.m_fLength, 1) || !IsFinite(geom.m_fSize, 3))
                szWhat = "a size that is not finite";
            else if (!IsFinite(geom.m_fMatrix, 16))
                szWhat = "a matrix that is not finite";
            else if (!IsWithin(&geom.m_fRadius, 1, kMaxExtent) || !IsWithin(&geom.m_fLength, 1, kMaxExtent) ||
                     !IsWithin(geom.m_fSize, 3, kMaxExtent) || !IsWithin(geom.m_fMatrix + 12, 3, kMaxExtent))
                szWhat = "a size or place too large";
            else if (!IsRotation(geom.m_fMatrix))
                szWhat = "a matrix whose rotation is not a rotation";
            else if (geom.m_nKind != 4 && !(geom.m_fRadius > 0.0f))
                szWhat = "a radius not above 0";
            else if ((geom.m_nKind == 2 || geom.m_nKind == 3) && geom.m_fLength < 0.0f)
                szWhat = "a length below 0";
            else if (geom.m_nKind == 3 && !(geom.m_fLength > 0.0f))
                szWhat = "a cylinder of no length (no mass)";
            else if (geom.m_nKind == 4 &&
                     !(geom.m_fSize[0] > 0.0f && geom.m_fSize[1] > 0.0f && geom.m_fSize[2] > 0.0f))
                szWhat = "a box side not above 0";
            if (szWhat != nullptr) {
                std::snprintf(szText, sizeof szText, "mesh %zu shape %zu: %s", m, g, szWhat);
                strReason = szText;
                return false;
            }
        }
    }
    for (std::size_t p = 0; p < set.m_parts.size(); ++p) {
        const CPhysicPartInfo& part = set.m_parts[p];
        float fMass = 0.0f;
        // The part's mass is kept as float bits in an integer field, and CreateBodies reads it in
        // the same way. A small or negative mass is accepted here because CreateBodies raises it
        // to 0.001.
        std::memcpy(&fMass, &part.m_nValue, sizeof fMass);
        const char* szWhat = nullptr;
        // The order gives the most specific reason: values that are not finite are reported as
        // such before the extent and rotation tests, which they would fail too.
        if (!IsFinite(part.m_fMatrix, 16) || !std::isfinite(fMass))
            szWhat = "a rest matrix or mass that is not finite";
        else if (!IsWithin(part.m_fMatrix + 12, 3, kMaxExtent) || !IsWithin(&fMass, 1, kMaxMass))
            szWhat = "a rest place or mass too large";
        else if (!IsRotation(part.m_fMatrix))
            szWhat = "a rest matrix whose rotation is not a rotation";
        else if (!IsRigidColumn(part.m_fMatrix))
            szWhat = "a rest matrix whose last column is not 0 0 0 1";
        if (szWhat != nullptr) {
            std::snprintf(szText, sizeof szText, "part %zu: %s", p, szWhat);
            strReason = szText;
            return false;
        }
    }
    for (std::size_t j = 0; j < set.m_joints.size(); ++j) {
        const CPhysicJointInfo& joint = set.m_joints[j];
        // Kind 3 is a hinge, 4 a hinge-2 and 5 a universal joint or a ball with an angular motor,
        // as CreateJoints builds them.
        const std::uint32_t nKind = joint.m_nWord[0];
        if (nKind < 3 || nKind > 5) continue;  // makes no joint
        const char* szWhat = nullptr;
        float fLimits[5];
        // Words 3 to 7 are the five limits that CreateJoints reads as fLow, fHigh, l, h and m.
        // They must be finite for each of the three kinds, including those a kind leaves unused.
        for (int i = 0; i < 5; ++i) fLimits[i] = JointFloat(joint, 3 + i);
        const float* a0 = joint.m_fAxis[0];
        const float* a1 = joint.m_fAxis[1];
        const float* a2 = joint.m_fAxis[2];
        // All three axes must be finite, but only the ones CreateJoints hands to the library need
        // a length and an angle between them: axis 0 for a hinge, 0 and 2 for a hinge-2, 1 and 2
        // for kind 5 with word 2 equal to 2, and 0 and 1 for the rest of kind 5. A change to the
        // axes used there has to be made here as well.
        if (!IsFinite(joint.m_fPoint1, 3) || !IsFinite(a0, 3) || !IsFinite(a1, 3) || !IsFinite(a2, 3))
            szWhat = "an anchor or axis that is not finite";
        else if (!IsFinite(fLimits, 5))
            szWhat = "a limit that is not finite";
        else if (!IsWithin(joint.m_fPoint1, 3, kMaxExtent))
            szWhat = "an anchor too far out";
        else if (nKind == 3 && LengthOf(a0) < 1e-6f)
            szWhat = "a zero axis";
        else if (nKind == 4 && (LengthOf(a0) < 1e-6f || LengthOf(a2) < 1e-6f || AreParallel(a0, a2)))
            szWhat = "zero or parallel axes";
        else if (nKind == 5 && joint.m_nWord[2] == 2 &&
                 (LengthOf(a1) < 1e-6f || LengthOf(a2) < 1e-6f || AreParallel(a1, a2)))
            szWhat = "zero or parallel axes";
        else if (nKind == 5 && joint.m_nWord[2] != 2 &&
                 (LengthOf(a0) < 1e-6f || LengthOf(a1) < 1e-6f || AreParallel(a0, a1)))
            szWhat = "zero or parallel axes";
        if (szWhat != nullptr) {
            std::snprintf(szText, sizeof szText, "joint %zu: %s", j, szWhat);
            strReason = szText;
            return false;
        }
    }
    // The parent links as CreateParts makes them (a later joint of the same first part wins);
    // a walk upwards longer than the part count is a cycle.
    const std::size_t nParts = set.m_parts.size();
    // Holds the parent's index for each part, -1 for a part that hangs from nothing or from the
    // world.
    std::vector<int> parent(nParts, -1);
    for (const CPhysicJointInfo& joint : set.m_joints) {
        if (joint.m_pPart1 == nullptr) continue;
        const int nChild = set.IndexOfPart(joint.m_pPart1);
        parent[static_cast<std::size_t>(nChild)] = joint.m_pPart2 ? set.IndexOfPart(joint.m_pPart2) : -1;
    }
    // CreateParts counts depth by following the same links until there is no parent, which would
    // not end on a cycle, so cycles are refused here. With 3 parts in a chain the longest walk
    // reaches -1 after 3 steps; a walk still on a part after 4 steps must have visited one twice.
    for (std::size_t p = 0; p < nParts; ++p) {
        int n = static_cast<int>(p);
        std::size_t nSteps = 0;
        while (n >= 0 && nSteps <= nParts) {
            n = parent[static_cast<std::size_t>(n)];
            ++nSteps;
        }
        if (n >= 0) {
            // The part named is the first whose walk does not end. It may only hang from the cycle
            // rather than belong to it.
            std::snprintf(szText, sizeof szText, "part %zu: its joint links form a cycle", p);
            strReason = szText;
            return false;
        }
    }
    return true;
}

// The info block's values that reach the library: finite, the centre-of-mass offset within the
// extent, and each spring with its damper giving a softness (h k + d above 0).
bool CheckInfo(const CPhysicInfo& info, float fStep, std::string& strReason) {
    // Values gathered in one array so that a single call tests them. A new tuning value that is
    // passed on to the library belongs in this list.
    const float values[] = {info.m_fSuspensionSpring,
                            info.m_fSuspensionDamping,
                            info.m_fContactMu,
                            info.m_fContactMu2,
                            info.m_fContactSlip1,
                            info.m_fContactSlip2,
                            info.m_fContactSpring,
                            info.m_fContactDamping,
                            info.m_fContactBounce,
                            info.m_fContactBounceVelocity,
                            info.m_fMassScale,
                            info.m_vCenterOfMassOffset[0],
                            info.m_vCenterOfMassOffset[1],
                            info.m_vCenterOfMassOffset[2],
                            info.m_fAirDrag,
                            info.m_fWaterDrag};
    if (!IsFinite(values, static_cast<int>(std::size(values)))) {
        strReason = "info block: a tuning value that is not finite";
        return false;
    }
    if (!IsWithin(info.m_vCenterOfMassOffset, 3, kMaxExtent)) {
        strReason = "info block: a centre-of-mass offset too far out";
        return false;
    }
    // The sum h k + d is the divisor when a spring and damper are turned into the library's
    // softness and error reduction, so it must not be 0. With a step of 0.01, a spring of 1000 and
    // a damping of 50 it is 60; a spring and damping both 0 are refused, while a damper alone is
    // enough.
    if (!(fStep * info.m_fSuspensionSpring + info.m_fSuspensionDamping > 0.0f) ||
        !(fStep * info.m_fContactSpring + info.m_fContactDamping > 0.0f)) {
        strReason = "info block: a spring and damper that give no softness";
        return false;
    }
    return true;
}

// Derives the role from the name's first underscore onward, case sensitively, so text before that
// underscore has no say and a name without one has no role. The order of the tests decides:
// "X_R_Wheel" also contains "_Wheel", so the right-hand test must come before the general one. A
// name with both "_Turret" and "_Body" becomes a turret.
int RoleOf(const char* szName, int nKind) {
    const char* szRest = std::strchr(szName, '_');
    if (szRest == nullptr) return kRoleNone;
    if (std::strstr(szRest, "_L_Wheel") != nullptr) return kRoleWheel;
    if (std::strstr(szRest, "_R_Wheel") != nullptr) return kRoleRightWheel;
    if (std::strstr(szRest, "_Wheel") != nullptr) return kRoleWheel;
    if (std::strstr(szRest, "_Turret") != nullptr) return kRoleTurret;
    if (std::strstr(szRest, "_Cannon") != nullptr) return kRoleCannon;
    if (std::strstr(szRest, "_Body") != nullptr) return kRoleBody;
    if (nKind == kUnitRagdoll && std::strstr(szRest, "pelvis") != nullptr) return kRoleBody;
    return kRoleNone;
}

}  // namespace

bool CPhysicUnit::Load(FILE* pFile, std::string& strReason) {
    if (pFile == nullptr) {
        strReason = "no stream";
        return false;
    }
    // Both blocks are read into locals and moved into the unit only after each check has passed,
    // so a refused file leaves an earlier PartSet and Info in place. The stream has advanced by
    // then either way. The part set precedes the info block in the stream.
    auto pSet = std::make_unique<CPhysicPartSet>();
    if (!pSet->Read(pFile, strReason)) return false;
    auto pInfo = std::make_unique<CPhysicInfo>();
    if (!pInfo->Read(pFile, strReason)) return false;
    if (!CheckSet(*pSet, strReason)) return false;
    // Whether a spring and damper are usable depends on the step length, so the world's own step
    // is used; 0.01 stands in for a unit without a world.
    if (!CheckInfo(*pInfo, World != nullptr ? World->m_fStepSize : 0.01f, strReason)) return false;
    if (pInfo->m_seats.size() > static_cast<std::size_t>(kMaxSeats) && World != nullptr)
        PhysicLog(World->m_hWnd, "%zu seat records, the seats past %d are never used", pInfo->m_seats.size(),
                  kMaxSeats);
    // Replacing the set frees the old one, while built parts and joints hold pointers to its
    // records. CreateParts has to run again after a reload before those parts are used.
    PartSet = std::move(pSet);
    Info = std::move(pInfo);
    return true;
}

// For callers that do not need the reason; the outcome is the same.
bool CPhysicUnit::Load(FILE* pFile) {
    std::string strReason;
    return Load(pFile, strReason);
}

bool CPhysicUnit::CreateParts() {
    // Nothing has been touched yet when this returns false, so an earlier build remains.
    if (!PartSet || !Info || World == nullptr || g_odeWorld == nullptr) return false;
    // The library handles are reached through Parts and Joints, so the objects behind them are
    // destroyed before the lists are emptied.
    DestroyBodies();
    Parts.clear();
    Joints.clear();
    // One part per record in the same order, so an index in the set is also the index in Parts;
    // partOf relies on this. PartInfo points into the set's own list, which must not grow or
    // shrink while the unit uses it.
    for (CPhysicPartInfo& info : PartSet->m_parts) {
        auto pPart = std::make_unique<CPhysicUnitPart>();
        pPart->PartInfo = &info;
        Parts.push_back(std::move(pPart));
    }
    for (CPhysicJointInfo& info : PartSet->m_joints) {
        auto pJoint = std::make_unique<CPhysicUnitJoint>();
        pJoint->JointInfo = &info;
        Joints.push_back(std::move(pJoint));
    }
    auto partOf = [this](const CPhysicPartInfo* pInfo) -> CPhysicUnitPart* {
        const int n = PartSet->IndexOfPart(pInfo);
        return n < 0 ? nullptr : Parts[static_cast<std::size_t>(n)].get();
    };
    // Links each joint with its two parts. A record without a first part keeps a null Child, and
    // CreateJoints then builds nothing for it. A record without a second part leaves the child as
    // a root, jointed to the world. When two records share a first part, the later one sets its
    // Parent and ChildJoint.
    for (auto& pJoint : Joints) {
        CPhysicUnitPart* pChild = partOf(pJoint->JointInfo->m_pPart1);
        if (pChild == nullptr) continue;
        CPhysicUnitPart* pParent = partOf(pJoint->JointInfo->m_pPart2);
        pChild->ChildJoint = pJoint.get();
        pJoint->Child = pChild;
        pJoint->Parent = pParent;
        pChild->Parent = pParent;
    }
    // Depth is the number of parents above a part: body 0, turret on it 1, cannon on the turret 2.
    // It needs every parent link in place, hence a loop of its own after the joints.
    for (std::size_t i = 0; i < Parts.size(); ++i) {
        int nDepth = 0;
        for (const CPhysicUnitPart* p = Parts[i]->Parent; p != nullptr; p = p->Parent) ++nDepth;
        Parts[i]->Depth = nDepth;
        Parts[i]->Index = static_cast<int>(i);
        Parts[i]->Role = RoleOf(Parts[i]->PartInfo->m_szName, Kind);
    }
    // CreateBodies uses the parent links made above for the relative poses, and CreateJoints
    // attaches the bodies it leaves behind, so this order is fixed.
    CreateBodies();
    CreateJoints();
    // The models come without a device too: the gear and rotor laws pose their bones and the
    // wings, floaters and thrusters bind to the info model's frames; only textures need one.
    CreateModels();
    // Disabled geoms take no part in collision, but their shapes have already counted towards mass
    // and inertia. The parts of an explosion keep theirs enabled.
    if (Kind != kUnitExplosion)
        for (auto& pPart : Parts)
            if (pPart->Role == kRoleCannon || pPart->Role == kRoleTurret)
                for (dGeomID geom : pPart->Transforms) dGeomDisable(geom);
    // Wheel ratios: the smallest first-shape radius over this wheel's own.
    float fSmallest = FLT_MAX;
    // Gives 0 for a part without a mesh or shapes; the loops below pass over such wheels, which
    // leaves their WheelRatio as it was.
    auto firstRadius = [](const CPhysicUnitPart& part) -> float {
        const CPhysicMeshInfo* pMesh = part.PartInfo->m_pMesh;
        return pMesh != nullptr && !pMesh->m_geoms.empty() ? pMesh->m_geoms[0].m_fRadius : 0.0f;
    };
    for (auto& pPart : Parts)
        if (pPart->IsWheel() && firstRadius(*pPart) > 0.0f && firstRadius(*pPart) < fSmallest)
            fSmallest = firstRadius(*pPart);
    // A second pass, because the smallest radius is known only after all wheels have been seen.
    // Radii of 0.3 and 0.6 give ratios of 1 and 0.5: the wheel twice as large turns half as fast
    // for the same ground speed.
    for (auto& pPart : Parts)
        if (pPart->IsWheel() && firstRadius(*pPart) > 0.0f)
            pPart->WheelRatio = fSmallest / firstRadius(*pPart);
    return true;
}

// Builds a body per part whose origin is the centre of mass, as the library requires, while the
// shapes stay where the file puts them. Three matrices go back into each part record: 0 the offset
// from the part's origin to that centre, 1 the body's starting pose in the world, 2 that pose
// relative to the parent's body.
void CPhysicUnit::CreateBodies() {
    const int nBodyPart = GetBodyPartIndex();
    for (std::size_t i = 0; i < Parts.size(); ++i) {
        CPhysicUnitPart& part = *Parts[i];
        CPhysicPartInfo& info = *part.PartInfo;
        part.Body = dBodyCreate(g_odeWorld);
        // A body leads back to the unit, whereas a geom leads back to its part.
        dBodySetData(part.Body, this);
        float fPartMass = 0.0f;
        std::memcpy(&fPartMass, &info.m_nValue, sizeof fPartMass);
        const CMatrix4 rest = ToMatrix(info.m_fMatrix);
        const int nShapes = info.m_pMesh != nullptr ? static_cast<int>(info.m_pMesh->m_geoms.size()) : 0;
        dMass total;
        dMassSetZero(&total);
        if (nShapes > 0) {
            // Transforms and NearItems have one entry per shape and share the shape's index.
            part.Transforms.resize(static_cast<std::size_t>(nShapes), nullptr);
            part.NearItems.assign(static_cast<std::size_t>(nShapes), {});
            // Keeps the inner geoms at hand, since their final offsets can be set only when the
            // centre of mass of all shapes together is known.
            std::vector<dGeomID> inner(static_cast<std::size_t>(nShapes), nullptr);
            for (int s = 0; s < nShapes; ++s) {
                const CPhysicGeomInfo& shape = info.m_pMesh->m_geoms[static_cast<std::size_t>(s)];
                dGeomID transform = dCreateGeomTransform(Space);
                // With cleanup on, destroying the transform destroys its inner geom too, which
                // DestroyBodies counts on.
                dGeomTransformSetCleanup(transform, 1);
                dGeomSetData(transform, &part);
                // The number itself is the mask, taken from UnitNumber as it stands now, so the
                // unit must have its number before CreateParts: unit 5 gets 1005.
                dGeomSetCategoryBits(transform, static_cast<unsigned long>(UnitNumber + 1000));
                part.Transforms[static_cast<std::size_t>(s)] = transform;
                dMass mass;
                dMassSetZero(&mass);
                dGeomID geom = nullptr;
                // The density of 10 only weighs the shapes against each other, because dMassAdjust
                // later scales the sum to the part's mass: boxes of volume 1 and 3 weigh 10 and
                // 30, which puts the centre three quarters of the way to the larger. Direction 3
                // is the shape's z axis. The geoms are created outside a space, as a geom
                // transform demands of its inner geom.
                switch (shape.m_nKind) {
                    case 1:
                        dMassSetSphere(&mass, 10.0, shape.m_fRadius);
                        geom = dCreateSphere(nullptr, shape.m_fRadius);
                        break;
                    case 2:
                        dMassSetCapsule(&mass, 10.0, 3, shape.m_fRadius, shape.m_fLength);
                        geom = dCreateCapsule(nullptr, shape.m_fRadius, shape.m_fLength);
                        break;
                    case 3:  // a cylinder's mass with a sphere to collide
                        dMassSetCylinder(&mass, 10.0, 3, shape.m_fRadius, shape.m_fLength);
                        geom = dCreateSphere(nullptr, shape.m_fRadius);
                        break;
                    case 4:
                        dMassSetBox(&mass, 10.0, shape.m_fSize[0], shape.m_fSize[1], shape.m_fSize[2]);
                        geom = dCreateBox(nullptr, shape.m_fSize[0], shape.m_fSize[1], shape.m_fSize[2]);
                        break;
                    default:
                        break;
                }
                // A shape of another kind adds no mass and leaves its transform empty.
                if (geom == nullptr) continue;
                // Contacts name the inner geom, so it leads back to the part as well.
                dGeomSetData(geom, &part);
                dGeomTransformSetGeom(transform, geom);
                inner[static_cast<std::size_t>(s)] = geom;
                // The file's matrices multiply row vectors and the library's multiply column
                // vectors, so the rotation is transposed: element 1 of the shape (row 0, column 1)
                // goes to R[4] (row 1, column 0). The library's rows are four wide, the fourth
                // being padding.
                dMatrix3 R;
                for (int r = 0; r < 3; ++r) {
                    for (int c = 0; c < 3; ++c) R[r * 4 + c] = shape.m_fMatrix[c * 4 + r];
                    R[r * 4 + 3] = 0.0;
                }
                dGeomSetRotation(geom, R);
                // The mass is turned while its centre is still at the origin and moved afterwards.
                // The other way round, the rotation would swing the shape's centre about the
                // part's origin.
                dMassRotate(&mass, R);
                dGeomSetPosition(geom, shape.m_fMatrix[12], shape.m_fMatrix[13], shape.m_fMatrix[14]);
                dMassTranslate(&mass, shape.m_fMatrix[12], shape.m_fMatrix[13], shape.m_fMatrix[14]);
                dMassAdd(&total, &mass);
            }
            // Only the body part gets the tuning offset. It moves the centre of mass without
            // moving a shape, which changes how the unit leans and tips but not what it collides
            // with.
            if (static_cast<int>(i) == nBodyPart && total.mass > 0.0) {
                const float* off = Info->m_vCenterOfMassOffset;
                dMassTranslate(&total, off[0], off[1], off[2]);
            }
            const double c[3] = {total.mass > 0.0 ? total.c[0] : 0.0, total.mass > 0.0 ? total.c[1] : 0.0,
                                 total.mass > 0.0 ? total.c[2] : 0.0};
            // The shapes are shifted back by the centre of mass so that they keep their place in
            // the world once the body stands at that centre. With the centre at (0, 0.5, 0), a
            // shape at (0, 1, 0) goes to (0, 0.5, 0) relative to the body.
            for (int s = 0; s < nShapes; ++s) {
                dGeomID geom = inner[static_cast<std::size_t>(s)];
                const CPhysicGeomInfo& shape = info.m_pMesh->m_geoms[static_cast<std::size_t>(s)];
                if (geom != nullptr)
                    dGeomSetPosition(geom, shape.m_fMatrix[12] - c[0], shape.m_fMatrix[13] - c[1],
                                     shape.m_fMatrix[14] - c[2]);
            }
            CMatrix4 com = CMatrix4::Identity();
            com.m[3][0] = static_cast<float>(c[0]);
            com.m[3][1] = static_cast<float>(c[1]);
            com.m[3][2] = static_cast<float>(c[2]);
            StoreMatrix(info.m_fUnitMatrix[0], com);
            if (total.mass > 0.0) {
                // Moving the mass back by its own centre also recomputes the inertia about that
                // centre instead of the part's origin.
                dMassTranslate(&total, -c[0], -c[1], -c[2]);
                // The library takes a body mass only with its centre exactly at the origin.
                total.c[0] = total.c[1] = total.c[2] = 0.0;
            }
            // The transform is what follows the body; the inner geom has no body of its own and
            // keeps its offset inside the transform.
            for (dGeomID transform : part.Transforms) dGeomSetBody(transform, part.Body);
            // Applies the centre offset in the part's frame first and the rest pose second. A
            // centre at (0, 0.5, 0) in an unturned part resting at (2, 0, 0) puts the body at (2,
            // 0.5, 0).
            const CMatrix4 initial = com.Multiply(rest);
            StoreMatrix(info.m_fUnitMatrix[1], initial);
            // Linear in the mass scale: 0 gives a factor of 0.1, 34 about 0.55 and 68 about 1. The
            // part mass is raised to at least 0.001 before it is multiplied.
            const float fFactor = Info->m_fMassScale * 0.014705882f * 0.9f + 0.1f;
            const float fMass = (fPartMass < 0.001f ? 0.001f : fPartMass) * fFactor;
            // dMassAdjust needs a positive mass on both sides. fMass drops to 0 or below when the
            // mass scale is about -7.56 or lower, and the part then gets its own mass without the
            // factor.
            if (total.mass > 0.0 && fMass > 0.0f) {
                dMassAdjust(&total, fMass);
            } else {
                // Shapes that give no mass (unknown kinds only): the mass of a part without shapes.
                dMassSetSphere(&total, 1.0, 0.5);
                dMassAdjust(&total, fPartMass < 0.001f ? 0.001f : fPartMass);
            }
            dBodySetMass(part.Body, &total);
            SetBodyFromMatrix(part.Body, initial);
        } else {
            StoreMatrix(info.m_fUnitMatrix[1], rest);
            // A part without shapes still needs a valid inertia, so it borrows that of a solid
            // sphere of radius 0.5, which is 0.4 m r squared, or 0.1 times the mass, about each
            // axis. The mass factor is not applied, and the body stands at the rest pose itself as
            // there is no centre to shift to.
            dMassSetSphere(&total, 1.0, 0.5);
            dMassAdjust(&total, fPartMass < 0.001f ? 0.001f : fPartMass);
            dBodySetMass(part.Body, &total);
            SetBodyFromMatrix(part.Body, rest);
        }
    }
    // A separate pass, since a parent may come after its child in the set and its starting pose
    // must be stored first. The product undoes the parent's pose: a child at (2, 1, 0) and an
    // unturned parent at (2, 0.5, 0) give (0, 0.5, 0), and multiplying by the parent's pose again
    // restores the child's.
    for (auto& pPart : Parts) {
        const CMatrix4 initial = ToMatrix(pPart->PartInfo->m_fUnitMatrix[1]);
        if (pPart->Parent == nullptr) {
            StoreMatrix(pPart->PartInfo->m_fUnitMatrix[2], initial);
        } else {
            const CMatrix4 parent = ToMatrix(pPart->Parent->PartInfo->m_fUnitMatrix[1]);
            StoreMatrix(pPart->PartInfo->m_fUnitMatrix[2], initial.Multiply(parent.Inverse()));
        }
    }
}

// Anchors and axes are recorded in the first part's frame, so its rest matrix, without the
// centre-of-mass shift, takes them to the world. The library converts them to body coordinates at
// the moment they are set, so the bodies must still stand in the poses CreateBodies gave them.
void CPhysicUnit::CreateJoints() {
    for (auto& pJoint : Joints) {
        const CPhysicJointInfo& info = *pJoint->JointInfo;
        const CMatrix4 rest =
            pJoint->Child != nullptr ? ToMatrix(pJoint->Child->PartInfo->m_fMatrix) : CMatrix4::Identity();
        const CVector4 anchor4 =
            rest.Transform(CVector3(info.m_fPoint1[0], info.m_fPoint1[1], info.m_fPoint1[2]));
        const CVector3 anchor(anchor4.x, anchor4.y, anchor4.z);
        CVector3 axes[3];
        // Axes are directions and are transformed without the translation that the anchor
        // receives.
        for (int i = 0; i < 3; ++i)
            axes[i] =
                rest.TransformNormal(CVector3(info.m_fAxis[i][0], info.m_fAxis[i][1], info.m_fAxis[i][2]));
        dBodyID child = pJoint->Child != nullptr ? pJoint->Child->Body : nullptr;
        dBodyID parent = pJoint->Parent != nullptr ? pJoint->Parent->Body : nullptr;
        // A hinge reads the first two as its low and high stops. For kind 5 the other three are
        // half ranges, used as minus and plus the value around the rest pose.
        const float fLow = JointFloat(info, 3);
        const float fHigh = JointFloat(info, 4);
        const float l = JointFloat(info, 5);
        const float h = JointFloat(info, 6);
        const float m = JointFloat(info, 7);
        // A record without a first part joins nothing; a hinge-2 also needs its second part,
        // which the library takes as its first body.
        if (child == nullptr || (info.m_nWord[0] == 4 && parent == nullptr)) continue;
        switch (info.m_nWord[0]) {
            case 3: {
                dJointID j = dJointCreateHinge(g_odeWorld, nullptr);
                AttachUnturned(j, child, parent);
                dJointSetHingeAnchor(j, anchor.x, anchor.y, anchor.z);
                dJointSetHingeAxis(j, axes[0].x, axes[0].y, axes[0].z);
                // With word 2 at 0 the hinge turns without stops.
                if (info.m_nWord[2] != 0) {
                    dJointSetHingeParam(j, dParamLoStop, fLow);
                    dJointSetHingeParam(j, dParamHiStop, fHigh);
                }
                dJointSetHingeParam(j, dParamStopERP, kF02);
                dJointSetHingeParam(j, dParamStopCFM, kF1e6);
                dJointSetHingeParam(j, dParamFudgeFactor, kF0005);
                // A motor that aims at speed 0 with a force limit of 1 acts as light friction on
                // the hinge, and a stronger torque still turns it.
                dJointSetHingeParam(j, dParamVel, 0.0);
                dJointSetHingeParam(j, dParamFMax, 1.0);
                dJointSetHingeParam(j, dParamCFM, 0.00001);
                pJoint->Joint = j;
                break;
            }
            case 4: {
                dJointID j = dJointCreateHinge2(g_odeWorld, nullptr);
                // The bodies go in the opposite order to the other joints: the first axis, about
                // which the wheel steers and along which it springs, belongs to the parent, and
                // the second, its spin axis, to the child.
                AttachUnturned(j, parent, child);
                const dVector3 axis1 = {axes[2].x, axes[2].y, axes[2].z, 0.0};
                const dVector3 axis2 = {axes[0].x, axes[0].y, axes[0].z, 0.0};
                dJointSetHinge2Axes(j, axis1, axis2);
                dJointSetHinge2Anchor(j, anchor.x, anchor.y, anchor.z);
                // Starting values for the suspension only; SetupJoints replaces both with those of
                // the info block.
                dJointSetHinge2Param(j, dParamSuspensionERP, kF01);
                dJointSetHinge2Param(j, dParamSuspensionCFM, 2.0);
                dJointSetHinge2Param(j, dParamVel, 0.0);
                // Speed 0 with unlimited force holds the first axis still, so contacts cannot
                // steer the wheel by themselves.
                dJointSetHinge2Param(j, dParamFMax, DBL_MAX);
                dJointSetHinge2Param(j, dParamCFM, 0.001);
                dJointSetHinge2Param(j, dParamStopERP, 0.4);
                dJointSetHinge2Param(j, dParamStopCFM, 0.001);
                dJointSetHinge2Param(j, dParamCFM2, 0.001);
                dJointSetHinge2Param(j, dParamStopERP2, 0.4);
                dJointSetHinge2Param(j, dParamStopCFM2, 0.001);
                pJoint->Joint = j;
                break;
            }
            case 5:
                // Word 2 picks the build: 2 makes a universal joint with two limited axes, other
                // values a ball with a motor. The universal's first axis is record axis 2 with
                // stops at h either way, its second is record axis 1 with l. CheckSet tests axes
                // by the same split.
                if (info.m_nWord[2] == 2) {
                    dJointID j = dJointCreateUniversal(g_odeWorld, nullptr);
                    AttachUnturned(j, child, parent);
                    SetUniversalAxes(j, axes[2], axes[1]);
                    dJointSetUniversalAnchor(j, anchor.x, anchor.y, anchor.z);
                    dJointSetUniversalParam(j, dParamLoStop, -h);
                    dJointSetUniversalParam(j, dParamHiStop, h);
                    dJointSetUniversalParam(j, dParamLoStop2, -l);
                    dJointSetUniversalParam(j, dParamHiStop2, l);
                    dJointSetUniversalParam(j, dParamStopERP, kF02);
                    dJointSetUniversalParam(j, dParamStopCFM, kF1e6);
                    dJointSetUniversalParam(j, dParamStopERP2, kF02);
                    dJointSetUniversalParam(j, dParamStopCFM2, kF1e6);
                    dJointSetUniversalParam(j, dParamFudgeFactor, kF0005);
                    dJointSetUniversalParam(j, dParamFudgeFactor2, kF0005);
                    pJoint->Joint = j;
                } else {
                    // The ball keeps the two bodies together at the anchor but leaves all turning
                    // free; the motor joint beside it carries the angle limits.
                    dJointID ball = dJointCreateBall(g_odeWorld, nullptr);
                    AttachUnturned(ball, child, parent);
                    dJointSetBallAnchor(ball, anchor.x, anchor.y, anchor.z);
                    dJointID motor = dJointCreateAMotor(g_odeWorld, nullptr);
                    AttachUnturned(motor, child, parent);
                    // In Euler mode the first axis is fixed to the first body and the third to the
                    // second, and the library works out the middle one itself, so only axes 0 and
                    // 2 are given. Without a parent the third is fixed in the world (0 instead of
                    // 2). The angles count from the pose held now, so the stops lie around the
                    // rest pose.
                    dJointSetAMotorMode(motor, dAMotorEuler);
                    dJointSetAMotorAxis(motor, 0, 1, axes[0].x, axes[0].y, axes[0].z);
                    dJointSetAMotorAxis(motor, 2, parent != nullptr ? 2 : 0, axes[1].x, axes[1].y, axes[1].z);
                    // Only a word 2 of 1 limits the turn about the first axis. The middle and
                    // third axes are limited in both cases, by l and h.
                    if (info.m_nWord[2] == 1) {
                        dJointSetAMotorParam(motor, dParamLoStop, -m);
                        dJointSetAMotorParam(motor, dParamHiStop, m);
                    }
                    // A force limit of 0 on each axis switches the drive off, so the motor acts
                    // only through its stops.
                    dJointSetAMotorParam(motor, dParamFMax, 0.0);
                    dJointSetAMotorParam(motor, dParamBounce, 0.0);
                    dJointSetAMotorParam(motor, dParamVel, 0.0);
                    dJointSetAMotorParam(motor, dParamLoStop2, -l);
                    dJointSetAMotorParam(motor, dParamHiStop2, l);
                    dJointSetAMotorParam(motor, dParamFMax2, 0.0);
                    dJointSetAMotorParam(motor, dParamBounce2, 0.0);
                    dJointSetAMotorParam(motor, dParamVel2, 0.0);
                    dJointSetAMotorParam(motor, dParamLoStop3, -h);
                    dJointSetAMotorParam(motor, dParamHiStop3, h);
                    dJointSetAMotorParam(motor, dParamFMax3, 0.0);
                    dJointSetAMotorParam(motor, dParamBounce3, 0.0);
                    dJointSetAMotorParam(motor, dParamVel3, 0.0);
                    pJoint->Ball = ball;
                    pJoint->Motor = motor;
                }
                break;
            default:
                break;
        }
    }
}

namespace {

// The node a mount record names in the info model: a bone gives its bind pose; a drawn node its
// bone's, or, hanging from none, the model's axes at the centre of its geometry (an export places
// such a node's vertices in the model's frame). False when the model has neither.
bool FindInfoNodeMatrix(const CPartModel& model, const char* szName, CMatrix4& out) {
    const CPartMesh* pMesh = model.m_pMesh;
    if (pMesh == nullptr || szName == nullptr || szName[0] == '\0') return false;
    // Bones are searched before drawn nodes, so when both carry the name the bone's bind pose
    // wins.
    const int nBone = pMesh->FindBone(szName);
    if (nBone >= 0) {
        out = pMesh->m_Bones[static_cast<std::size_t>(nBone)]->m_BindMatrix;
        return true;
    }
    const int nNode = pMesh->FindNode(szName);
    if (nNode < 0) return false;
    const CMeshNode& node = *pMesh->m_Nodes[static_cast<std::size_t>(nNode)];
    if (node.m_nBoneIndex >= 0 && static_cast<std::size_t>(node.m_nBoneIndex) < pMesh->m_Bones.size()) {
        out = pMesh->m_Bones[static_cast<std::size_t>(node.m_nBoneIndex)]->m_BindMatrix;
        return true;
    }
    // A node without vertices still counts as found and sits at the model's origin, unturned.
    out = CMatrix4::Identity();
    if (node.m_nVertexCount <= 0 || node.m_pVertices == nullptr) return true;
    // The centre is that of the bounding box and not the mean of the vertices, so densely modelled
    // areas do not pull it: x values of 0, 0 and 4 give 2, where the mean would be 1.33.
    float low[3], high[3];
    for (int c = 0; c < 3; ++c) low[c] = high[c] = node.m_pVertices[0].position[c];
    for (int v = 1; v < node.m_nVertexCount; ++v)
        for (int c = 0; c < 3; ++c) {
            low[c] = std::fmin(low[c], node.m_pVertices[v].position[c]);
            high[c] = std::fmax(high[c], node.m_pVertices[v].position[c]);
        }
    for (int c = 0; c < 3; ++c) out.m[3][c] = 0.5f * (low[c] + high[c]);
    return true;
}

// Connects the info block's mount records with the built unit: animators to a seat, a part and its
// bones, and wings, floater spheres and thrusters to the body part's body. It needs the parts,
// models and bodies of CreateParts, so SetupJoints has to follow each rebuild.
void BindUnitMounts(CPhysicUnit& unit) {
    const CPhysicInfo& info = *unit.Info;
    // Node animators: seat, part and the named node in the part's two models.
    for (const auto& pAnimator : info.m_pSeatMountList->m_animators) {
        // The part is looked up only when the seat exists. An animator whose seat or part is
        // missing is still bound, with -1 and null for what was not found.
        const int nSeat = unit.FindSeat(pAnimator->m_szSeatName);
        int nPart = -1;
        CPhysicUnitPart* pPart = nullptr;
        if (nSeat >= 0 && unit.PartSet) nPart = unit.PartSet->FindPart(pAnimator->m_szPartName);
        if (nPart >= 0 && static_cast<std::size_t>(nPart) < unit.Parts.size())
            pPart = unit.Parts[static_cast<std::size_t>(nPart)].get();
        else
            nPart = -1;
        CPartModel* pThird = pPart != nullptr ? pPart->ThirdPersonModel.get() : nullptr;
        CPartModel* pFirst = pPart != nullptr ? pPart->FirstPersonModel.get() : nullptr;
        // A node is posed through its bone: the bone of that name, or the bone a drawn node of
        // that name hangs from.
        const auto findNode = [&](const CPartModel* pModel) {
            if (pModel == nullptr || pModel->m_pMesh == nullptr) return -1;
            const CPartMesh& mesh = *pModel->m_pMesh;
            int nBone = mesh.FindBone(pAnimator->m_szNodeName);
            if (nBone < 0) {
                const int nNode = mesh.FindNode(pAnimator->m_szNodeName);
                if (nNode >= 0) nBone = mesh.m_Nodes[static_cast<std::size_t>(nNode)]->m_nBoneIndex;
            }
            // The result is -1 unless the index fits a signed 16-bit number and names an existing
            // bone, which also covers a drawn node that hangs from none.
            return nBone >= 0 && nBone <= INT16_MAX && static_cast<std::size_t>(nBone) < mesh.m_Bones.size()
                       ? nBone
                       : -1;
        };
        pAnimator->Bind(nSeat, nPart, pPart, pThird, findNode(pThird), pFirst, findNode(pFirst));
    }
    // Wings, spheres and thrusters: the body part's body at the info model's node, in rigid-body
    // units.
    const CPhysicUnitPart* pBody = unit.GetBodyPart();
    // The animators are already bound at this point; the remaining mounts need both the info model
    // and a body to push.
    if (!unit.InfoModel || pBody == nullptr || pBody->Body == nullptr) return;
    const float fFactor = unit.World->m_fPartScale;
    const auto frameOf = [&](const char* szNode, float* pOut) {
        CMatrix4 node;
        if (!FindInfoNodeMatrix(*unit.InfoModel, szNode, node)) return false;
        // Only the translation is scaled, from model units to rigid-body units, so the axes keep
        // their length. With a part scale of 0.5, a node at 4 lies at 2.
        for (int c = 0; c < 3; ++c) node.m[3][c] *= fFactor;
        std::memcpy(pOut, &node.m[0][0], 16 * sizeof(float));
        return true;
    };
    // One buffer is refilled for each record in turn. A record whose node is not found is skipped,
    // so it is not bound with the frame of the record before it.
    float frame[16];
    for (const auto& pWing : info.m_pActuatorList->m_wings)
        if (frameOf(pWing->m_szNodeName, frame)) pWing->Bind(pBody->Body, frame);
    for (const auto& pSphere : info.m_pFloaterList->m_spheres)
        if (frameOf(pSphere->m_szNodeName, frame)) pSphere->Bind(pBody->Body, frame);
    for (const auto& pThruster : info.m_pEngineList->m_thrusters)
        if (frameOf(pThruster->m_szNodeName, frame)) pThruster->Bind(pBody->Body, frame);
}

}  // namespace

bool CPhysicUnit::SetupJoints() {
    if (!Info || World == nullptr) return false;
    double dCfm = 0.0;
    double dErp = 0.0;
    // Turns the spring and damper into the pair of numbers the library takes for a suspension.
    // They overwrite the starting values from CreateJoints, so this must run after CreateParts.
    World->SpringToSoftness(Info->m_fSuspensionSpring, Info->m_fSuspensionDamping, dCfm, dErp);
    // The Joint field also holds hinges and universals, and is null for a ball with a motor or a
    // skipped record. The null test comes first because the type can be asked only of an existing
    // joint.
    for (auto& pJoint : Joints)
        if (pJoint->Joint != nullptr && dJointGetType(pJoint->Joint) == dJointTypeHinge2) {
            dJointSetHinge2Param(pJoint->Joint, dParamSuspensionERP, dErp);
            dJointSetHinge2Param(pJoint->Joint, dParamSuspensionCFM, dCfm);
        }
    BindUnitMounts(*this);
    return true;
}

void CPhysicUnit::DestroyBodies() {
    // Joints go first, while the bodies they connect still exist, because the library does not
    // destroy a joint along with its body. A kind 5 record may own two, Motor and Ball. Clearing
    // the handles makes a second call do nothing, which matters as CreateParts calls this before
    // each build.
    for (auto& pJoint : Joints) {
        if (pJoint->Joint != nullptr) dJointDestroy(pJoint->Joint);
        if (pJoint->Motor != nullptr) dJointDestroy(pJoint->Motor);
        if (pJoint->Ball != nullptr) dJointDestroy(pJoint->Ball);
        pJoint->Joint = pJoint->Motor = pJoint->Ball = nullptr;
    }
    for (auto& pPart : Parts) {
        for (dGeomID geom : pPart->Transforms)
            if (geom != nullptr) dGeomDestroy(geom);  // cleanup on: the inner geom goes too
        // Both per-shape lists are emptied together so that their indices go on matching. The part
        // objects themselves stay, without a body, until Parts is cleared.
        pPart->Transforms.clear();
        pPart->NearItems.clear();
        if (pPart->Body != nullptr) dBodyDestroy(pPart->Body);
        pPart->Body = nullptr;
    }
}
