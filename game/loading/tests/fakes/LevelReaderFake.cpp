// The loader's default job for the loading tests, which do not link the map readers: a separate
// file, so a test that links the real level loader never pulls this one in.
#include "game/loading/LoadingThread.h"
#include "game/loading/tests/fakes/LoadingOwnersFake.h"

int16_t ReadLevelData(const char* szMapName) {
    return owners_fake::FakeReadLevelData(szMapName);
}

// The fake loads no level, so nothing is due on the main thread.
void HandOverLevel() {}
