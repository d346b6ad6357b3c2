/*
 * Owns a group of buoyancy spheres, loads them from a record stream and steps them together
 * against the water. Each sphere points back to the set for density and gravity, so the set must
 * outlive their updates. The submerged ratio sums what the latest updates stored.
 */
#include "physics/records/BuoyancySet.h"

#include <utility>

#include "physics/records/MountWorld.h"
#include "physics/records/RecordStream.h"

bool CBuoyancySet::Read(CRecordStream& in) {
    std::int32_t nCount = 0;
    if (!ReadCount(in, CBuoyancySphere::kRecordBytes, nCount)) return false;
    m_spheres.reserve(static_cast<std::size_t>(nCount));
    for (std::int32_t i = 0; i < nCount; ++i) {
        auto pSphere = std::make_unique<CBuoyancySphere>(this);
        if (!pSphere->Read(in)) return false;
        Add(std::move(pSphere));
    }
    return true;
}

void CBuoyancySet::Add(std::unique_ptr<CBuoyancySphere> pSphere) {
    if (pSphere == nullptr) return;
    // A sphere built for another set, or for none, uses this set's density and gravity from here
    // on.
    pSphere->m_pSet = this;
    m_spheres.push_back(std::move(pSphere));
}

CBuoyancySphere* CBuoyancySet::Get(int n) const {
    if (n < 0 || static_cast<std::size_t>(n) >= m_spheres.size()) return nullptr;
    return m_spheres[static_cast<std::size_t>(n)].get();
}

void CBuoyancySet::UpdateAll(const MountWorld& world) {
    // Without water the plane keeps its default y = 0 and would float whatever sinks below it.
    if (!world.bHasWater) return;
    for (const auto& pSphere : m_spheres) pSphere->Update(world);
}

float CBuoyancySet::GetSubmergedRatio() const {
    float fSubmerged = 0.0f;
    float fReference = 0.0f;
    for (const auto& pSphere : m_spheres) {
        // Volumes are summed before dividing, so large spheres weigh more: one under water and one
        // dry, both of radius 1, give 4.19 / 6.28 = 0.67.
        fSubmerged += pSphere->m_fSubmerged;
        fReference += pSphere->m_fRefVolume;
    }
    return fReference != 0.0f ? fSubmerged / fReference : 0.0f;
}
