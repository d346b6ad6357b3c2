#pragma once
// The soldier state frames (0x3100) of the room's members as a test's stand-in member reads and
// writes them: the 72-byte record of the client's own writer, one block behind its length, the
// payload scrambled with the client key.
#include "net/keys/SessionKeys.h"
#include "net/session/PeerRecords.h"
#include "tools/kvserver/FrameCodec.h"

#include <cstring>
#include <string>
#include <vector>

namespace kvserver_test {

constexpr int16_t kStateCommand = 0x3100;

// The payload of a 0x3100 frame carrying this record.
inline std::string StatePayload(const CharStateRecord& r) {
    BYTE bytes[kCharStateBytes];
    WriteCharState(r, bytes);
    std::string payload = {static_cast<char>(kCharStateBytes), 0};
    payload.append(reinterpret_cast<const char*>(bytes), sizeof bytes);
    for (char& c : payload) c = static_cast<char>(c ^ static_cast<char>(kClientKey));
    return payload;
}

// The data frame of a member's state: from the member of this id and slot in this room.
inline std::string StateFrame(const CharStateRecord& r, int16_t nSenderId, int16_t nRoom) {
    kvserver::FrameHeader h;
    h.nType = kvserver::kFrameData;
    h.nSenderId = nSenderId;
    h.nRoom = nRoom;
    h.nSenderIndex = r.slotIndex;
    h.nCommand = kStateCommand;
    const std::string payload = StatePayload(r);
    const std::vector<uint8_t> bytes = kvserver::BuildDataFrame(
        h, reinterpret_cast<const uint8_t*>(payload.data()), static_cast<int>(payload.size()));
    return std::string(bytes.begin(), bytes.end());
}

// The soldier state of a 0x3100 frame a member received; false for anything else.
inline bool ReadStateFrame(const std::string& frame, kvserver::FrameHeader& h, CharStateRecord& r) {
    if (!kvserver::ParseFrame(reinterpret_cast<const uint8_t*>(frame.data()), static_cast<int>(frame.size()),
                              h) ||
        h.nType != kvserver::kFrameData || h.nCommand != kStateCommand ||
        frame.size() != 28u + 2u + kCharStateBytes)
        return false;
    std::string payload = frame.substr(28);
    for (char& c : payload) c = static_cast<char>(c ^ static_cast<char>(kClientKey));
    if (payload[0] != static_cast<char>(kCharStateBytes) || payload[1] != 0) return false;
    BYTE bytes[kCharStateBytes];
    std::memcpy(bytes, payload.data() + 2, sizeof bytes);
    ReadCharState(bytes, r);
    return true;
}

}  // namespace kvserver_test
