#pragma once
// The background music's state as the round's events leave it: -1 none, 2 a point was lost, 3 a
// point was won; the timer restarts at 3.0 seconds with every change. No music plays in this
// client (the music step has no work), so nothing else reads them yet. Main thread.
extern int g_nMusicState;
extern float g_fMusicTimer;
