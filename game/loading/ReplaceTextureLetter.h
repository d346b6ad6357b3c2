#pragma once
// The team colour of the soldiers' meshes is one letter of their texture file names, the letter
// just before the ".dds" extension. Used when the engine data build the second team's meshes and
// when a map switches the skins of the channel and game mode.
class CMeshMaterial;
class CCharMesh;

// Walks the material and, recursively, its sub-materials: where the texture file name contains
// szText, the character five places before the end of the name becomes cLetter and the loaded
// texture is dropped, so the next LoadTextures loads it by the new name. Names shorter than five
// characters are left alone. Returns how many names changed.
int ReplaceTextureLetter(CMeshMaterial* pMaterial, const char* szText, char cLetter);
// ReplaceTextureLetter on the material of every node of the mesh; returns how many names changed.
int ReplaceTextureLetter(CCharMesh* pMesh, const char* szText, char cLetter);
