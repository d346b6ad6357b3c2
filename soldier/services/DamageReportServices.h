#pragma once
// What the shot manager's damage reports ask of the session: the in-game command that carries a
// hit or a blast to the room, and the protection class kept in a room slot's game state. The game
// defines them over the client session; the soldier tests link recording fakes. Main thread only.
#include <cstdint>

namespace SoldierSession {

// The fields of a damage command (103 a soldier was hit, 104 a physics unit) that the reports
// fill; the sender fields, the type 2, the flag byte 0 and the extension flag 1 are the sender's.
constexpr int kDamageCommandTextBytes = 32;
struct DamageCommandRecord {
    std::int32_t nCommand = 0;
    std::int32_t iReserve[8] = {};
    std::int32_t iExtra[4] = {};
    float fExtra[8] = {};
    char szText[kDamageCommandTextBytes] = {};  // the item code; always terminated
};
// CRequestSender::SendGameCommand with the local player's sender fields; nothing without a session.
void SendDamageCommand(const DamageCommandRecord& record);
// The protection class (0, 1 or 2 as the server keeps it) of room slot nSlot's game state; -1
// without a session or for a slot outside 0..31.
[[nodiscard]] int GetSlotProtectionClass(int nSlot);

}  // namespace SoldierSession
