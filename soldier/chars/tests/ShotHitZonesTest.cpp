// The bone tables of a soldier hit: the zone by the exact bone name, the damage class by the name
// in any case and by the weapon.
#include <gtest/gtest.h>

#include <cstring>

#include "game/tables/ItemData.h"
#include "soldier/chars/ShotEvent.h"
#include "soldier/chars/ShotHitZones.h"

namespace {

// A weapon record that only carries its code, as the class look-up reads it.
ItemData HitZoneWeapon(const char* szCode) {
    ItemData item{};
    std::strncpy(item.Code, szCode, sizeof item.Code - 1);
    item.Kind = 3;
    return item;
}

}  // namespace

TEST(ShotHitZones, ZoneAndClassOfEachBone) {
    const ItemData knife = HitZoneWeapon("DG01");
    const ItemData rifle = HitZoneWeapon("DR01");
    const ItemData cannon = HitZoneWeapon("FG01");
    ShotEvent hand;
    hand.kind = 1;
    ShotEvent seat;
    seat.kind = 0;
    struct Case {
        const char* szBone;
        int nZone;
        int nKnife;   // hand weapon "DG01"
        int nRifle;   // any other hand weapon
        int nCannon;  // a vehicle weapon, even one coded "DG01"
    };
    const Case cases[] = {
        {"Bip01_Head", 0, 0, 0, 0},         {"Bip01_Neck", 0, 1, 1, 1},
        {"Bip01", 1, 1, 1, 1},              {"Bip01_Footsteps", 1, 1, 1, 1},
        {"Bip01_Pelvis", 1, 1, 1, 1},       {"Bip01_Spine", 1, 1, 1, 1},
        {"Bip01_Spine1", 1, 1, 1, 1},       {"Bip01_Spine2", 2, 3, 1, 1},
        {"Bip01_L_Clavicle", 3, 3, 1, 1},   {"Bip01_R_Clavicle", 4, 3, 1, 1},
        {"Bip01_L_UpperArm", 5, 3, 2, 2},   {"Bip01_R_UpperArm", 6, 2, 2, 2},
        {"Bip01_L_ForeArm", 7, 3, 2, 2},    {"Bip01_L_Hand", 7, 3, 2, 2},
        {"Bip01_L_Finger0", 7, 2, 2, 2},    {"Bip01_R_ForeArm", 8, 2, 2, 2},
        {"Bip01_R_Hand", 8, 2, 2, 2},       {"Bip01_R_Finger0", 8, 2, 2, 2},
        {"Bip01_L_Thigh", 9, 1, 1, 1},      {"Bip01_R_Thigh", 10, 1, 1, 1},
        {"Bip01_L_Calf", 11, 2, 2, 2},      {"Bip01_L_Foot", 11, 2, 2, 2},
        {"Bip01_L_Toe0", 11, 2, 2, 2},      {"Bip01_R_Calf", 12, 2, 2, 2},
        {"Bip01_R_Foot", 12, 2, 2, 2},      {"Bip01_R_Toe0", 12, 2, 2, 2},
        // The class ignores case, the zone does not: the lower-case upper spine is an unlisted zone.
        {"bip01_spine2", 1, 3, 1, 1},       {"BIP01_HEAD", 1, 0, 0, 0},
        {"bip01_l_hand", 1, 3, 2, 2},
        // Names the tables do not list.
        {"Bip01_Tail", 1, 2, 2, 2},         {"", 1, 2, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szBone);
        EXPECT_EQ(GetBoneHitZone(c.szBone), c.nZone);
        EXPECT_EQ(GetHitDamageClass(c.szBone, hand, &knife), c.nKnife);
        EXPECT_EQ(GetHitDamageClass(c.szBone, hand, &rifle), c.nRifle);
        EXPECT_EQ(GetHitDamageClass(c.szBone, seat, &cannon), c.nCannon);
        EXPECT_EQ(GetHitDamageClass(c.szBone, seat, &knife), c.nCannon);
        // Without a weapon item no blow is a close-combat one.
        EXPECT_EQ(GetHitDamageClass(c.szBone, hand, nullptr), c.nRifle);
    }
    // A missing bone name: zone 1, class 2.
    EXPECT_EQ(GetBoneHitZone(nullptr), 1);
    EXPECT_EQ(GetHitDamageClass(nullptr, hand, &knife), 2);
}
