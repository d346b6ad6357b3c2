// The bone tables of a soldier hit.
#include "soldier/chars/ShotHitZones.h"

#include <cstring>

#include <kv/crt/StrCompat.h>

#include "game/tables/ItemData.h"
#include "soldier/chars/ShotEvent.h"

namespace {

struct BoneZone {
    const char* szBone;
    int nZone;
};

// Names not listed give zone 1, as do the trunk bones.
constexpr BoneZone kBoneZones[] = {
    {"Bip01_Neck", 0},       {"Bip01_Head", 0},      {"Bip01_Spine2", 2},     {"Bip01_L_Clavicle", 3},
    {"Bip01_R_Clavicle", 4}, {"Bip01_L_UpperArm", 5}, {"Bip01_R_UpperArm", 6}, {"Bip01_L_ForeArm", 7},
    {"Bip01_L_Hand", 7},     {"Bip01_L_Finger0", 7},  {"Bip01_R_ForeArm", 8},  {"Bip01_R_Hand", 8},
    {"Bip01_R_Finger0", 8},  {"Bip01_L_Thigh", 9},    {"Bip01_R_Thigh", 10},   {"Bip01_L_Calf", 11},
    {"Bip01_L_Foot", 11},    {"Bip01_L_Toe0", 11},    {"Bip01_R_Calf", 12},    {"Bip01_R_Foot", 12},
    {"Bip01_R_Toe0", 12},
};

// The damage class groups: the trunk always 1; the upper body 1 and the left arm 2, both 3 for a
// close-combat blow; every other name 2.
constexpr const char* kTrunkBones[] = {"Bip01_Neck",   "Bip01_Spine",   "Bip01_Spine1",  "Bip01",
                                       "Bip01_Footsteps", "Bip01_Pelvis", "Bip01_L_Thigh", "Bip01_R_Thigh"};
constexpr const char* kUpperBodyBones[] = {"Bip01_Spine2", "Bip01_L_Clavicle", "Bip01_R_Clavicle"};
constexpr const char* kLeftArmBones[] = {"Bip01_L_UpperArm", "Bip01_L_ForeArm", "Bip01_L_Hand"};

template <std::size_t N>
bool IsOneOf(const char* szBone, const char* const (&names)[N]) {
    for (const char* szName : names)
        if (_stricmp(szBone, szName) == 0) return true;
    return false;
}

// A close-combat blow: a hand weapon of code "DG01".
bool IsCloseCombat(const ShotEvent& shot, const ItemData* pWeapon) {
    return shot.kind == 1 && pWeapon != nullptr && std::strcmp(pWeapon->Code, "DG01") == 0;
}

}  // namespace

int GetBoneHitZone(const char* szBone) {
    if (szBone == nullptr) return 1;
    for (const BoneZone& entry : kBoneZones)
        if (std::strcmp(szBone, entry.szBone) == 0) return entry.nZone;
    return 1;
}

int GetHitDamageClass(const char* szBone, const ShotEvent& shot, const ItemData* pWeapon) {
    if (szBone == nullptr) return 2;
    if (_stricmp(szBone, "Bip01_Head") == 0) return 0;
    if (IsOneOf(szBone, kTrunkBones)) return 1;
    if (IsOneOf(szBone, kUpperBodyBones)) return IsCloseCombat(shot, pWeapon) ? 3 : 1;
    if (IsOneOf(szBone, kLeftArmBones)) return IsCloseCombat(shot, pWeapon) ? 3 : 2;
    return 2;
}
