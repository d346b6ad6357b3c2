// The mount lists' share of the unit's control, update and step: wings, thrusters, node
// animators and buoyancy spheres, driven in the order the unit kinds rely on.
#include "physics/records/BuoyancySet.h"
#include "physics/records/MountLists.h"
#include "physics/records/MountWorld.h"
#include "physics/unit/PhysicUnit.h"
#include "physics/world/PhysicWorld.h"

void CPhysicUnit::ApplySeatMountInput(const UnitControlInput& input) {
    if (Info && Info->m_pSeatMountList) Info->m_pSeatMountList->SetInputSeat(LocalSeat, input);
}

void CPhysicUnit::ApplyVehicleInput(const UnitControlInput& input) {
    if (!Info) return;
    if (Info->m_pActuatorList) Info->m_pActuatorList->SetInputAll(input);
    if (Info->m_pEngineList) Info->m_pEngineList->SetInputAll(input);
}

void CPhysicUnit::UpdateMounts(float fElapsed) {
    if (!Info) return;
    if (Info->m_pEngineList) Info->m_pEngineList->UpdateAll(fElapsed);
    if (Info->m_pSeatMountList) {
        std::uint32_t nRidden = 0;
        for (int i = 0; i < kMaxSeats; ++i)
            if (Seats[i].Rider >= 0) nRidden |= 1u << i;
        Info->m_pSeatMountList->UpdateAll(fElapsed, nRidden);
    }
    if (Info->m_pActuatorList) Info->m_pActuatorList->UpdateAll(fElapsed);
}

void CPhysicUnit::StepMounts() {
    if (!Info || World == nullptr) return;
    MountWorld world;
    world.fScale = World->m_fScale;
    world.fStepSize = World->m_fStepSize;
    world.pAirfoilRows = &World->m_airfoil;
    world.bHasWater = World->m_bHasWater != 0;
    world.waterPlane = World->m_waterPlane;
    if (Info->m_pActuatorList) Info->m_pActuatorList->ApplyAll(world);
    if (Info->m_pEngineList) Info->m_pEngineList->ApplyAll(world);
    // Without water the plane stays at its default height and would float every unit below it.
    if (world.bHasWater && Info->m_pFloaterList) Info->m_pFloaterList->UpdateAll(world);
}
