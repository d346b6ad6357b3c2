// The zoom target the game application defines; the tests set and read it. A file of its own, so
// that a program with the application takes the real one.
#include "soldier/chars/ScopeZoom.h"

float g_fZoomFieldOfView = 20.0f;
