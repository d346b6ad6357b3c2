#pragma once
// The walk-through as a recording: its fixtures hand their server the record set here, so a
// program that links the walk-through can run it and keep every line the clients sent and every
// datagram the room host received (the fuzz targets' seed writers do).
#include "tools/kvserver/ReceivedTraffic.h"

namespace kvserver::testing {

// The record the walk-through's servers keep their traffic in; null (the default) keeps none.
[[nodiscard]] ReceivedTraffic* WalkRecording();

// Runs every walk-through case linked into the program with its servers recording into out.
// False (having said why) when a case fails: a failed walk does not send what it should.
[[nodiscard]] bool RecordWalkThrough(const char* szProgram, ReceivedTraffic& out);

}  // namespace kvserver::testing
