// The ammunition records against the demo item table: building, refilling with and without the
// kept letters, index bounds and the record of an empty table.
#include "game/tables/DataScriptFile.h"
#include "game/tables/ItemTable.h"
#include "game/tables/tests/TableFixture.h"
#include "game/world/AmmoInventory.h"
#include "tools/kvcontent/formats/ItemTableWriter.h"

#include <cstring>
#include <string>

namespace {

// Weapon reads list 3 of the global table and dereferences the item unchecked, so a test must load
// a table and pass an index below that list's count.
class AmmoInventoryTest : public CTableFixture {
protected:
    // A failed ASSERT here returns from this helper alone; the calling test still runs on.
    void LoadDemo() { ASSERT_EQ(LoadBytes("items.bin", GeneratedBytes("items.bin"), kDataScriptItems), 1); }
    static const ItemWeaponData* Weapon(int nIndex) { return g_ItemTable.GetItem(nIndex, 3)->GetWeapon(); }
};

// Emptying list 3 gives a table that still loads but has no weapons: Build answers -1, and even
// index 0 has no record.
TEST_F(AmmoInventoryTest, WithoutWeaponsEveryIndexGivesNull) {
    formats::ItemTableText table = formats::DemoItemTable();
    table.rows[3].clear();
    ASSERT_EQ(LoadLines("items.bin", formats::ItemTableLines(table), kDataScriptItems), 1);
    CAmmoInventory ammo;
    EXPECT_EQ(ammo.Build(g_ItemTable), -1);
    EXPECT_EQ(ammo.Count(), 0);
    for (int16_t i : {int16_t{0}, int16_t{1}, int16_t{-1}, int16_t{100}})
        EXPECT_EQ(ammo.Get(i), nullptr) << i;
}

// A record's index equals its weapon's index in list 3, which lets the tests pass FindItem's Index
// straight to Get.
TEST_F(AmmoInventoryTest, BuildCopiesCodesInListOrderAndFillsTheMagazines) {
    LoadDemo();
    CAmmoInventory ammo;
    ASSERT_EQ(ammo.Build(g_ItemTable), 1);
    const int nWeapons = g_ItemTable.GetItemCount(3);
    ASSERT_EQ(ammo.Count(), nWeapons);
    for (int i = 0; i < nWeapons; ++i) {
        const AmmoData* p = ammo.Get(static_cast<int16_t>(i));
        ASSERT_NE(p, nullptr) << i;
        EXPECT_STREQ(p->Code, Weapon(i)->Code) << i;
        EXPECT_EQ(p->Rounds, Weapon(i)->MagazineSize) << i;
        EXPECT_EQ(p->SpareMagazines, Weapon(i)->SpareMagazines) << i;
    }
    // The carbine of the demo table: 30 rounds and 4 spare magazines.
    const int nCarbine = g_ItemTable.FindItem("DB01")->Index;
    EXPECT_EQ(ammo.Get(static_cast<int16_t>(nCarbine))->Rounds, 30);
    EXPECT_EQ(ammo.Get(static_cast<int16_t>(nCarbine))->SpareMagazines, 4);
    // The bounds: -1, the count, and any index with its top bit set.
    EXPECT_EQ(ammo.Get(-1), nullptr);
    EXPECT_EQ(ammo.Get(static_cast<int16_t>(nWeapons)), nullptr);
    // As an int16_t, 0x8000 is -32768, the lowest negative index.
    EXPECT_EQ(ammo.Get(static_cast<int16_t>(0x8000)), nullptr);
    EXPECT_NE(ammo.Get(static_cast<int16_t>(nWeapons - 1)), nullptr);
}

// With 1 as second argument, Refill leaves DL01 and DP04 as they are; with 0 it fills them too.
TEST_F(AmmoInventoryTest, RefillKeepsMinesAndChargesOnlyWhenAsked) {
    LoadDemo();
    CAmmoInventory ammo;
    ASSERT_EQ(ammo.Build(g_ItemTable), 1);
    const int16_t nMine = g_ItemTable.FindItem("DL01")->Index;
    const int16_t nC4 = g_ItemTable.FindItem("DP04")->Index;
    const int16_t nRifle = g_ItemTable.FindItem("DF01")->Index;
    // Build has just filled these records, so they are emptied first; otherwise a skipped record
    // would look the same as a refilled one.
    for (int16_t n : {nMine, nC4, nRifle}) {
        ammo.Get(n)->SetClip(0);
        ammo.Get(n)->SpareMagazines = 0;
    }
    // The result counts the kept records as well, so it equals Count() in both modes.
    EXPECT_EQ(ammo.Refill(g_ItemTable, 1), ammo.Count());
    EXPECT_EQ(ammo.Get(nMine)->Rounds, 0);
    EXPECT_EQ(ammo.Get(nC4)->SpareMagazines, 0);
    EXPECT_EQ(ammo.Get(nRifle)->Rounds, 30);
    EXPECT_EQ(ammo.Get(nRifle)->SpareMagazines, 4);
    EXPECT_EQ(ammo.Refill(g_ItemTable, 0), ammo.Count());
    EXPECT_EQ(ammo.Get(nMine)->Rounds, Weapon(nMine)->MagazineSize);
    EXPECT_EQ(ammo.Get(nC4)->SpareMagazines, Weapon(nC4)->SpareMagazines);
    // A rebuild starts over from the table.
    ammo.Get(nRifle)->SetClip(3);
    // Building over existing records replaces them: the clip set to 3 is back at 30.
    ASSERT_EQ(ammo.Build(g_ItemTable), 1);
    EXPECT_EQ(ammo.Get(nRifle)->Rounds, 30);
}

TEST_F(AmmoInventoryTest, RefillLeavesARecordWhoseCodeTheTableLost) {
    LoadDemo();
    CAmmoInventory ammo;
    ASSERT_EQ(ammo.Build(g_ItemTable), 1);
    ammo.Get(0)->SetClip(17);
    // The records outlive the table's items. Refill then finds no item for record 0, keeps its 17
    // rounds and still returns the full count.
    g_ItemTable.Clear();
    EXPECT_EQ(ammo.Refill(g_ItemTable, 0), ammo.Count());
    EXPECT_EQ(ammo.Get(0)->Rounds, 17);
}

}  // namespace
