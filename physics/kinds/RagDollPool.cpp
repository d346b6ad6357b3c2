// The world's pool of ragdolls: 32 units in a row, ragdoll n for room slot n.
#include <kv/win32/Time.h>

#include "physics/kinds/RagDollUnit.h"
#include "physics/world/PhysicWorld.h"

CPhysicUnit* CPhysicWorld::ActivateRagDoll(int n) {
    if (n < 0) return nullptr;
    std::size_t nFirst = 0;
    while (nFirst < m_units.size() && m_units[nFirst]->Kind != kUnitRagdoll) ++nFirst;
    if (nFirst == m_units.size()) return nullptr;
    const std::size_t i = nFirst + static_cast<std::size_t>(n);
    if (i >= m_units.size() || m_units[i]->Kind != kUnitRagdoll) return nullptr;
    auto* pRagDoll = dynamic_cast<CRagDollUnit*>(m_units[i]);
    if (pRagDoll == nullptr) return nullptr;
    pRagDoll->EnableBodies(true);
    pRagDoll->SetAutoDisable();
    // Counted as active at once, so the callers' limit sees it before the next step.
    pRagDoll->CountEnabledBodies();
    pRagDoll->m_dwStartTime = timeGetTime();
    pRagDoll->m_dwEndTime = 0;
    return pRagDoll;
}

int CPhysicWorld::CountActiveRagDolls() const {
    int nActive = 0;
    for (const CPhysicUnit* pUnit : m_units)
        if (pUnit->Kind == kUnitRagdoll && pUnit->IsActive()) ++nActive;
    return nActive;
}
