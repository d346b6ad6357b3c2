#pragma once
// CBuoyancySet: the buoyancy spheres of a unit with the water's density and the gravity their
// force answers. The floater list of an info block is one.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math/Vector3.h"
#include "physics/records/BuoyancySphere.h"
#include "physics/records/MountLists.h"

class CRecordStream;
struct MountWorld;

class CBuoyancySet : public CMountList {
public:
    explicit CBuoyancySet(const char* szName = "FloaterList") : CMountList(szName) {}

    // An int32 count and that many spheres. False, with the reason in the stream, for a short
    // read, a negative count or one the bytes left cannot hold, or a sphere its reader refuses;
    // the spheres read before stay.
    [[nodiscard]] bool Read(CRecordStream& in);
    // Every sphere's step, in list order.
    void UpdateAll(const MountWorld& world);
    // The submerged volume over the reference volume (pi*r^3 a sphere) of all spheres: a fully
    // submerged set reports 4/3; 0 without spheres.
    [[nodiscard]] float GetSubmergedRatio() const;
    // Takes ownership of a sphere made for this set.
    void Add(std::unique_ptr<CBuoyancySphere> pSphere);

    [[nodiscard]] std::int32_t Count() const { return static_cast<std::int32_t>(m_spheres.size()); }
    [[nodiscard]] CBuoyancySphere* Get(int n) const;

    float m_fDensity = 2.0f;
    CVector3 m_gravity{0.0f, -15.0f, 0.0f};
    std::vector<std::unique_ptr<CBuoyancySphere>> m_spheres;
};

class FloaterList : public CBuoyancySet {
public:
    FloaterList() : CBuoyancySet("FloaterList") {}
};
