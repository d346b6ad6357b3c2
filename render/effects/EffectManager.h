#pragma once
// What the effect manager owns besides the pools (EffectPools.h) and the sprite pack
// (SpritePack.h): the effect texture manager and the shell-casing models. Built by InitEffects,
// destroyed by ReleaseEffects (Effects.h).
#include <memory>
#include <vector>

#include "render/effects/Effects.h"

class CPrefabMesh;
class CRenderer;
class CTextureManager;

inline constexpr int kShellModelCount = 4;

// The texture cache of every effect; null outside InitEffects .. ReleaseEffects.
extern CTextureManager* g_pEffectTextureManager;
// The four casing models of the calibres, one slot each; a slot whose export is missing or refused
// is null, and a casing of that model draws nothing. Empty outside InitEffects .. ReleaseEffects.
extern std::vector<std::unique_ptr<CPrefabMesh>> g_ShellModels;
// Loads the four casing models ("Effect\m_shell00.ase" to "m_shell03.ase" of the static-mesh
// folder) into g_ShellModels, after releasing what it held; leaves the texture folder current.
// Loading thread (InitEffects).
void LoadShellModels(CRenderer* pRenderer, CTextureManager* pTextures);
// Empties g_ShellModels, last first.
void ReleaseShellModels();
