#pragma once
// CUnitWing: one lifting surface of a unit. Every step it turns the airflow over the surface into
// lift and drag from the airfoil rows, and, with a flap, a second force from the surface turned
// by the controller's first value.
#include <ode/ode.h>

#include "engine/math/Vector3.h"
#include "physics/records/UnitController.h"

class CRecordStream;
struct MountWorld;

class CUnitWing : public CUnitController {
public:
    static constexpr int kRecordBytes = kBlockBytes + 256 + 256 + 3 * 4;

    CUnitWing();

    // The controller block, the body and node names, the area, the flap area and one unused
    // float. False, with the reason in the stream, for a short read or a value that is not finite.
    [[nodiscard]] bool Read(CRecordStream& in);
    // Rows 0 to 2: the surface's axes on the body; row 3: where the force acts, body frame, in
    // rigid-body units.
    void SetLocalFrame(const float* pMatrix16);
    // Binds the wing to its body with its frame on it; a null body unbinds it.
    void Bind(dBodyID body, const float* pMatrix16);
    // One step's lift and drag (nothing without a body, on a disabled body, below 0.01 game units
    // of travel in the step, or at an angle of attack outside the rows).
    void ApplyForces(const MountWorld& world);

    dBodyID m_body = nullptr;
    float m_localFrame[16];
    CVector3 m_lift;  // of the last step, for display
    CVector3 m_drag;
    CVector3 m_force;
    char m_szBodyName[256] = {};
    char m_szNodeName[256] = {};
    float m_fArea = 0.0f;
    float m_fFlapArea = 0.0f;  // 0: no flap
    float m_fSpare = 0.0f;     // read, not used by the force

private:
    // The surface with normal n: false when the angle of attack lies outside the rows.
    bool ApplySurface(const MountWorld& world, const CVector3& wind, float fTravel, const CVector3& normal,
                      float fArea);
};
