#pragma once
// CBuoyancySphere: one sphere fixed to a body that measures how deep it lies under the water plane
// each step and pushes the body up by the submerged volume, at the submerged cap's centroid, with a
// drag on vertical motion only.
#include <ode/ode.h>

#include "engine/math/Vector3.h"

class CBuoyancySet;
class CRecordStream;
struct MountWorld;

class CBuoyancySphere {
public:
    static constexpr int kRecordBytes = 256 + 256 + 3 * 4;

    // pSet is the set whose density and gravity the force uses (none: density 2, gravity -15 on
    // y); CBuoyancySet::Add takes the sphere into the set.
    explicit CBuoyancySphere(CBuoyancySet* pSet = nullptr);
    CBuoyancySphere(const CBuoyancySphere&) = delete;
    CBuoyancySphere& operator=(const CBuoyancySphere&) = delete;

    // Body and node names, radius, drag coefficient, density factor. False, with the reason in the
    // stream, for a short read, a value that is not finite, a radius not above 0 or a density factor
    // below 0: one bad force would spread through the contacts to every body of the world.
    [[nodiscard]] bool Read(CRecordStream& in);
    // Binds the sphere to its body with its centre at the matrix's translation (body frame); a null
    // body unbinds it.
    void Bind(dBodyID body, const float* pMatrix16);
    // One step against the world's water plane (nothing without a body or on a disabled body).
    void Update(const MountWorld& world);
    // Stores r with the reference volume pi*r^3 and the area pi*r^2.
    void SetRadius(float r);
    void SetOffset(float x, float y, float z);

    // The submerged volume of a sphere of radius r whose centre lies fDistance above the water.
    [[nodiscard]] static float SubmergedVolume(float r, float fDistance);
    // How far the submerged part's centroid lies from the centre along the water normal.
    [[nodiscard]] static float CentroidOffset(float r, float fDistance);

    CVector3 m_offset;  // body frame, rigid-body units
    CVector3 m_centre;  // world
    char m_szBodyName[256] = {};
    char m_szNodeName[256] = {};
    dBodyID m_body = nullptr;
    float m_fRadius = 0.0f;
    float m_fDrag = 0.06f;
    float m_fDensity = 1.0f;
    float m_fRefVolume = 0.0f;
    float m_fArea = 0.0f;
    float m_fSubmerged = 0.0f;
    CVector3 m_normal;
    float m_fDistance = 0.0f;
    float m_fWetArea = 0.0f;
    CVector3 m_drag;
    CVector3 m_velocity;
    CVector3 m_buoyancy;
    CVector3 m_buoyancyCentre;
    CBuoyancySet* m_pSet = nullptr;
};
