/*
 * Gives a vehicle its start, engine and stop sounds, with the entries chosen by the kind of its
 * unit. Start plays one entry once and leaves the engine emitters in the record; Stop looks the
 * entries up again through the kept unit and releases those emitters. Creation hands each record
 * to the sound manager's list under its lock, and the caller gets a plain pointer that does not
 * own it.
 */
#include "physics/glue/VehicleSound.h"

#include <mutex>

#include "engine/sound/SoundLists.h"
#include "engine/sound/SoundManager.h"
#include "engine/sound/SoundState.h"
#include "physics/unit/PhysicUnit.h"

namespace {

constexpr int kEffectList = 0;
constexpr int kVehicleList = 2;
constexpr int kExtraEffect = 124;  // the crackle of a burning vehicle

// GetAABB fills the low corner first and the high corner after it, so an x range of -2 to 4 gives
// a centre of 1.
CVector3 BoxCentre(const CPhysicUnit& unit) {
    float box[6] = {};
    unit.GetAABB(box);
    return CVector3((box[0] + box[3]) * 0.5f, (box[1] + box[4]) * 0.5f, (box[2] + box[5]) * 0.5f);
}

void DeleteVehicleSound(CVehicleSound* pSound) {
    delete pSound;
}

}  // namespace

CVehicleSound::KindSounds CVehicleSound::GetKindSounds(int nKind) {
    switch (nKind) {
        case kUnitCar:
        case kUnitMotorcycle:
            return {0, {3, 2, -1}, 1};
        case kUnitTank:
            return {4, {6, 7, 9}, 5};
        case kUnitAirplane:
            return {11, {14, 13, -1}, 12};
        case kUnitHelicopter:
            return {19, {22, 21, -1}, 20};
        case kUnitBoat:
            return {15, {18, 17, -1}, 16};
        default:
            return {};
    }
}

void CVehicleSound::CreateExtraEmitter() {
    m_pExtra = CreateSoundEmitter(kEffectList, kExtraEffect, CVector3(0.0f, 0.0f, 0.0f));
}

void CVehicleSound::Start(CPhysicUnit* pUnit) {
    if (pUnit == nullptr) return;
    if (g_pSoundManager != nullptr)
        for (CSoundEmitter*& pEmitter : m_pEngine)
            if (pEmitter != nullptr) g_pSoundManager->ReleaseEmitter(pEmitter);
    // Cleared even without a manager and before the kind check, so a kind without sounds keeps no
    // old pointers.
    for (CSoundEmitter*& pEmitter : m_pEngine) pEmitter = nullptr;
    m_pUnit = pUnit;
    const KindSounds sounds = GetKindSounds(pUnit->Kind);
    if (sounds.nStart < 0) return;
    const CVector3 vCentre = BoxCentre(*pUnit);
    (void)PlaySound3D(kVehicleList, sounds.nStart, vCentre, false);
    for (int i = 0; i < kEngineEmitters; ++i)
        if (sounds.nEngine[i] >= 0)
            m_pEngine[i] = CreateSoundEmitter(kVehicleList, sounds.nEngine[i], vCentre);
}

void CVehicleSound::Stop() {
    if (m_pUnit == nullptr) return;
    // Kind and box are read from the unit at this point, so it must still exist when Stop runs.
    const KindSounds sounds = GetKindSounds(m_pUnit->Kind);
    if (sounds.nStop >= 0) (void)PlaySound3D(kVehicleList, sounds.nStop, BoxCentre(*m_pUnit), false);
    for (CSoundEmitter*& pEmitter : m_pEngine) {
        if (pEmitter != nullptr && g_pSoundManager != nullptr) g_pSoundManager->ReleaseEmitter(pEmitter);
        pEmitter = nullptr;
    }
}

CVehicleSound* CreateVehicleSound(bool bExtraEmitter) {
    CSoundManager* pManager = g_pSoundManager;
    if (pManager == nullptr) return nullptr;
    VehicleSoundPtr pSound(new CVehicleSound, &DeleteVehicleSound);
    if (bExtraEmitter) pSound->CreateExtraEmitter();
    // Taken before the move below, which leaves pSound empty.
    CVehicleSound* pRaw = pSound.get();
    std::lock_guard lock(pManager->m_State.lock);
    pManager->m_State.vehicleSounds.push_back(std::move(pSound));
    return pRaw;
}
