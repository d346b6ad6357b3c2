#include "net/handlers/tests/fakes/LobbyScreensFake.h"
#include "net/services/GameStateServices.h"
#include "net/session/tests/fakes/SessionScreensFake.h"

#include <cstdarg>
#include <cstdio>
#include <string>

using session_fakes::Calls;

namespace {

// The attribute lets the compiler check the arguments against the format. Text beyond 255
// characters is cut off, so strings of unknown length should not go through here.
__attribute__((format(printf, 1, 2))) void Record(const char* szFormat, ...) {
    char sz[256];
    va_list args;
    va_start(args, szFormat);
    std::vsnprintf(sz, sizeof sz, szFormat, args);
    va_end(args);
    Calls().push_back(sz);
}

}  // namespace

namespace GameServices {

int UnitCount() {
    return lobby_fakes::Get().unitCount;
}
// With unitCount 2, units 0 and 1 are accepted and 2 is refused. The starting count of 0 refuses
// every unit. The text holds just the unit number; the full contents go into snapshots.
bool ApplyUnitSnapshot(int nUnit, const UnitSnapshot& snapshot) {
    if (nUnit < 0 || nUnit >= lobby_fakes::Get().unitCount) return false;
    lobby_fakes::Get().snapshots.emplace_back(nUnit, snapshot);
    Record("UnitSnapshot %d", nUnit);
    return true;
}
void SeatSoldierOnUnit(int nSlot, int nUnit, int nSeat) {
    Record("SeatSoldier %d %d %d", nSlot, nUnit, nSeat);
}
void ApplySlotWeapon(int nSlot, int nWeapon, int nBranch) {
    Record("SlotWeapon %d %d %d", nSlot, nWeapon, nBranch);
}
void SetUnitHealth(int nUnit, int nValue) {
    Record("UnitHealth %d %d", nUnit, nValue);
}
int LocalSoldierLife() {
    return lobby_fakes::Get().localLife;
}
void PlaySoundAtSoldier(int nSlot, int nSound) {
    Record("SoldierSound %d %d", nSlot, nSound);
}
void StopLocalLoopSound() {
    Calls().push_back("StopLocalLoop");
}
void StartLocalLoopSound(int nSound) {
    Record("LocalLoop %d", nSound);
}
bool StartGroundExplosion(const float* p, float fSize, const float* n) {
    if (!lobby_fakes::Get().idleEffects) return false;
    // %g drops trailing zeros, so 2.0f is recorded as "2" and 1.5f as "1.5"; expected texts must
    // match that.
    Record("GroundExplosion %g %g %g %g %g %g %g", p[0], p[1], p[2], fSize, n[0], n[1], n[2]);
    return true;
}
void ShakeCameraByExplosion(const float* p, float fStrength) {
    Record("Shake %g %g %g %g", p[0], p[1], p[2], fStrength);
}
bool StartBigExplosion(const float* p) {
    if (!lobby_fakes::Get().idleEffects) return false;
    Record("BigExplosion %g %g %g", p[0], p[1], p[2]);
    return true;
}
void AddMine(int nKind, int nOwner, int nSerial, const float* p, const float* d, int16_t nItem, float fA,
             float fB) {
    Record("AddMine %d %d %d %g %g %g %g %g %g %d %g %g", nKind, nOwner, nSerial, p[0], p[1], p[2], d[0],
           d[1], d[2], nItem, fA, fB);
}
void RemoveMine(int nSerial) {
    Record("RemoveMine %d", nSerial);
}

}  // namespace GameServices

namespace Hud {

void SetGameValue(int nValue) {
    Record("HudValue %d", nValue);
}
void SetSecondGameValue(int nValue) {
    Record("HudSecondValue %d", nValue);
}
void SetBombSeconds(int nSeconds) {
    Record("HudBomb %d", nSeconds);
}
void AddMessageLine(const char* szText, int r, int g, int b) {
    Record("HudMessage %d %d %d ", r, g, b);
    // The text joins the entry Record has just pushed, so it is neither cut to the buffer nor read
    // as a format.
    Calls().back() += szText;
}

}  // namespace Hud

namespace ShopScreens {

void HideLobbyDialog() {
    Calls().push_back("HideLobbyDialog");
}

}  // namespace ShopScreens
