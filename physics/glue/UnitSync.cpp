/*
 * Decides each frame which units this client reports and in how much detail, and packs the reports
 * into fixed little-endian records. UpdateUnitSync runs in passes: resting states, drowning,
 * overturning, impact sums, movement updates and last the collision report. The movement pass
 * marks the units it sends with a pose in g_UnitSyncOwner; the collision pass considers marked
 * units alone and clears a mark once its report has gone out. Impact speeds gather in
 * CollisionDamage between those reports, so summing has to come before choosing. The sending
 * functions look the unit up again themselves and send nothing without a world, unit or session.
 */
#include "physics/glue/UnitSync.h"

#include <kv/win32/Time.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/services/GameGlobals.h"
#include "game/tables/ItemTable.h"
#include "physics/glue/Tables.h"
#include "physics/records/BuoyancySet.h"
#include "physics/records/PhysicBodyInfo.h"
#include "physics/records/PhysicInfo.h"
#include "physics/records/RideSeatInfo.h"
#include "physics/services/GlueEffects.h"
#include "physics/services/GlueFrame.h"
#include "physics/services/GlueGame.h"
#include "physics/services/GlueSoldiers.h"
#include "physics/unit/PhysicUnit.h"
#include "physics/unit/PhysicUnitJoint.h"
#include "physics/world/PhysicWorld.h"

float g_fUnitDrownTime = 0.0f;
float g_fUnitOverturnTime = 0.0f;
float g_fUnitUpdateTime = 0.0f;
float g_fUnitCollisionTime = 0.0f;

namespace {

constexpr float kCollisionPeriod = 0.3f;
constexpr int kVehicleKind = 4;
constexpr int kDefaultDivisor = 20;
constexpr int kStateSeats = 4;

// Little-endian writer into a fixed record; the sizes are known in advance, so it never runs out.
class CRecordWriter {
public:
    explicit CRecordWriter(std::uint8_t* pOut) : m_pOut(pOut) {}
    void U8(std::uint8_t v) { m_pOut[m_nLength++] = v; }
    void U16(std::uint16_t v) {
        U8(static_cast<std::uint8_t>(v & 0xFF));
        U8(static_cast<std::uint8_t>(v >> 8));
    }
    void U32(std::uint32_t v) {
        U16(static_cast<std::uint16_t>(v & 0xFFFF));
        U16(static_cast<std::uint16_t>(v >> 16));
    }
    void F32(float f) {
        std::uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        U32(bits);
    }
    void Zeros(int n) {
        for (int i = 0; i < n; ++i) U8(0);
    }
    [[nodiscard]] int Length() const { return m_nLength; }

private:
    std::uint8_t* m_pOut;
    int m_nLength = 0;
};

// Truncates toward zero into an int, 0 for a value that is not finite and the nearest int limit
// beyond the range: the conversion itself would be undefined there.
int TruncateToInt(float f) {
    if (!std::isfinite(f)) return 0;
    // 2147483520 is the largest float below 2^31, so whatever lies between the two limits converts
    // without overflow.
    if (f >= 2147483520.0f) return 2147483647;
    if (f <= -2147483648.0f) return -2147483647 - 1;
    return static_cast<int>(f);
}

// An angle or steering value times 360, truncated, kept in its low 16 bits.
std::uint16_t Times360(float f) {
    // Negative angles wrap as two's complement: -0.5 gives -180, which is stored as 65356. A
    // reader has to take the 16 bits as signed to get the sign back.
    return static_cast<std::uint16_t>(static_cast<std::uint32_t>(TruncateToInt(f * 360.0f)) & 0xFFFF);
}

// Scales a compression to a byte with 512 steps per unit: 0.25 becomes 128, anything from about
// 0.498 upward saturates at 255, and negative or non-finite values become 0.
std::uint8_t WheelByte(float f) {
    return static_cast<std::uint8_t>(std::clamp(TruncateToInt(f * 512.0f), 0, 255));
}

const ItemData* VehicleItem(const CPhysicUnit& unit) {
    return g_ItemTable.FindItemByName(unit.UnitName, kVehicleKind);
}

// The vehicle item's 16-bit collision-damage divisor.
int CollisionDivisor(const ItemData* pVehicle) {
    const ItemWeaponData* pData = pVehicle != nullptr ? pVehicle->GetWeapon() : nullptr;
    // A missing item and an item without weapon data both end at the default of 20. A stored 0 is
    // passed on as it is, so callers must test for it before dividing.
    return pData != nullptr ? pData->Params[2] : kDefaultDivisor;
}

int CountWheelParts(const CPhysicUnit& unit) {
    int n = 0;
    for (const auto& pPart : unit.Parts)
        if (pPart->IsWheel()) ++n;
    // The cap keeps the count within WheelCompression and within the wheel space reserved in the
    // update record, however many wheel parts the model has.
    return std::min(n, static_cast<int>(CPhysicUnit::kMaxWheels));
}

// The first wheel part alone decides: if it has no hinge-2 joint the rate is 0, and later wheels
// are not tried. Rates below 0.00001 are flattened to exactly 0.
float FirstWheelRate(const CPhysicUnit& unit) {
    for (const auto& pPart : unit.Parts) {
        if (!pPart->IsWheel()) continue;
        const CPhysicUnitJoint* pJoint = pPart->ChildJoint;
        if (pJoint == nullptr || pJoint->Joint == nullptr || dJointGetType(pJoint->Joint) != dJointTypeHinge2)
            return 0.0f;
        const float fRate = static_cast<float>(dJointGetHinge2Angle2Rate(pJoint->Joint)) * pPart->WheelRatio;
        return std::fabs(fRate) < 0.00001f ? 0.0f : fRate;
    }
    return 0.0f;
}

// The body's position and orientation as both records carry them: seven floats, x, y, z, then the
// quaternion's x, y, z, w; the origin and no turn for a unit without a body.
void WriteBodyPose(const CPhysicUnit& unit, CRecordWriter& out) {
    CVector3 vPosition;
    CQuaternion qRotation;
    if (!unit.GetBodyWorldPose(&vPosition, &qRotation)) {
        vPosition = CVector3();
        qRotation = CQuaternion();
    }
    out.F32(vPosition.x);
    out.F32(vPosition.y);
    out.F32(vPosition.z);
    out.F32(qRotation.x);
    out.F32(qRotation.y);
    out.F32(qRotation.z);
    out.F32(qRotation.w);
}

// Compares the second character of the item code of both weapon rows of the seat with the two
// letters. An empty row is skipped, and a unit without a vehicle item never matches.
bool HasWeaponLetter(const CPhysicUnit& unit, int nSeat, char a, char b) {
    const ItemData* pVehicle = VehicleItem(unit);
    if (pVehicle == nullptr) return false;
    for (int nRow = 0; nRow < 2; ++nRow) {
        const ItemData* pWeapon = g_ItemTable.GetSeatWeapon(pVehicle, nSeat, nRow);
        if (pWeapon != nullptr && (pWeapon->Code[1] == a || pWeapon->Code[1] == b)) return true;
    }
    return false;
}

bool HasSeatOf(const CPhysicUnit& unit, int nSlot) {
    for (const CPhysicUnitSeat& seat : unit.Seats)
        if (seat.Rider >= 0 && seat.Rider == nSlot) return true;
    return false;
}

// The seat whose rider drives the unit: the first occupied driving seat, else the first occupied
// seat; -1 when nobody rides.
int DrivingSeat(const CPhysicUnit& unit) {
    const int nSeat = unit.GetDriverSeat();
    return nSeat >= 0 ? nSeat : unit.GetFirstRiderSeat();
}

// The unit is awake, or nobody rides it and the local player drove it last.
bool IsResponsible(const CPhysicUnit& unit, int nOwnSlot) {
    return unit.IsActive() || (unit.GetRiderCount() == 0 && unit.GetControllerSlot() == nOwnSlot);
}

bool IsDrivenByTeamMate(const CPhysicUnit* pOther, int nOwnTeam) {
    // A contact without another unit is not a team mate's, so its impact counts. An unknown own
    // team (below 0) also matches nobody; otherwise two unknown teams would compare as equal.
    if (pOther == nullptr) return false;
    const int nSeat = DrivingSeat(*pOther);
    return nSeat >= 0 && nOwnTeam >= 0 && SessionGlue::GetSlotTeam(pOther->Seats[nSeat].Rider) == nOwnTeam;
}

// A boat whose floaters are (almost) all dry. Without floaters it counts as dry too.
bool IsOutOfWater(const CPhysicUnit& unit) {
    const CBuoyancySet* pFloaters = unit.Info ? unit.Info->m_pFloaterList.get() : nullptr;
    return pFloaters == nullptr || pFloaters->GetSubmergedRatio() < 0.01f;
}

// Advances a timer; true once per call when it has passed its period (the remainder is kept).
bool PassTimer(float& fTimer, float fPeriod, float fElapsed) {
    // Negative, zero or non-finite frame times leave the timer alone, since a single NaN would
    // stick in it for good.
    if (std::isfinite(fElapsed) && fElapsed > 0.0f) fTimer += fElapsed;
    if (!(fPeriod > 0.0f) || fTimer < fPeriod) return false;
    // A long frame fires once and does not catch up: with a period of 1 s, a timer at 2.5 returns
    // true and goes on from 0.5.
    fTimer = std::fmod(fTimer, fPeriod);
    return true;
}

}  // namespace

// The record is a 12-byte header, then 36 bytes of pose, then 4 bytes plus one per wheel, then 8
// bytes for the seat; blocks that do not apply are left out entirely. A four-wheeled unit with
// pose and seat therefore takes 12 + 36 + 8 + 8 = 64 bytes.
std::int32_t Physic::SendUnitUpdate(std::int32_t nUnit, bool bWithPose, bool bWithSeat) {
    CPhysicWorld* pWorld = g_pPhysicWorld;
    CPhysicUnit* pUnit = pWorld != nullptr ? pWorld->GetUnit(nUnit) : nullptr;
    if (pUnit == nullptr || !SessionGlue::HasSession()) return 0;
    std::uint8_t record[kUnitUpdateRecordMaxBytes] = {};
    CRecordWriter out(record);
    out.U16(static_cast<std::uint16_t>(SessionGlue::GetOwnSlot()));
    out.U8(static_cast<std::uint8_t>(nUnit));  // fits: the world holds at most 200 units
    out.U8(0);
    out.U32(timeGetTime());
    std::uint8_t nFlags = 0;
    const int nWheels = bWithPose ? CountWheelParts(*pUnit) : 0;
    // Bit 0 announces the pose block, bit 1 the seat block, and the wheel count starts at bit 2.
    // Four wheels with pose and seat give 4 * 4 + 1 = 17, then 19. The flags must be final before
    // they are written, which is why the seat body is looked up this early.
    if (bWithPose) nFlags = static_cast<std::uint8_t>(nWheels * 4 + 1);
    CPhysicBodyInfo* pSeatBody = nullptr;
    if (bWithSeat && pUnit->LocalSeat >= 0) pSeatBody = pUnit->GetSeatBody(pUnit->LocalSeat);
    if (pSeatBody != nullptr) nFlags |= 2;
    out.U8(nFlags);
    out.Zeros(3);
    if (bWithPose) {
        WriteBodyPose(*pUnit, out);
        out.F32(GetUnitThrottle(pUnit));
        out.U16(Times360(pUnit->Steer));
        out.Zeros(2);
        if (nWheels >= 1) {
            out.F32(FirstWheelRate(*pUnit));
            for (int k = 0; k < nWheels; ++k) out.U8(WheelByte(pUnit->WheelCompression[k]));
        }
    }
    if (pSeatBody != nullptr) {
        const int nSeat = pUnit->LocalSeat;
        const std::uint8_t nFired = pSeatBody->m_nFired;
        // Cleared at the moment it is copied, so the next update does not report the same shots
        // again. Updates without a seat block leave the bits standing for a later one.
        pSeatBody->m_nFired = 0;
        std::uint8_t nTarget = 255;
        const CrosshairLock lock = GetCrosshairLock();
        if (nFired != 0 && HasWeaponLetter(*pUnit, nSeat, 'I', 'J') && lock.bLocked && lock.nTargetIndex >= 0)
            nTarget = static_cast<std::uint8_t>(lock.nTargetIndex);
        out.U8(static_cast<std::uint8_t>(nSeat));
        out.U8(0);
        out.U16(Times360(pSeatBody->m_axis[0].m_fAngle));
        out.U16(Times360(pSeatBody->m_axis[1].m_fAngle));
        out.U8(nFired);
        out.U8(nTarget);
    }
    SessionGlue::SendUnitUpdate(record, out.Length());
    return out.Length();
}

// The layout has a fixed length whatever the unit looks like: 4 + 28 + 1 + 18 + 1 + 16 = 68 bytes.
void Physic::SendUnitState(std::int32_t nUnit) {
    CPhysicWorld* pWorld = g_pPhysicWorld;
    const CPhysicUnit* pUnit = pWorld != nullptr ? pWorld->GetUnit(nUnit) : nullptr;
    if (pUnit == nullptr || !SessionGlue::HasSession()) return;
    std::uint8_t record[kUnitStateRecordBytes] = {};
    CRecordWriter out(record);
    out.U32(0);
    WriteBodyPose(*pUnit, out);
    out.U8(64);
    // All wheel entries are written, even for a unit with fewer wheels, because the fields behind
    // them sit at fixed offsets.
    for (int k = 0; k < CPhysicUnit::kMaxWheels; ++k) out.U8(WheelByte(pUnit->WheelCompression[k]));
    out.U8(0);
    // Angles are grouped by axis, not by seat: four seats' first axis, then the same four seats'
    // second axis. Seats the unit lacks, or that have no body, are filled with 0.
    for (int nAxis = 0; nAxis < 2; ++nAxis) {
        for (int s = 0; s < kStateSeats; ++s) {
            const CPhysicBodyInfo* pBody = s < pUnit->SeatCount ? pUnit->GetSeatBody(s) : nullptr;
            out.U16(pBody != nullptr ? Times360(pBody->m_axis[nAxis].m_fAngle) : 0);
        }
    }
    SessionGlue::SendUnitState(nUnit, record);
}

bool Physic::SendUnitDamage(std::int32_t nUnit, std::int32_t nAmount) {
    CPhysicWorld* pWorld = g_pPhysicWorld;
    const CPhysicUnit* pUnit = pWorld != nullptr ? pWorld->GetUnit(nUnit) : nullptr;
    if (pUnit == nullptr || !SessionGlue::HasSession()) return false;
    const ItemData* pVehicle = VehicleItem(*pUnit);
    const int nItemDivisor = pVehicle != nullptr ? CollisionDivisor(pVehicle) : kDefaultDivisor;
    int nDivisor = 1;
    // An amount of 0 selects the collision report. With a divisor of 20, an accumulator of 79.9
    // gives 79 / 20 = 3 and is held back, while 80 gives 4 and is sent as amount 80 with divisor
    // 20.
    if (nAmount == 0) {
        nAmount = TruncateToInt(pUnit->CollisionDamage);
        // The zero test must come first, as it also guards the integer division.
        if (nItemDivisor != 0 && nAmount / nItemDivisor < 4) return false;
        nDivisor = nItemDivisor;
    }
    GameCommandRecord command;
    command.nType = 2;
    command.nCommand = 500;
    command.iReserve0 = 0;
    command.iReserve1 = 12;
    command.iValues[0] = nUnit;
    command.iValues[1] = nAmount;
    command.iValues[2] = nDivisor;
    command.iValues[3] = 0;
    CommandGlue::SendGameCommand(command);
    return true;
}

std::int32_t Physic::UpdateUnitSync() {
    CPhysicWorld* pWorld = g_pPhysicWorld;
    if (pWorld == nullptr || !SessionGlue::HasSession()) return 0;
    const int n = std::min(pWorld->GetUnitCount(), kUnitTableSize);
    // The table only grows here, and new entries start unmarked. Every later index into it relies
    // on this step.
    if (static_cast<int>(g_UnitSyncOwner.size()) < n) g_UnitSyncOwner.resize(static_cast<std::size_t>(n), 0);
    const int nOwn = SessionGlue::GetOwnSlot();
    const int nOwnTeam = SessionGlue::GetSlotTeam(nOwn);
    const float fElapsed = g_fFrameTime;

    // A unit left by its rider reports its resting place once it has come to rest.
    for (int i = 0; i < n; ++i) {
        CPhysicUnit* pUnit = pWorld->GetUnit(i);
        if (pUnit->IsTransient() || !pUnit->StatePending) continue;
        const int nController = pUnit->GetControllerSlot();
        // A unit nobody has controlled yet keeps its pending flag. If another player controlled it
        // last, the flag is dropped unsent; if the local player did, it waits until the unit is no
        // longer active.
        if (nController == -1) continue;
        if (nController != nOwn) {
            pUnit->StatePending = false;
        } else if (!pUnit->IsActive()) {
            SendUnitState(i);
            pUnit->StatePending = false;
        }
    }

    float fWater = 0.0f;
    // The timer is tested first so that it also advances in levels without water.
    if (PassTimer(g_fUnitDrownTime, 1.0f, fElapsed) && g_bLevelHasWater != 0 &&
        EffectGlue::GetWaterHeight(&fWater)) {
        for (int i = 0; i < n; ++i) {
            CPhysicUnit* pUnit = pWorld->GetUnit(i);
            if (pUnit->IsTransient() || pUnit->Kind == kUnitFixed || pUnit->Kind == kUnitBoat || pUnit->Destroyed)
                continue;
            if (!IsResponsible(*pUnit, nOwn)) continue;
            float box[6];
            pUnit->GetAABB(box);
            // The unit drowns when the middle of its box is under water: a box from height 2 to 6
            // takes damage once the surface is above 4.
            if ((box[1] + box[4]) * 0.5f < fWater) SendUnitDamage(i, 20);
        }
    }

    if (PassTimer(g_fUnitOverturnTime, 1.0f, fElapsed)) {
        for (int i = 0; i < n; ++i) {
            CPhysicUnit* pUnit = pWorld->GetUnit(i);
            if (pUnit->IsTransient() || pUnit->Kind == kUnitFixed || IsAircraftUnit(pUnit) || pUnit->Destroyed)
                continue;
            if (IsResponsible(*pUnit, nOwn) && IsUnitOverturned(pUnit)) SendUnitDamage(i, 20);
        }
    }

    for (int i = 0; i < n; ++i) {
        CPhysicUnit* pUnit = pWorld->GetUnit(i);
        if (pUnit->IsTransient() || pUnit->Kind == kUnitFixed || !pUnit->IsActive()) continue;
        float fSum = 0.0f;
        // Impacts against a unit driven by the own team are left out, and that includes one the
        // local player drives. Everything else adds its speed, every frame, until the collision
        // pass below uses or discards the sum.
        for (const CPhysicContact& c : pUnit->StepContacts)
            if (!IsDrivenByTeamMate(c.GetOtherUnit(), nOwnTeam)) fSum += c.ImpactSpeed;
        pUnit->CollisionDamage += fSum;
    }

    if (PassTimer(g_fUnitUpdateTime, g_fSendStateInterval, fElapsed)) {
        for (int i = 0; i < n; ++i) {
            CPhysicUnit* pUnit = pWorld->GetUnit(i);
            if (pUnit->IsTransient() || pUnit->Destroyed) continue;
            const int nRiders = pUnit->GetRiderCount();
            const bool bLocalSeat = HasSeatOf(*pUnit, nOwn);
            std::uint8_t& owner = g_UnitSyncOwner[static_cast<std::size_t>(i)];
            if (nRiders == 0) {
                // An empty unit is reported while it is still moving, unless its state comes from
                // elsewhere.
                if (pUnit->IsActive() && !pUnit->HasRemoteState) {
                    owner = 1;
                    SendUnitUpdate(i, true, false);
                }
            } else if (bLocalSeat && (nRiders == 1 || pUnit->Seats[DrivingSeat(*pUnit)].Rider == nOwn)) {
                // The local player sits in the unit, so a driving seat exists and the index cannot
                // be -1.
                owner = 1;
                SendUnitUpdate(i, true, true);
            } else if (bLocalSeat) {
                SendUnitUpdate(i, false, true);  // only the local seat's turret and fire
            }
        }
    }

    if (std::isfinite(fElapsed) && fElapsed > 0.0f) g_fUnitCollisionTime += fElapsed;
    // Everything below runs once per collision period, not every frame.
    if (g_fUnitCollisionTime < kCollisionPeriod) return 1;
    g_fUnitCollisionTime = std::fmod(g_fUnitCollisionTime, kCollisionPeriod);
    for (int i = 0; i < n; ++i) {
        CPhysicUnit* pUnit = pWorld->GetUnit(i);
        if (pUnit->Kind == kUnitBoat && !pUnit->Destroyed && pUnit->GetRiderCount() == 0 &&
            pUnit->GetControllerSlot() == nOwn && IsOutOfWater(*pUnit))
            SendUnitDamage(i, 10);  // a boat lying on the beach
    }
    int nChosen = -1;
    for (int i = 0; i < n; ++i) {
        CPhysicUnit* pUnit = pWorld->GetUnit(i);
        if (pUnit->IsTransient() || pUnit->Destroyed) continue;
        if (g_UnitSyncOwner[static_cast<std::size_t>(i)] == 0) {
            // Impacts of units this client has not reported are thrown away, so they cannot pile
            // up and go out later in one lump.
            pUnit->CollisionDamage = 0.0f;
            continue;
        }
        // The largest sum wins, and on a tie the lower index. Units passed over keep their sum and
        // mark for the next period.
        if (pUnit->CollisionDamage > 1.0f &&
            (nChosen < 0 || pUnit->CollisionDamage > pWorld->GetUnit(nChosen)->CollisionDamage))
            nChosen = i;
    }
    // If the sum is still below the reporting threshold nothing is cleared, so further impacts add
    // to it.
    if (nChosen >= 0 && SendUnitDamage(nChosen, 0)) {
        g_UnitSyncOwner[static_cast<std::size_t>(nChosen)] = 0;
        pWorld->GetUnit(nChosen)->CollisionDamage = 0.0f;
    }
    return 1;
}
