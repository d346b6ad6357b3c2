/*
 * Resolves the bones by exact name, so later pose code can work with plain indices.
 */
#include "soldier/chars/models/SoldierBones.h"

#include "models/char/CharMesh.h"

std::int16_t FindBoneIndex(const CCharMesh& mesh, const char* szName) {
    // The 16-bit result holds indices up to 32767.
    return static_cast<std::int16_t>(mesh.FindBone(szName));
}

SoldierBones FindSoldierBones(const CCharMesh& mesh) {
    SoldierBones bones;
    bones.neck = FindBoneIndex(mesh, "Bip01_Neck");
    bones.spine1 = FindBoneIndex(mesh, "Bip01_Spine1");
    bones.spine2 = FindBoneIndex(mesh, "Bip01_Spine2");
    bones.pelvis = FindBoneIndex(mesh, "Bip01_Pelvis");
    return bones;
}
