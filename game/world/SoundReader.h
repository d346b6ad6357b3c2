#pragma once
// "Sound.dat": the map's looping ambient sounds, each a wave played by a 3D emitter at a position
// within a radius; and the map's theme and 2D ambient loop chosen by the room's map number.
// Loading thread.
#include "game/world/MapFileSyntax.h"

#include <cstdint>
#include <vector>

// One entry of the file.
struct AmbientSoundDesc {
    CTransform transform;
    float radius = 100.0f;
    char path[256] = {};  // relative to the Sound folder
};

// The theme kind and the sound of the ambient list (-1: none) of a room's map number.
struct MapTheme {
    int nThemeKind;
    int nAmbientSound;
};
[[nodiscard]] MapTheme MapThemeOf(int nMapNumber);

// Ends the loading screen's ambient loop, picks the theme and the 2D ambient loop when a session
// exists, switches the music off and places one emitter per entry of the file (a wave that
// cannot be loaded logs "DataLoad::ReadSound Error" on the Game channel; the others still play).
// Deletes the obsolete loose sound files when the file was read. Always 1.
int16_t ReadSound(const char* szMapName);

// The entries of the file's lines (tests and fuzzing).
void ReadSoundLines(IMapLineSource& source, std::vector<AmbientSoundDesc>& entries);
