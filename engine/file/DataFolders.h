#pragma once
// The data-folder table: where the installation lies. Eleven Windows paths, each ending with a
// backslash, addressed by number; code that keeps a folder as a number (the folder index of a
// sound description) indexes it. Built once by SetupDataFolders on the main thread before any
// other thread exists, read-only afterwards. Entry 0 is the root, "Z:\Games\Korvane\" for
// example; entries 1 to 10 add a folder name and a backslash to it, in this order:
// g_szSystemDir "System", g_szTextureDir "Texture", g_szMusicDir "Music", g_szSoundDir "Sound",
// g_szMapsDir "Maps", g_szStaticMeshDir "StaticMesh", g_szDataDir "Data", g_szAnimationDir
// "Animation", g_szScriptDir "Script", g_szShadersDir "Shaders".
#include <cstddef>

inline constexpr int kDataFolderCount = 11;
inline constexpr std::size_t kDataFolderSize = 260;
// Longest component of the root accepted ("Z:", "home", "korvane"...).
inline constexpr std::size_t kMaxRootComponent = 127;

extern char g_szBaseDir[kDataFolderSize];
extern char g_szSystemDir[kDataFolderSize];
extern char g_szTextureDir[kDataFolderSize];
extern char g_szMusicDir[kDataFolderSize];
extern char g_szSoundDir[kDataFolderSize];
extern char g_szMapsDir[kDataFolderSize];
extern char g_szStaticMeshDir[kDataFolderSize];
extern char g_szDataDir[kDataFolderSize];
extern char g_szAnimationDir[kDataFolderSize];
extern char g_szScriptDir[kDataFolderSize];
extern char g_szShadersDir[kDataFolderSize];

// Entry nIndex of the table (empty before SetupDataFolders), or null outside 0-10.
[[nodiscard]] const char* GetDataFolder(int nIndex);

// Builds the table from the executable's path (the folder above the one it lies in is the root),
// makes the root the calling thread's folder and mounts the packs of every data folder into
// g_DataManager. Returns 1 when the manager initialised, else 0: also 0, with a line on stderr
// and the table left empty, when the path cannot be read, a component of the root is longer than
// 127 characters or a folder would not fit its 260 characters.
[[nodiscard]] int SetupDataFolders();

// Makes data folder nIndex the calling thread's folder. A table not yet built changes nothing.
// An index outside 0-10 is refused with a line on stderr naming it, and leaves the thread in a
// folder that does not exist: the next relative open fails instead of reading a file of the same
// name from whatever folder was current before.
void SetCurrentDataFolder(int nIndex);

// Start-up of the engine: SetupDataFolders, then InitScript. Returns true; the two steps report
// their own failures (stderr, the script status text). Main thread, once, before other threads.
bool InitEngine();
