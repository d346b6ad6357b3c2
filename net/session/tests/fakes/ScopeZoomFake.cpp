// The scope zoom globals the soldier code defines; the tests set and read them.
#include "soldier/chars/ScopeZoom.h"

bool g_bZoomed = false;
float g_fFieldOfView = 60.0f;
