/*
 * Swaps firing for a log: each FireWeapon call appends its four numbers as text to one shared
 * list, which Get exposes and Reset empties, so a test needs Reset before its own calls.
 */
#include "soldier/chars/fakes/CharCallsFake.h"

#include "soldier/chars/CharUpdate.h"

namespace {
char_calls_fake::State s_charCallsState;  // main thread only
}

char_calls_fake::State& char_calls_fake::Get() {
    return s_charCallsState;
}

void char_calls_fake::Reset() {
    s_charCallsState = State();
}

std::int16_t FireWeapon(CChar*, int nSlot, int nFireVariant, int nEventNumber, int nRemote) {
    s_charCallsState.calls.push_back("FireWeapon " + std::to_string(nSlot) + " " + std::to_string(nFireVariant) +
                                     " " + std::to_string(nEventNumber) + " " + std::to_string(nRemote));
    return 'B';
}
