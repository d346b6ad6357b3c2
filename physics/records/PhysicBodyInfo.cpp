/*
 * Loads a body's two weapons, two axes and name from a record stream, in file order. The lists
 * vary in length, so the place of a field depends on those before it, and a refused read ends the
 * whole body at once. Reading appends to the lists without emptying them: a second read into the
 * same record would add to the first.
 */
#include "physics/records/PhysicBodyInfo.h"

#include <cstring>

#include "physics/records/RecordStream.h"

void CBodyWeaponInfo::Clear() {
    m_muzzleNodes.clear();
    m_szRecoilNode[0] = '\0';
    m_fRecoilForce = 0.0f;
    m_nMagazineSize = 0;
    m_nMagazineCount = 0;
    m_nFireInterval = 0;
    m_nReloadTime = 0;
    m_fHeatPerShot = 0.0f;
    m_fCoolingRate = 0.0f;
    m_nWarmUpTime = 0;
    m_nOverheatLockTime = 0;
    m_bTriggerHeld = 0;
    m_fTriggerHeldTime = 0.0f;
    m_fOverheatTimer = 0.0f;
    m_nLastShotTime = 0;
    m_fProgress = 0.0f;
    m_nShotsLeft = 0;
    m_nMagazinesLeft = 0;
}

bool CBodyWeaponInfo::Read(CRecordStream& in) {
    std::int32_t nMuzzles = 0;
    if (!in.ReadCount(nMuzzles, 128, "muzzle count")) return false;
    for (std::int32_t i = 0; i < nMuzzles; ++i) {
        // Each name has a block of its own, so its address survives the growth of the vector.
        auto szName = std::make_unique<char[]>(128);
        if (!in.ReadName(szName.get(), 128, "muzzle name")) return false;
        m_muzzleNodes.push_back(std::move(szName));
    }
    std::int32_t bRecoil = 0;
    if (!in.ReadInt(bRecoil, "recoil flag")) return false;
    // The flag decides the layout: node name and force are in the file only when it is not 0.
    if (bRecoil != 0) {
        if (!in.ReadName(m_szRecoilNode, sizeof m_szRecoilNode, "recoil node") ||
            !in.ReadFloat(m_fRecoilForce, "recoil force")) {
            return false;
        }
    } else {
        // Without recoil the force keeps its previous value: 0 on a fresh record.
        m_szRecoilNode[0] = '\0';
    }
    return in.ReadUInt(m_nFireInterval, "fire interval");
}

bool CBodyAxisInfo::Read(CRecordStream& in) {
    std::int32_t nJoints = 0;
    if (!in.ReadCount(nJoints, 4, "axis joint count")) return false;
    m_joints.reserve(static_cast<std::size_t>(nJoints));
    for (std::int32_t i = 0; i < nJoints; ++i) {
        std::int32_t nJoint = 0;
        if (!in.ReadInt(nJoint, "axis joint index")) return false;
        m_joints.push_back(nJoint);
    }
    // The angles are not in the file and keep the values they had.
    return in.ReadFloat(m_fTurnRate, "turn rate");
}

bool CPhysicBodyInfo::Read(CRecordStream& in) {
    for (CBodyWeaponInfo& weapon : m_weapon) {
        if (!weapon.Read(in)) return false;
    }
    for (CBodyAxisInfo& axis : m_axis) {
        if (!axis.Read(in)) return false;
    }
    return in.ReadName(m_szName, sizeof m_szName, "body name");
}
