// The level's objects the frame's update passes move: the decoration layers culled for the camera
// and the three flag prefabs waving. Main thread, while a level is loaded.
#include "engine/services/GameGlobals.h"
#include "game/app/AppOwners.h"
#include "game/leveldata/LevelDrawables.h"
#include "models/deco/Decoration.h"
#include "models/prefab/PrefabMesh.h"
#include "render/services/PassServices.h"

void Owners::CullDecorations() {
    for (CDecoration* pLayer : g_Decorations)
        if (pLayer != nullptr) (void)pLayer->Cull(g_fFrameTime, &g_Frustum);
}

void Owners::AnimateFlags(float fFrameTime) {
    for (CPrefabMesh* pFlag : g_pFlagPrefabs) {
        if (pFlag == nullptr) continue;
        (void)pFlag->AdvanceTime(fFrameTime);
        (void)pFlag->Animate();
        (void)pFlag->UpdateVertices(0);
    }
}
