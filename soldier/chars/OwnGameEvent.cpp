/*
 * Packs an event into a raw byte record and hands it to the session.
 */
#include "soldier/chars/OwnGameEvent.h"

#include <cstring>

#include "physics/services/GlueGame.h"
#include "soldier/services/SoldierSession.h"

namespace {

constexpr int kTailOffset = 28;

}  // namespace

void SendOwnGameEvent(std::int32_t nCode, std::int32_t nValue, float fTail) {
    if (!SessionGlue::HasSession()) return;
    SoldierSession::GameEventRecord record;
    const std::int32_t fields[3] = {SessionGlue::GetOwnSlot(), nCode, nValue};
    // Three 4-byte ints fill bytes 0 to 11; bytes 12 to 27 are not written here.
    std::memcpy(record.bytes, fields, sizeof fields);
    std::memcpy(record.bytes + kTailOffset, &fTail, sizeof fTail);
    SoldierSession::SendGameEvent(record);
}
