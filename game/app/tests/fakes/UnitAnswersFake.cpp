// The client's unit answers as the passes and the keys see them: the units of the settings, by
// index, and the unit each soldier rides. A test of the real answers links the client's units in
// place of this file.
#include <cstdio>
#include <string>

#include "game/app/tests/fakes/AppOwnersFake.h"

using app_fake::Record;

// The soldier's address is the key and is never followed, so a null or unknown pointer simply has
// no entry and answers -1, on foot.
int Owners::GetRiddenUnit(const CChar* pChar) {
    const auto it = app_fake::Get().riddenUnits.find(pChar);
    return it != app_fake::Get().riddenUnits.end() ? it->second : -1;
}
// Nothing is recorded here; a test reads the result back through GetRiddenUnit and m_nRideSeat. A
// negative nUnit puts the soldier on foot: its entry goes and the seat becomes -1, whatever nSeat
// says.
void Owners::SetRiddenUnit(CChar* pChar, int nUnit, int nSeat) {
    if (pChar == nullptr) return;
    // The index is not compared with the units set: with an empty unit list, riding unit 3 makes
    // GetRiddenUnit answer 3 while GetUnitKind(3) answers 0.
    if (nUnit >= 0)
        app_fake::Get().riddenUnits[pChar] = nUnit;
    else
        app_fake::Get().riddenUnits.erase(pChar);
    pChar->m_nRideSeat = nUnit >= 0 ? nSeat : -1;
}
int Owners::GetUnitCount() {
    return static_cast<int>(app_fake::Get().units.size());
}
namespace {
// The pointer goes into the settings' vector, so it holds only until units are added or removed;
// the callers here use it at once.
const app_fake::Settings::Unit* UnitAt(int nUnit) {
    if (nUnit < 0 || nUnit >= static_cast<int>(app_fake::Get().units.size())) return nullptr;
    return &app_fake::Get().units[static_cast<std::size_t>(nUnit)];
}
}  // namespace
// 0 stands for no unit, which a unit left at its defaults (kind 1) can't be mistaken for.
int Owners::GetUnitKind(int nUnit) {
    const auto* p = UnitAt(nUnit);
    return p ? p->kind : 0;
}
// On false both corners keep what the caller had in them.
bool Owners::GetUnitBox(int nUnit, CVector3* pMin, CVector3* pMax) {
    const auto* p = UnitAt(nUnit);
    if (!p) return false;
    *pMin = p->vMin;
    *pMax = p->vMax;
    return true;
}
int Owners::GetUnitDriverTeam(int nUnit) {
    const auto* p = UnitAt(nUnit);
    return p ? p->driverTeam : -1;
}
// Returns how many slots were written, not how many ride: riders 3, 5, 9 with nMax 2 write 3 and 5
// and return 2.
int Owners::GetUnitRiders(int nUnit, int* pSlots, int nMax) {
    const auto* p = UnitAt(nUnit);
    int n = 0;
    if (p)
        for (int nSlot : p->riders)
            if (n < nMax) pSlots[n++] = nSlot;
    return n;
}
// One weapon serves every seat of the unit, so the seat number is ignored. A code longer than the
// buffer is cut: "ABCDE" with nSize 4 gives "ABC".
bool Owners::GetSeatWeaponCode(int nUnit, int, char* szCode, int nSize) {
    const auto* p = UnitAt(nUnit);
    if (!p || p->seatWeapon.empty()) return false;
    std::snprintf(szCode, static_cast<std::size_t>(nSize), "%s", p->seatWeapon.c_str());
    return true;
}
void Owners::SetUnitViewMode(int nUnit, int nMode, int nSeat) {
    Record("SetUnitViewMode " + std::to_string(nUnit) + " " + std::to_string(nMode) + " " +
           std::to_string(nSeat));
}
float Owners::GetUnitHeading(int nUnit) {
    const auto* p = UnitAt(nUnit);
    return p ? p->heading : 0.0f;
}
// Angles are recorded in whole numbers, so a test's text doesn't hang on float noise: 12.6 and
// -30.2 give "SetUnitCameraAngles 13 -30".
void Owners::SetUnitCameraAngles(float fFirst, float fSecond) {
    char sz[80];
    std::snprintf(sz, sizeof sz, "SetUnitCameraAngles %.0f %.0f", fFirst, fSecond);
    Record(sz);
}
void Owners::ApplyMotorcycleKick(int nUnit) {
    Record("ApplyMotorcycleKick " + std::to_string(nUnit));
}
// The call is recorded even when the setting makes it answer false, so a refused seat change still
// shows in the list.
bool Owners::SetLocalSeat(int nUnit, int nSeat) {
    Record("SetLocalSeat " + std::to_string(nUnit) + " " + std::to_string(nSeat));
    return app_fake::Get().bSetLocalSeat;
}
void Owners::SetLocalRideUnit(int nUnit) {
    Record("SetLocalRideUnit " + std::to_string(nUnit));
}
void Owners::StartVehicleSound(int nUnit) {
    Record("StartVehicleSound " + std::to_string(nUnit));
}
void Owners::StopVehicleSound(int nUnit) {
    Record("StopVehicleSound " + std::to_string(nUnit));
}
// Copies the settings without changing them, so a second call gives the same four values; without
// a seat body the caller's array stays as it was.
bool Owners::TakeSeatShotValues(int, int, int values[4]) {
    if (!app_fake::Get().bSeatBody) return false;
    for (int i = 0; i < 4; ++i) values[i] = app_fake::Get().seatValues[i];
    return true;
}
