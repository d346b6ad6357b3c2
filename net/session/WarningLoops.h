#pragma once
// The looping sounds the network code keeps a handle of (g_nTimedSoundHandle and
// g_nNetworkSoundHandles): the warning loops of low health and of a damaged vehicle among them.
// Main thread only.

// Ends each of those sounds that plays (CSoundManager::StopSample) and marks its handle stopped
// (-1). Without a sound manager nothing can play, and the handles are only marked.
void StopWarningLoops();
