#pragma once
// The game events the local soldier sends to the room: its own room slot, the event code and the
// code's value as the record's first three ints. Main thread only.
#include <cstdint>

// Sends the event; fTail is the float at byte 28, which only some events carry (0 for the rest).
// Nothing without a session.
void SendOwnGameEvent(std::int32_t nCode, std::int32_t nValue, float fTail = 0.0f);
