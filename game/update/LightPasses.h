#pragma once
// The light pass's output: g_nLightGlowTriangles and g_nLightBeamTriangles, the glow and beam
// triangles it wrote into g_LightGlowVertices this frame (declared beside the array).
#include "game/leveldata/LevelDrawables.h"

// Seconds a light takes to fade in or out.
inline constexpr float kLightFadeSeconds = 0.35f;

// Makes control point nIndex blink: its highlight timer becomes 5 seconds. Ignored without a
// loaded level, for a negative index and for an index at or beyond the number of control points.
void FlashControlPoint(int nIndex);
