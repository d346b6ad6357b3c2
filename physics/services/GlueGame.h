#pragma once
// What the physics glue needs of the game application and the network session: the camera
// shake, the unit the local player rides, the session's slots and teams, and the in-game command
// sender. The game and network code define these, and the glue's tests link recording fakes.
// Main thread only.
class CPhysicUnit;

// The unit the local player rides; null on foot. Set by the ride command, cleared by the alight
// command and by Physic::ResetAllUnits. Defined by the glue (physics/glue/Tables.cpp).
extern CPhysicUnit* g_pLocalRideUnit;

// Queues a camera shake impulse (strength taken as its absolute value): 1, or 0 for a kind
// outside 0..5. The game world defines it.
int AddCameraShake(int kind, float strength, float rate, float lifetime, float decay, float phase);

namespace SessionGlue {
// True while a network session exists (g_pClientSession).
[[nodiscard]] bool HasSession();
// The session's observer flag; false without a session.
[[nodiscard]] bool IsObserver();
// The local player's own room slot; -1 without a session.
[[nodiscard]] int GetOwnSlot();
}  // namespace SessionGlue

// The fields of an in-game command the glue fills (GameCommandRecord), sent with
// CRequestSender::SendGameCommand as request 0x7530.
struct GameCommandRecord {
    int nType = 2;
    int nCommand = 0;  // 102 repair, 201 seat change, 500 damage
    int iReserve0 = 0;
    int iReserve1 = 0;
    int iValues[4] = {};
};
namespace CommandGlue {
// CRequestSender::SendGameCommand of the session; without a server the command applies locally.
void SendGameCommand(const GameCommandRecord& record);
}  // namespace CommandGlue
