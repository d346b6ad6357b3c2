/*
 * Runs a fixed table of names through DeleteTreeInside, with g_szSoundDir as the root.
 */
#include "engine/sound/DeleteOldSoundFiles.h"

#include "engine/file/DataFolders.h"

#include <kv/fs/DeleteTree.h>

bool DeleteOldSoundFiles() {
    if (g_szSoundDir[0] == '\0') return true;
    SetCurrentDataFolder(4);
    static constexpr const char* kNames[] = {"Ambient.txt", "Effect.txt", "Vehicle.txt", "Weapons.txt", "Ambient",
                                             "Common",      "Vehicle",    "Player",      "Vehicles",    "Weapons"};
    // Results are dropped, so a name that fails neither stops the later ones nor changes the
    // returned true.
    for (const char* szName : kNames) (void)platform::fs::DeleteTreeInside(g_szSoundDir, szName);
    return true;
}
