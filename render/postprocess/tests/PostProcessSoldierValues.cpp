// The local soldier's values the scene pass under the chain reads, which the client's soldier code
// defines: no own soldier, no zoom, the default field of view. Shared by the chain's tests and its
// benchmark, which draw no soldier.
#include "soldier/chars/SoldierList.h"
#include "soldier/services/LocalControlValues.h"

CChar* g_pLocalChar = nullptr;
bool g_bZoomed = false;
float g_fFieldOfView = 60.0f;
