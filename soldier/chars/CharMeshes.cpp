// Freeing the soldiers' character meshes: the engine-data loader's step when a character file
// fails and the soldier list's at exit. The loader defines the pointers themselves.
#include "soldier/chars/CharMeshes.h"

#include "engine/texture/TextureManager.h"
#include "models/char/CharMesh.h"

void FreeCharMeshes() {
    for (int nSide = 0; nSide < 2; ++nSide) {
        delete g_pThirdPersonMesh[nSide];
        g_pThirdPersonMesh[nSide] = nullptr;
        delete g_pFirstPersonMesh[nSide];
        g_pFirstPersonMesh[nSide] = nullptr;
    }
    delete g_pCharTextureManager;
    g_pCharTextureManager = nullptr;
    g_nHeadBone = -1;
}
