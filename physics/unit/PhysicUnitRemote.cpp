// Following the states other players send for a unit: the body is pulled a step at a time toward
// the last state received, trailing it by about 285 ms, so the pose moves smoothly between the
// states however unevenly they arrive.
#include <kv/win32/Time.h>

#include "physics/records/PhysicMath.h"
#include "physics/unit/PhysicUnit.h"

namespace {

// The smoothing follows the sender's clock this far behind its last state, in ms.
constexpr std::uint32_t kTrailShortest = 280;
constexpr std::uint32_t kTrailLongest = 300;
constexpr std::uint32_t kTrailReset = 290;
constexpr std::uint32_t kStepMs = 10;
// A remote state lapses this long after it arrived, in local ms.
constexpr std::uint32_t kStateLifetime = 300;

}  // namespace

void CPhysicUnit::SmoothToRemoteState() {
    if (!HasRemoteState) {
        (void)UpdateSuspension();
    } else {
        // Unsigned differences: the window holds across the wrap of either clock.
        const std::uint32_t nBehind = RemoteStateTime - LastSmoothTime;
        if (nBehind < kTrailShortest || nBehind > kTrailLongest)
            LastSmoothTime = RemoteStateTime - kTrailReset;
        float r = 1.0f;
        if (static_cast<std::int32_t>(RemoteStateTime - (LastSmoothTime + kStepMs)) > 0) {
            r = static_cast<float>(kStepMs) / static_cast<float>(RemoteStateTime - LastSmoothTime);
            LastSmoothTime += kStepMs;
        } else {
            LastSmoothTime = RemoteStateTime;
        }
        CPhysicUnitPart* pBody = GetBodyPart();
        if (pBody != nullptr && pBody->Body != nullptr) {
            const dReal* p = dBodyGetPosition(pBody->Body);
            const dReal* q = dBodyGetQuaternion(pBody->Body);
            const CQuaternion current(static_cast<float>(q[1]), static_cast<float>(q[2]),
                                      static_cast<float>(q[3]), static_cast<float>(q[0]));
            const CQuaternion blended = current.Slerp(RemoteRotation, r);
            float pose[3];
            for (int i = 0; i < 3; ++i) pose[i] = Lerp(static_cast<float>(p[i]), RemotePosition[i], r);
            const dReal* v = dBodyGetLinearVel(pBody->Body);
            dBodySetLinearVel(pBody->Body, Lerp(static_cast<float>(v[0]), RemoteLinearVelocity[0], r),
                              Lerp(static_cast<float>(v[1]), RemoteLinearVelocity[1], r),
                              Lerp(static_cast<float>(v[2]), RemoteLinearVelocity[2], r));
            for (int i = 0; i < kMaxWheels; ++i)
                WheelCompression[i] = Lerp(WheelCompression[i], RemoteWheelCompression[i], r);
            WheelSpeed = Lerp(WheelSpeed, RemoteWheelSpeed, r);
            Throttle = Lerp(Throttle, RemoteThrottle, r);
            Steer = LerpAngle(Steer, RemoteSteer, r);
            SetBodyPose(pose[0], pose[1], pose[2], blended.x, blended.y, blended.z, blended.w);
            (void)AnimateWheels();
        }
        if (timeGetTime() - RemoteArrivalTime > kStateLifetime) HasRemoteState = false;
    }
    // Other riders' turrets follow the angles their owners sent.
    for (int i = 0; i < GetNumRide(); ++i) {
        if (Seats[i].Rider < 0 || i == LocalSeat) continue;
        CPhysicBodyInfo* pWeaponBody = GetSeatBody(i);
        if (pWeaponBody == nullptr) continue;
        for (CBodyAxisInfo& axis : pWeaponBody->m_axis) {
            axis.m_fPreviousAngle = axis.m_fAngle;
            axis.m_fAngle = LerpAngle(axis.m_fAngle, axis.m_fTargetAngle, 0.1f);
        }
    }
}

void CPhysicUnit::ClearRemoteState() {
    HasRemoteState = false;
    RemoteTurretUpdated = false;
    RemoteArrivalTime = 0;
    RemoteSeat = -1;
    RemoteStateTime = 0;
    LastSmoothTime = 0;
    RemoteThrottle = 0.0f;
    RemoteSteer = 0.0f;
    for (float& f : RemoteWheelCompression) f = 0.0f;
    RemoteWheelSpeed = 0.0f;
}
