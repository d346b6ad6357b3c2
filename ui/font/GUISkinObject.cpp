// The one skin, made at static initialisation; apart, so that tests can make their own.
#include "game/services/GUISkin.h"

CGUISkin g_GUISkin;
