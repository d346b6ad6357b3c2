#pragma once
// The physics glue's unit records as the request sender takes them: the glue writes its unit
// update (peer command 0x3201) and its 68-byte unit state (request 0x7511) as bytes, the request
// sender writes them from its own records. These read the glue's bytes back into those records,
// so that what the sender writes is what the glue wrote (bar the slot and the clock, which the
// sender stamps itself).
#include <cstdint>

#include "net/session/PeerRecords.h"
#include "net/session/RequestSender.h"
#include "physics/services/GlueFrame.h"

// The update record of nLength bytes: the head, then the pose, the drive value and wheels, and the
// seat block as its flags say. False, *pOut partly filled, when the record is shorter than its
// flags say or null.
[[nodiscard]] bool ReadGlueUnitUpdate(const std::uint8_t* pRecord, int nLength, UnitUpdateRecord* pOut);
// The state record: position, orientation, the 18 wheel bytes and four seats' turret angles.
[[nodiscard]] UnitStateRecord ReadGlueUnitState(const std::uint8_t (&record)[kUnitStateRecordBytes]);
