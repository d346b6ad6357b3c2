// The soldiers' thread role, alone in its file so that whatever uses the record links it without
// the list.
#include "soldier/chars/SoldierThread.h"

namespace {

// Made before main, so the thread that runs main owns it.
const platform::ThreadRole s_soldierMainThread;

}  // namespace

const platform::ThreadRole& soldier::MainThread() {
    return s_soldierMainThread;
}
