#pragma once
// The light pass's output: how many glow and beam triangles it wrote into g_LightGlowVertices this
// frame (glows first, beams after them). Both are 0 when the pass does not run. Main thread only.

extern int g_nLightGlowTriangles;
extern int g_nLightBeamTriangles;

// Seconds a light takes to fade in or out.
inline constexpr float kLightFadeSeconds = 0.35f;

// Makes control point nIndex blink: its highlight timer becomes 5 seconds. Ignored without a
// loaded level, for a negative index and for an index at or beyond the number of control points.
void FlashControlPoint(int nIndex);
