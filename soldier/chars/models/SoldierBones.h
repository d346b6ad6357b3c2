#pragma once
// The bone indices that both soldier models turn, looked up by name once at construction; a
// missing bone is -1.
#include <cstdint>

class CCharMesh;

struct SoldierBones {
    std::int16_t neck = -1;
    std::int16_t spine1 = -1;
    std::int16_t spine2 = -1;
    std::int16_t pelvis = -1;
};

[[nodiscard]] SoldierBones FindSoldierBones(const CCharMesh& mesh);
// The bone's index, or -1.
[[nodiscard]] std::int16_t FindBoneIndex(const CCharMesh& mesh, const char* szName);
