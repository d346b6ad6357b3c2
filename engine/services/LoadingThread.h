#pragma once
// The loading thread and its loading screen, as far as the debug console's "/map" command uses
// them. The game defines these; tests link recording stand-ins. Main thread only.
#include <cstddef>
#include <cstdint>

inline constexpr std::size_t kMapNameSize = 256;

// The name of the map the loading thread loads next: a folder name below the Maps data folder.
// Written only by a bounded copy; the console refuses names that could leave that folder.
extern char g_szMapName[kMapNameSize];

// Switches to the game's display mode and loads the map's loading-screen images. The argument
// is unused (null). Returns 1.
int16_t PrepareLoadingScreen(void* pUnused);
// Starts the loading thread for g_szMapName when none is known. A thread handle still held
// belongs to a loader that has ended and was not collected yet: it is forgotten and no thread
// starts. The argument is unused (null).
void StartLoadingThread(void* pUnused);
// True when a loader is known (running, or ended and not collected yet): then szName is kept as
// the next map to load (the latest name wins), a running map load is asked to stop, and the map
// loads once the loader has ended. False, with nothing kept, when no loader is known.
[[nodiscard]] bool QueueMapLoad(const char* szName);
