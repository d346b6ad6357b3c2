// The state send period, in a file of its own: the units' movement updates read it too, and the
// programs that link the units without the soldier's state sending take it from here.
#include "physics/services/GlueFrame.h"

float g_fSendStateInterval = 0.2f;
