// The base behaviour of the unit's per-frame and per-step slots: control, update, step, wheel
// posing and measuring, respawn.
#include <cmath>
#include <cstring>

#include "physics/records/PhysicMath.h"
#include "physics/records/PhysicPartRecords.h"
#include "physics/unit/PhysicUnit.h"
#include "physics/unit/PhysicUnitPose.h"
#include "physics/world/PhysicWorld.h"

namespace {

CMatrix4 ToMatrix(const float* pf) {
    CMatrix4 m;
    std::memcpy(m.m, pf, sizeof m.m);
    return m;
}

// AnimateWheels takes axis 0 as the one a wheel spins about and axis 2 as the one it steers about
// and is compressed along.
CVector3 AxisOf(const CPhysicJointInfo& joint, int nAxis) {
    return CVector3(joint.m_fAxis[nAxis][0], joint.m_fAxis[nAxis][1], joint.m_fAxis[nAxis][2]);
}

// The buttons word a seat's mounts see: the fire bits pass only while that weapon's trigger is
// held (Fire got past its ammunition and heat tests this frame); bits 16-31 pass unchanged.
std::uint32_t FilterButtons(std::uint32_t nButtons, const CPhysicBodyInfo* pBody) {
    // Each fire byte shrinks to a single bit: with 0x00030101 and only weapon 0 held, the result
    // is 0x00030001. Without a weapon body no fire bit passes.
    std::uint32_t nOut = nButtons & 0xFFFF0000u;
    if (pBody == nullptr) return nOut;
    if ((nButtons & 0xFFu) != 0 && pBody->m_weapon[0].m_bTriggerHeld != 0) nOut |= 0x1u;
    if ((nButtons & 0xFF00u) != 0 && pBody->m_weapon[1].m_bTriggerHeld != 0) nOut |= 0x100u;
    return nOut;
}

// The fifth word of the control record: the buttons.
std::uint32_t ButtonsWord(const UnitControlInput& input) {
    std::uint32_t nButtons = 0;
    // Copies the four bytes starting at fire1 as one word; SetButtonsWord writes the same four
    // back, so the layout of the record from fire1 on matters to both.
    std::memcpy(&nButtons, &input.fire1, sizeof nButtons);
    return nButtons;
}

void SetButtonsWord(UnitControlInput& input, std::uint32_t nButtons) {
    std::memcpy(&input.fire1, &nButtons, sizeof nButtons);
}

}  // namespace

// Drives the local rider's seat and returns false without one. SeatWeaponControl comes before
// FilterButtons because the filter reads the trigger flags. Vehicle controls get the unfiltered
// input, and only from a seat marked as controlling the vehicle.
bool CPhysicUnit::ApplyControl(UnitControlInput input) {
    if (LocalSeat == -1) return false;
    const CRideSeatInfo* pSeat = GetRideSeat(LocalSeat);
    if (pSeat == nullptr) return false;
    const std::uint32_t nButtons = ButtonsWord(input);
    SeatWeaponControl(pSeat, input.mouseX, input.mouseY, nButtons);
    UnitControlInput seatInput = input;
    SetButtonsWord(seatInput, FilterButtons(nButtons, GetSeatBody(LocalSeat)));
    ApplySeatMountInput(seatInput);
    if (pSeat->m_nControlsVehicle != 0) ApplyVehicleInput(input);
    return true;
}

bool CPhysicUnit::Update() {
    UpdateWeapons();
    const float fElapsed = World != nullptr ? World->m_fFrameTime : 0.0f;
    AnimateModels(fElapsed);
    UpdateMounts(fElapsed);
    return true;
}

// Applies the mounts' forces, then quadratic drag on the body part, and finally zeroes the joint
// motors, so a kind that drives must set its speeds after this call.
bool CPhysicUnit::StepDynamics() {
    StepMounts();
    CPhysicUnitPart* pBody = GetBodyPart();
    const CPhysicInfo* pInfo = Info.get();
    if (pInfo != nullptr && pBody != nullptr && pBody->Body != nullptr &&
        (pInfo->m_fAirDrag != 0.0f || pInfo->m_fWaterDrag != 0.0f)) {
        const dReal* p = dBodyGetPosition(pBody->Body);
        const bool bUnderWater =
            World != nullptr && World->m_bHasWater != 0 &&
            World->m_waterPlane.DistanceToPoint(CVector3(static_cast<float>(p[0]), static_cast<float>(p[1]),
                                                         static_cast<float>(p[2]))) < 0.0f;
        dMass mass;
        dBodyGetMass(pBody->Body, &mass);
        // Scaled by the mass so that the deceleration is the same for light and heavy bodies.
        const double fCoefficient =
            static_cast<double>(bUnderWater ? pInfo->m_fWaterDrag : pInfo->m_fAirDrag) * mass.mass;
        // The distance the body moves in one step, in game units.
        const double fScale = World != nullptr && World->m_fScale != 0.0f ? World->m_fScale : 1.0f;
        const double fStep = World != nullptr ? World->m_fStepSize : 0.01f;
        const dReal* lv = dBodyGetLinearVel(pBody->Body);
        // With scale 2, step 0.01 and a velocity of 40, v is 0.2 and the drag is the coefficient
        // times 0.04. The drag settings are thus tied to the step size.
        const double v[3] = {lv[0] / fScale * fStep, lv[1] / fScale * fStep, lv[2] / fScale * fStep};
        const double fLength = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        if (fLength >= 0.001) {
            // c |v|^2 along -v / |v|.
            const double f = fCoefficient * fLength;
            // Applied at the body's own position, its centre of mass in ODE, so the drag causes no
            // turning.
            dBodyAddForceAtPos(pBody->Body, -v[0] * f, -v[1] * f, -v[2] * f, p[0], p[1], p[2]);
        }
    }
    // The kinds set the motor speeds again when they drive.
    for (auto& pJoint : Joints) {
        if (pJoint->Joint == nullptr) continue;
        const dJointType type = dJointGetType(pJoint->Joint);
        if (type == dJointTypeHinge) {
            dJointSetHingeParam(pJoint->Joint, dParamVel, 0.0);
        } else if (type == dJointTypeHinge2) {
            dJointSetHinge2Param(pJoint->Joint, dParamVel, 0.0);
            dJointSetHinge2Param(pJoint->Joint, dParamVel2, 0.0);
        }
    }
    return true;
}

// Places the wheels from the body's pose, WheelSpeed, Steer and WheelCompression instead of
// simulating them. Every call advances the spin by one step, so calling it twice in a step doubles
// the visible turning.
bool CPhysicUnit::AnimateWheels() {
    CPhysicUnitPart* pBody = GetBodyPart();
    if (pBody == nullptr || pBody->Body == nullptr) return false;
    CMatrix4 B;
    BodyToMatrix(B, pBody->Body);
    const float s = (World != nullptr ? World->m_fStepSize : 0.01f) * WheelSpeed;
    int k = 0;
    for (auto& pPart : Parts) {
        if (!pPart->IsWheel()) continue;
        // Counted before the checks below, so a wheel without a body still uses up its number and
        // the indices match those of UpdateSuspension.
        const int nWheel = k++;
        const CPhysicJointInfo* pJoint = pPart->PartInfo->m_pJoint;
        if (pPart->Body == nullptr || pJoint == nullptr) continue;
        const CVector3 spinAxis = AxisOf(*pJoint, 0);
        const CVector3 steerAxis = AxisOf(*pJoint, 2);
        pPart->SpinAngle += s * pPart->WheelRatio;
        CQuaternion q;
        q.SetRotationAxis(spinAxis, pPart->SpinAngle);
        if (pJoint->m_nWord[1] == 0) {
            // Spun about its axle first, then steered: the steering turns the spinning wheel.
            CQuaternion steer;
            steer.SetRotationAxis(steerAxis, Steer);
            q = steer.Multiply(q);
        }
        const CMatrix4 T = RotationRows(q);
        // Compression is kept for the first wheels only; later wheels hang at rest.
        const float fCompression = nWheel < kMaxWheels ? WheelCompression[nWheel] : 0.0f;
        CMatrix4 S = CMatrix4::Identity();
        S.m[3][0] = steerAxis.x * fCompression;
        S.m[3][1] = steerAxis.y * fCompression;
        S.m[3][2] = steerAxis.z * fCompression;
        const CMatrix4 com = ToMatrix(pPart->PartInfo->m_fUnitMatrix[0]);
        const CMatrix4 relative = ToMatrix(pPart->PartInfo->m_fUnitMatrix[2]);
        // Read from the left: into the mesh frame, turn, shift by the compression, back to the
        // centre of mass, to the wheel's place on the body, then into the world. Without turn and
        // shift the com matrices cancel, leaving the rest pose on the body.
        const CMatrix4 m = com.Multiply(T).Multiply(S).Multiply(com.Inverse()).Multiply(relative).Multiply(B);
        MatrixToBody(pPart->Body, m);
    }
    return true;
}

// The measuring counterpart of AnimateWheels, used by SmoothToRemoteState when there is no remote
// state to follow.
bool CPhysicUnit::UpdateSuspension() {
    CPhysicUnitPart* pBody = GetBodyPart();
    if (pBody == nullptr || pBody->Body == nullptr) return false;
    CMatrix4 B;
    BodyToMatrix(B, pBody->Body);
    const CMatrix4 inverseB = B.Inverse();
    int k = 0;
    for (auto& pPart : Parts) {
        if (!pPart->IsWheel()) continue;
        const int nWheel = k++;
        if (nWheel >= kMaxWheels || pPart->Body == nullptr) continue;
        CMatrix4 wheel;
        BodyToMatrix(wheel, pPart->Body);
        const CMatrix4 W = wheel.Multiply(inverseB);
        // The wheel's x in the body's frame less its x at rest: 0.62 against 0.5 gives 0.12, while
        // 0.45 gives -0.05, stored as 0 because a hanging wheel counts as uncompressed.
        const float fCompression = W.m[3][0] - pPart->PartInfo->m_fUnitMatrix[2][12];
        WheelCompression[nWheel] = fCompression < 0.0f ? 0.0f : fCompression;
    }
    return true;
}

// Passes the stored spawn pose on in game units, since PlaceAt does the scaling and also refills
// the weapons. Clearing Destroyed lets Destroy work on the unit again.
bool CPhysicUnit::Respawn() {
    SetViewMode(1, -1);
    PhysicPose pose;
    pose.position[0] = SpawnPosition.x;
    pose.position[1] = SpawnPosition.y;
    pose.position[2] = SpawnPosition.z;
    pose.rotation[0] = SpawnRotation.x;
    pose.rotation[1] = SpawnRotation.y;
    pose.rotation[2] = SpawnRotation.z;
    pose.rotation[3] = SpawnRotation.w;
    pose.remember = false;
    PlaceAt(pose);
    EmptySeats();
    Health = 1.0f;
    Destroyed = false;
    SpawnTimer = 5.0f;
    return true;
}

// Uses kEmpty, not -1, because other negative values mark a claimed seat: -1 would read as room
// slot 0. The weapon permissions are left as they are.
void CPhysicUnit::EmptySeats() {
    for (CPhysicUnitSeat& seat : Seats) {
        seat.Rider = CPhysicUnitSeat::kEmpty;
        seat.Stamp = 0;
    }
}
