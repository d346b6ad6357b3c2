// The scope zoom's two values, apart from the zoom key (CharActions.cpp), so that code which only
// reads or resets them links them without the actions.
#include "soldier/chars/ScopeZoom.h"

bool g_bZoomed = false;
float g_fFieldOfView = 60.0f;
