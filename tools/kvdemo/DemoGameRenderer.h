#pragma once
// The application's renderer as the demo's views hand it to the effect library (GetGameRenderer):
// the view that draws effects sets it while its device objects exist; null otherwise, and then the
// effects that draw through it (the blob shadows) draw nothing. Main thread.
class CRenderer;

void SetDemoGameRenderer(CRenderer* pRenderer);
