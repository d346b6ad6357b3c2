#pragma once
// CPhysicInfo: the second block of a ".phy" file, right after the part set: the unit's tuning
// values, its weapon-bearing bodies, ride seats and part links, and (version 3 on) four mount
// lists. The constructor sets the value every field keeps when a version leaves it out.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "physics/records/BuoyancySet.h"
#include "physics/records/MountLists.h"
#include "physics/records/PartLinkInfo.h"
#include "physics/records/PhysicBodyInfo.h"
#include "physics/records/RideSeatInfo.h"

class CPhysicInfo {
public:
    CPhysicInfo();
    CPhysicInfo(const CPhysicInfo&) = delete;
    CPhysicInfo& operator=(const CPhysicInfo&) = delete;
    // Read commits a parsed block with one move, so every member, a later one too, goes along.
    CPhysicInfo(CPhysicInfo&&) noexcept = default;
    CPhysicInfo& operator=(CPhysicInfo&&) noexcept = default;

    // Reads the block from an open binary stream positioned just after the part set and leaves
    // the stream just after the block. The version is the number at byte 5 of the 8-byte
    // version text (no digits reads as 0, loaded like 1; above 4 loads like 4). Returns false
    // for a null stream, a short read, a negative count or one the bytes left cannot hold, and
    // a mount record its reader refuses (a value that is not finite, a sphere radius not above 0,
    // a density below 0); strReason then names the field and its byte offset (from where the read
    // started) and the block is left as it was.
    [[nodiscard]] bool Read(FILE* pFile, std::string& strReason);
    [[nodiscard]] bool Read(FILE* pFile);

    // The first body whose name equals szName exactly (case-sensitive), or null.
    CPhysicBodyInfo* FindBodyInfo(const char* szName) const;

    int m_nVersion = 0;  // as parsed from the version text
    float m_fSuspensionSpring = 30.0f;
    float m_fSuspensionDamping = 1.0f;
    float m_fContactMu = 5.0f;
    float m_fContactMu2 = 5.0f;
    float m_fContactSlip1 = 0.01f;
    float m_fContactSlip2 = 0.01f;
    float m_fContactSpring = 1000.0f;
    float m_fContactDamping = 0.01f;
    float m_fContactBounce = 0.01f;
    float m_fContactBounceVelocity = 0.001f;
    float m_fMassScale = 68.0f;
    float m_vCenterOfMassOffset[3] = {0.0f, 0.0f, 0.0f};
    float m_fAirDrag = 0.0f;    // version 4 on
    float m_fWaterDrag = 0.0f;  // version 4 on
    float m_fMaxThrottle = 30.0f;
    float m_fMaxReverse = 10.0f;
    float m_fThrottleRate = 3.0f;
    float m_fThrottleReturn = 3.0f;
    float m_fSteerRate = 2.0f;
    float m_fSteerReturn = 2.0f;
    float m_fExtraScalar1 = 1.0f;
    float m_fExtraScalar2 = 900.0f;
    float m_vExtraVector1[3] = {100.0f, 300.0f, 0.0f};
    float m_fExtraScalar3 = 50.0f;                   // version 2 on
    float m_fExtraScalar4 = 10.0f;                   // version 2 on
    float m_fExtraScalar5 = 10.0f;                   // version 2 on
    float m_vExtraVector2[3] = {60.0f, 0.0f, 0.0f};  // version 2 on
    float m_fKindScalar1 = 0.0001f;
    float m_fKindScalar2 = 0.0001f;
    float m_fKindScalar3 = 8.0f;
    float m_fKindScalar4 = 0.83f;
    float m_fKindScalar5 = -0.125f;

    std::vector<std::unique_ptr<CPhysicBodyInfo>> m_bodies;  // file order
    std::vector<std::unique_ptr<CRideSeatInfo>> m_seats;
    std::vector<std::unique_ptr<CPartLinkInfo>> m_links;
    std::unique_ptr<FloaterList> m_pFloaterList;  // buoyancy spheres
    std::unique_ptr<ActuatorList> m_pActuatorList;
    std::unique_ptr<SeatMountList> m_pSeatMountList;
    std::unique_ptr<EngineList> m_pEngineList;
};
