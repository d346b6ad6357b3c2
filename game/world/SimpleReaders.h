#pragma once
// The record files of a map that need no models: "Occlusion.dat" (invisible occluding
// rectangles), "Cable.dat" (cables hung between two points) and "Light.dat" (omni and spot
// lights). No file-code check; a missing file is no error. Loading thread.
#include "game/world/MapFileSyntax.h"

#include <cstdint>
#include <vector>

class CCableManager;
struct Light;
struct Occlusion;

// Appends one record to g_Occlusions per Scale line. 1; 0 when the file is missing.
[[nodiscard]] int16_t ReadOcclusion();
// Creates g_pCableManager with one cable per Name line, builds it and makes its buffer. 1; 0,
// leaving the manager null, when the file is missing.
[[nodiscard]] int16_t ReadCable();
// Appends one light to g_Lights per Name line. 1; 0 when the file is missing.
[[nodiscard]] int16_t ReadLight();

// The most points one cable may have: more could never fit the cables' 2000 vertices; fewer
// than 2 make no curve.
inline constexpr int kMinCableSegments = 2;
inline constexpr int kMaxCableSegments = 999;

// The key lines alone (tests and fuzzing). A cable whose segment count is outside 2 to 999 is not
// stored (a log line names it).
void ReadOcclusionLines(IMapLineSource& source, std::vector<Occlusion*>& occlusions);
void ReadCableLines(IMapLineSource& source, CCableManager& manager);
void ReadLightLines(IMapLineSource& source, std::vector<Light*>& lights);
