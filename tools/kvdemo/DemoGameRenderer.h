#pragma once
// The application's renderer as the demo's views hand it to the effect library and the interface's
// sprites (GetGameRenderer): the view that draws effects or sprites sets it while its device
// objects exist; null otherwise, and then what draws through it (the blob shadows, the level
// icons) draws nothing. Main thread.
class CRenderer;

void SetDemoGameRenderer(CRenderer* pRenderer);
