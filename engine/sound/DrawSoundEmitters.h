#pragma once
// The debug view of the sound emitters, drawn by the frame while g_bShowSoundDebug is on.
class CRenderer;

// Unbinds the textures of stages 0 and 1, turns lighting off and draws one camera-facing circle
// per emitter (see SoundDebug.h for radius and colour). Does nothing while g_bShowSoundDebug is
// off or without a renderer. Returns the number of circles drawn. Main thread.
int DrawSoundEmitters(CRenderer* pRenderer);
