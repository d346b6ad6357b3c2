#pragma once
// The firing code's records as the session sends them: a fresh fire record (0x3400) or charge
// record (0x7520) from the firing code's fields, every other field at its start value, so that
// nothing of a record received from a peer goes out again.
#include "net/session/PeerRecords.h"
#include "net/session/RequestSender.h"
#include "soldier/services/FiringServices.h"

namespace FiringRecords {
[[nodiscard]] ShotRecord ToShotRecord(const SoldierSession::WeaponFireRecord& record);
[[nodiscard]] BombEventRecord ToBombEvent(const SoldierSession::ChargeRecord& record);
}  // namespace FiringRecords
