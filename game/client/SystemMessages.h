#pragma once
// The on-screen system message lines (AddSystemMessage, declared in net/services/SessionScreens.h)
// and the further globals of the in-game source file. Main thread only.
#include <cstdint>
#include <string>
#include <vector>

// The wrapping width of a system message line, in pixels of the message font.
constexpr int kSystemMessageWidth = 900;

// Lines appended by AddSystemMessage, each an independent copy; the frame function draws the first
// and removes it after five seconds.
extern std::vector<std::string> g_SystemMessageLines;

// The names of the maps, filled at start-up (BuildMapNameList) and read by the room screens and
// the room handlers; empty until then.
extern std::vector<std::string> g_MapNames;

// The camera point the physics glue sets for the ridden unit and the client update reads.
struct CCameraPoint {
    int32_t x = 0, y = 0, z = 0;
};
extern CCameraPoint g_CameraPoint;

// The round's marker state: read by the static-object reader, the round handlers, the level clear,
// the beam markers and the HUD's round widget.
struct CMarkerState {
    int32_t nState = 0;
    int32_t nIndex = -1;
    float vFrom[3] = {};
    float vTo[3] = {};
    int32_t nFlag = 0;
};
extern CMarkerState g_MarkerState;
