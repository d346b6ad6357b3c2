#include "engine/sound/SoundState.h"

SoundState& GetSoundState() {
    // Built on first use and kept to the end of the process, so emitters and samples released by
    // other objects' destructors at exit still find it.
    static SoundState* s_pState = new SoundState();
    return *s_pState;
}
