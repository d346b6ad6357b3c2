#pragma once
// A weapon-bearing body of a physics unit (a turret, a gun mount): two weapons and two turning
// axes, read from the unit's info block, plus the run-time fields the unit and the game keep.
#include <cstdint>
#include <memory>
#include <vector>

class CRecordStream;

class CBodyWeaponInfo {
public:
    // Empties the muzzle list and the recoil node name and zeroes every value from the recoil
    // force on.
    void Clear();
    // One weapon description; false on a short read or a bad count (reason in the stream).
    [[nodiscard]] bool Read(CRecordStream& in);

    std::vector<std::unique_ptr<char[]>> m_muzzleNodes;  // 128-byte names, file order
    char m_szRecoilNode[256] = {};
    float m_fRecoilForce = 0.0f;
    // Filled by the game from its item tables when a vehicle's data is applied.
    std::uint16_t m_nMagazineSize = 0;
    std::uint16_t m_nMagazineCount = 0;
    std::uint32_t m_nFireInterval = 0;  // ms; read from the file, overwritten by the game
    std::uint32_t m_nReloadTime = 0;    // ms
    float m_fHeatPerShot = 0.0f;
    float m_fCoolingRate = 0.0f;  // heat per second
    std::uint32_t m_nWarmUpTime = 0;       // ms
    std::uint32_t m_nOverheatLockTime = 0;  // ms
    std::uint8_t m_bTriggerHeld = 0;
    float m_fTriggerHeldTime = 0.0f;  // s
    float m_fOverheatTimer = 0.0f;    // s
    std::uint32_t m_nLastShotTime = 0;  // ms
    float m_fProgress = 0.0f;  // heat or reload progress, 0 to 1
    std::uint16_t m_nShotsLeft = 0;
    std::uint16_t m_nMagazinesLeft = 0;
};

class CBodyAxisInfo {
public:
    // One axis description; false on a short read or a bad count.
    [[nodiscard]] bool Read(CRecordStream& in);

    std::vector<std::int32_t> m_joints;  // indices into the part set's joints, unchecked here
    float m_fTurnRate = 0.0f;
    float m_fAngle = 0.0f;  // radians
    float m_fTargetAngle = 0.0f;
    float m_fPreviousAngle = 0.0f;
};

class CPhysicBodyInfo {
public:
    // One body record (the name comes last in the file); false on a short read or a bad count.
    [[nodiscard]] bool Read(CRecordStream& in);

    char m_szName[256] = {};
    CBodyWeaponInfo m_weapon[2];
    CBodyAxisInfo m_axis[2];  // 0 yaw, 1 pitch
    std::uint8_t m_nFired = 0;  // bit 0 weapon 0 fired, bit 1 weapon 1 fired
    std::uint8_t m_nUnused = 255;
    float m_fAimTarget[3] = {};  // game world coordinates
};
