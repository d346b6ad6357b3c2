/*
 * Reads the two consecutive blocks of a physics file and prints every record as text. DumpPhy
 * opens the file and lets CPhysicPartSet and then CPhysicInfo read from the same stream, so the
 * second block starts where the first one stopped. DumpPartSet and DumpInfo only format what those
 * objects hold. Pointers between records are printed as indices into the part set's own lists, so
 * that a listing can be followed by hand. The part set is printed before the info block is read,
 * and so appears even when the latter is refused.
 */
#include <kv/crt/Stdio.h>

#include <string>

#include "physics/records/PhysicInfo.h"
#include "physics/records/PhysicPartSet.h"
#include "tools/kvdump/KvDump.h"

namespace kvdump {

namespace {

// Reads exactly three floats from v. The leading space lets calls be chained on one line with no
// separator between them.
void PrintVec(FILE* pOut, const char* szLabel, const float* v) {
    std::fprintf(pOut, " %s (%g, %g, %g)", szLabel, v[0], v[1], v[2]);
}

void DumpPartSet(const CPhysicPartSet& set, FILE* pOut) {
    // These counts are the fields stored in the set, while the loops below run over the lists
    // themselves.
    std::fprintf(pOut, "part set: %d meshes, %d parts, %d joints\n", set.m_nMeshCount, set.m_nPartCount,
                 set.m_nJointCount);
    for (std::size_t i = 0; i < set.m_meshes.size(); ++i) {
        const CPhysicMeshInfo& mesh = set.m_meshes[i];
        std::fprintf(pOut, "mesh %zu \"%s\": %d geoms\n", i, mesh.m_szName, mesh.m_nGeomCount);
        for (std::size_t g = 0; g < mesh.m_geoms.size(); ++g) {
            const CPhysicGeomInfo& geom = mesh.m_geoms[g];
            std::fprintf(pOut, "  geom %zu \"%s\" kind %d radius %g length %g", g, geom.m_szName,
                         geom.m_nKind, geom.m_fRadius, geom.m_fLength);
            PrintVec(pOut, "size", geom.m_fSize);
            // Elements 12, 13 and 14 of the matrix are its translation, so only the position is
            // printed and the rotation is left out.
            PrintVec(pOut, "offset", &geom.m_fMatrix[12]);
            std::fprintf(pOut, "\n");
        }
    }
    for (std::size_t i = 0; i < set.m_parts.size(); ++i) {
        const CPhysicPartInfo& part = set.m_parts[i];
        // The mesh is held as a pointer into set.m_meshes, and subtracting the start of that list
        // gives its index: a pointer to the third mesh prints as 2. A part without a mesh prints
        // -1. This holds only while the list keeps its storage, so the set must not be copied or
        // its meshes moved without setting these pointers again.
        const int nMesh = part.m_pMesh != nullptr ? static_cast<int>(part.m_pMesh - set.m_meshes.data()) : -1;
        std::fprintf(pOut, "part %zu \"%s\" mesh %d value %d name2 \"%s\" value2 %d", i, part.m_szName, nMesh,
                     part.m_nValue, part.m_szName2, part.m_nValue2);
        PrintVec(pOut, "position", &part.m_fMatrix[12]);
        std::fprintf(pOut, " no-collision [");
        // Each entry refers to another part of the same set, and IndexOfPart turns it into the
        // number used on the "part" lines. The separator is empty before the first entry, so an
        // empty list prints as [].
        for (std::size_t n = 0; n < part.m_noCollision.size(); ++n)
            std::fprintf(pOut, "%s%d", n == 0 ? "" : " ", set.IndexOfPart(part.m_noCollision[n]));
        std::fprintf(pOut, "]\n");
    }
    for (std::size_t i = 0; i < set.m_joints.size(); ++i) {
        const CPhysicJointInfo& joint = set.m_joints[i];
        // Word 0 is the joint's kind and is printed apart from the other seven, so the bracket
        // starts with word 1.
        std::fprintf(pOut, "joint %zu kind %u words [", i, joint.m_nWord[0]);
        for (int w = 1; w < 8; ++w) std::fprintf(pOut, "%s%u", w == 1 ? "" : " ", joint.m_nWord[w]);
        // Both ends are looked up in the set, which gives the same numbering as the "part" lines
        // above.
        std::fprintf(pOut, "] parts %d -> %d", set.IndexOfPart(joint.m_pPart1),
                     set.IndexOfPart(joint.m_pPart2));
        PrintVec(pOut, "point1", joint.m_fPoint1);
        PrintVec(pOut, "point2", joint.m_fPoint2);
        // The labels count from 1 while the array counts from 0, so m_fAxis[0] prints as axis1 and
        // m_fAxis[4] as axis5.
        for (int a = 0; a < 5; ++a) {
            const std::string strLabel = "axis" + std::to_string(a + 1);
            PrintVec(pOut, strLabel.c_str(), joint.m_fAxis[a]);
        }
        std::fprintf(pOut, "\n");
    }
}

// Wings and seat animators both pass through here, so their controller lines look the same. The
// record's own line must already be ended, as this starts with an indent and prints two complete
// lines.
void PrintController(FILE* pOut, const CUnitController& controller) {
    // PrintVec adds a space of its own, so this one makes the indent two characters wide.
    std::fprintf(pOut, " ");
    PrintVec(pOut, "min", controller.m_min);
    PrintVec(pOut, "max", controller.m_max);
    PrintVec(pOut, "rate", controller.m_rate);
    PrintVec(pOut, "rate2", controller.m_rate2);
    PrintVec(pOut, "max velocity", controller.m_maxVelocity);
    std::fprintf(pOut, "\n   kind %d velocity mode %d use rate2 %d free %d fourth %d\n", controller.m_kind,
                 controller.m_bVelocityMode, controller.m_bUseRate2, controller.m_bFree, controller.m_bFlag4);
}

// Prints the block's single values first, then its bodies, seats and links, and last the four
// mount lists. The entries of these lists are dereferenced without a test, as are the four list
// pointers, so the function may be called only after Read has returned true.
void DumpInfo(const CPhysicInfo& info, FILE* pOut) {
    std::fprintf(pOut, "info block: version %d\n", info.m_nVersion);
    std::fprintf(pOut, "  suspension spring %g damping %g\n", info.m_fSuspensionSpring,
                 info.m_fSuspensionDamping);
    std::fprintf(
        pOut, "  contact mu %g mu2 %g slip %g %g spring %g damping %g bounce %g bounce velocity %g\n",
        info.m_fContactMu, info.m_fContactMu2, info.m_fContactSlip1, info.m_fContactSlip2,
        info.m_fContactSpring, info.m_fContactDamping, info.m_fContactBounce, info.m_fContactBounceVelocity);
    std::fprintf(pOut, "  mass scale %g", info.m_fMassScale);
    PrintVec(pOut, "centre of mass offset", info.m_vCenterOfMassOffset);
    std::fprintf(pOut, " air drag %g water drag %g\n", info.m_fAirDrag, info.m_fWaterDrag);
    std::fprintf(pOut, "  throttle max %g reverse %g rate %g return %g steer rate %g return %g\n",
                 info.m_fMaxThrottle, info.m_fMaxReverse, info.m_fThrottleRate, info.m_fThrottleReturn,
                 info.m_fSteerRate, info.m_fSteerReturn);
    std::fprintf(pOut, "  extra %g %g %g %g %g", info.m_fExtraScalar1, info.m_fExtraScalar2,
                 info.m_fExtraScalar3, info.m_fExtraScalar4, info.m_fExtraScalar5);
    PrintVec(pOut, "vector1", info.m_vExtraVector1);
    PrintVec(pOut, "vector2", info.m_vExtraVector2);
    std::fprintf(pOut, "\n  kind %g %g %g %g %g\n", info.m_fKindScalar1, info.m_fKindScalar2,
                 info.m_fKindScalar3, info.m_fKindScalar4, info.m_fKindScalar5);
    for (std::size_t i = 0; i < info.m_bodies.size(); ++i) {
        const CPhysicBodyInfo& body = *info.m_bodies[i];
        std::fprintf(pOut, "body %zu \"%s\"\n", i, body.m_szName);
        // A body has two weapon slots and, further down, two axes. All four are printed even when
        // their lists are empty, which shows as "muzzles []" or "joints []".
        for (int w = 0; w < 2; ++w) {
            const CBodyWeaponInfo& weapon = body.m_weapon[w];
            std::fprintf(pOut, "  weapon %d muzzles [", w);
            // The node names are held by owning pointers; get() lends the text for the print and
            // the body keeps it.
            for (std::size_t m = 0; m < weapon.m_muzzleNodes.size(); ++m)
                std::fprintf(pOut, "%s\"%s\"", m == 0 ? "" : " ", weapon.m_muzzleNodes[m].get());
            std::fprintf(pOut, "] recoil \"%s\" force %g interval %u ms\n", weapon.m_szRecoilNode,
                         weapon.m_fRecoilForce, weapon.m_nFireInterval);
        }
        for (int a = 0; a < 2; ++a) {
            const CBodyAxisInfo& axis = body.m_axis[a];
            std::fprintf(pOut, "  axis %d joints [", a);
            // The joints are stored as plain numbers and printed as they are, without a lookup in
            // the part set.
            for (std::size_t j = 0; j < axis.m_joints.size(); ++j)
                std::fprintf(pOut, "%s%d", j == 0 ? "" : " ", axis.m_joints[j]);
            std::fprintf(pOut, "] turn rate %g\n", axis.m_fTurnRate);
        }
    }
    for (std::size_t i = 0; i < info.m_seats.size(); ++i) {
        const CRideSeatInfo& seat = *info.m_seats[i];
        std::fprintf(pOut,
                     "seat %zu \"%s\" controls %d first node \"%s\" seat node \"%s\" weapon body \"%s\"\n", i,
                     seat.m_szName, seat.m_nControlsVehicle, seat.m_szFirstNode, seat.m_szSeatNode,
                     seat.m_szWeaponBody);
    }
    for (std::size_t i = 0; i < info.m_links.size(); ++i) {
        const CPartLinkInfo& link = *info.m_links[i];
        // A link names its two parts and their nodes by text, unlike a joint, whose parts are
        // resolved to indices.
        std::fprintf(pOut, "link %zu \"%s\" flag %d A \"%s\" node \"%s\" B \"%s\" node \"%s\"\n", i,
                     link.m_szLinkName, link.m_nLinkFlag, link.m_szPartA, link.m_szNodeA, link.m_szPartB,
                     link.m_szNodeB);
    }
    // All four totals come before the entries, so an empty list is still reported although its
    // loop prints nothing.
    std::fprintf(pOut, "mount lists: floaters %d actuators %d seat mounts %d engines %d\n",
                 info.m_pFloaterList->Count(), info.m_pActuatorList->Count(), info.m_pSeatMountList->Count(),
                 info.m_pEngineList->Count());
    for (std::size_t i = 0; i < info.m_pFloaterList->m_spheres.size(); ++i) {
        const CBuoyancySphere& sphere = *info.m_pFloaterList->m_spheres[i];
        std::fprintf(pOut, "floater %zu body \"%s\" node \"%s\" radius %g drag %g density %g\n", i,
                     sphere.m_szBodyName, sphere.m_szNodeName, sphere.m_fRadius, sphere.m_fDrag,
                     sphere.m_fDensity);
    }
    for (std::size_t i = 0; i < info.m_pActuatorList->m_wings.size(); ++i) {
        const CUnitWing& wing = *info.m_pActuatorList->m_wings[i];
        std::fprintf(pOut, "actuator %zu body \"%s\" node \"%s\" area %g flap area %g spare %g\n", i,
                     wing.m_szBodyName, wing.m_szNodeName, wing.m_fArea, wing.m_fFlapArea, wing.m_fSpare);
        // The wing is passed as its CUnitController part, which adds two lines below the
        // actuator's own.
        PrintController(pOut, wing);
    }
    for (std::size_t i = 0; i < info.m_pSeatMountList->m_animators.size(); ++i) {
        const CUnitNodeAnimator& animator = *info.m_pSeatMountList->m_animators[i];
        std::fprintf(pOut, "seat mount %zu seat \"%s\" part \"%s\" node \"%s\" fourth \"%s\"\n", i,
                     animator.m_szSeatName, animator.m_szPartName, animator.m_szNodeName,
                     animator.m_szSpareName);
        PrintController(pOut, animator);
    }
    for (std::size_t i = 0; i < info.m_pEngineList->m_thrusters.size(); ++i) {
        const CUnitThruster& thruster = *info.m_pEngineList->m_thrusters[i];
        // Engines have four single values (min, max, rise, fall) in place of the vectors of a
        // controller, so they are printed whole here and not through PrintController.
        std::fprintf(
            pOut,
            "engine %zu body \"%s\" node \"%s\" min %g max %g rise %g fall %g underwater only %d kind %d\n",
            i, thruster.m_szBodyName, thruster.m_szNodeName, thruster.m_min, thruster.m_max, thruster.m_rise,
            thruster.m_fall, thruster.m_bUnderwaterOnly, thruster.m_kind);
    }
}

}  // namespace

int DumpPhy(const char* szPath, FILE* pOut) {
    // Only the file layer gets the converted path; the messages use szPath, so the user sees the
    // path as it was typed.
    const std::string strPath = ToWindowsPath(szPath);
    FILE* pFile = kv_fopen(strPath.c_str(), "rb");
    if (pFile == nullptr) {
        std::fprintf(stderr, "kvdump: cannot open %s\n", szPath);
        return 1;
    }
    CPhysicPartSet set;
    CPhysicInfo info;
    // Shared by both reads. It is printed only straight after the read that failed, so the text
    // belongs to that block.
    std::string strReason;
    if (!set.Read(pFile, strReason)) {
        std::fprintf(stderr, "kvdump: %s: part set refused: %s\n", szPath, strReason.c_str());
        // This early return needs its own close, as the one further down is reached only when the
        // part set was accepted.
        std::fclose(pFile);
        return 1;
    }
    DumpPartSet(set, pOut);
    // The result is kept so that the file can be closed once for both outcomes. A refusal here
    // returns 1 although the part set has already been printed, so output on pOut alone does not
    // mean success.
    const bool bInfo = info.Read(pFile, strReason);
    std::fclose(pFile);
    if (!bInfo) {
        std::fprintf(stderr, "kvdump: %s: info block refused: %s\n", szPath, strReason.c_str());
        return 1;
    }
    DumpInfo(info, pOut);
    return 0;
}

}  // namespace kvdump
