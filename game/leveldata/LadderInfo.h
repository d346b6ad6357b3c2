#pragma once
// A climbable ladder: the top and bottom frames taken from the ladder mesh's bones, its collision
// nodes and the placed object it belongs to. Made by the level loader, read by soldier movement.
#include "engine/math/Matrix4.h"

#include <vector>

class CBspBrush;
class CStandardMeshObject;

struct LadderInfo {
    CMatrix4 top;                            // identity until found; row-vector convention, scale removed
    CMatrix4 bottom;                         // identity until found
    std::vector<const CBspBrush*> nodes;     // not owned: the climbing volumes of the object's mesh
    CStandardMeshObject* pObject = nullptr;  // not owned: a placed object of the level
};

// The climbable ladders of the level (the application object's list), owned here; filled by the
// level loader on the loading thread, read by the local soldier's movement once g_bLevelLoaded is
// set, freed by ClearGameData. The level containers (game/world) define it.
extern std::vector<LadderInfo*> g_Ladders;
