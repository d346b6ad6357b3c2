// The reload ends a shell-by-shell weapon has heard since its last refill: the reload reaction
// counts them, the local soldier's spawn starts them over. Apart from the update's files, so the
// spawn does not pull the whole update into what links the list. Main thread.
#include "soldier/chars/CharUpdate.h"

std::int32_t g_nShellReloads = 0;
