// The item, weapon and branch tables on the generator's files and on variants built with the
// writer library.
#include "game/tables/BranchData.h"
#include "game/tables/DataScriptFile.h"
#include "game/tables/ItemRatings.h"
#include "game/tables/ItemTable.h"
#include "game/tables/WeaponDamageValues.h"
#include "game/tables/tests/TableFixture.h"
#include "tools/kvcontent/formats/BranchTableWriter.h"
#include "tools/kvcontent/formats/ItemTableWriter.h"
#include "tools/kvcontent/formats/WeaponDataWriter.h"

#include "game/datakey/DataTableKey.h"

#include <kv/text/Ansi.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

using formats::ItemRow;
using formats::ItemTableText;

class ItemTables : public CTableFixture {
protected:
    // The three generated tables, loaded in the start-up's order.
    void LoadGenerated() {
        ASSERT_EQ(LoadBytes("items.bin", GeneratedBytes("items.bin"), kDataScriptItems), 1);
        ASSERT_EQ(LoadBytes("weapondata.bin", GeneratedBytes("weapondata.bin"), kDataScriptWeapons), 1);
        ASSERT_EQ(LoadBytes("branch.bin", GeneratedBytes("branch.bin"), kDataScriptBranches), 1);
    }
    int LoadItems(const ItemTableText& table) {
        return LoadLines("items.bin", formats::ItemTableLines(table), kDataScriptItems);
    }
};

std::vector<int16_t> Triples(const int16_t (&a)[4]) {
    return {a[0], a[1], a[2], a[3]};
}

ItemVehicleData& Vehicle(const char* szCode) {
    ItemData* pItem = g_ItemTable.FindItem(szCode);
    EXPECT_NE(pItem, nullptr) << szCode;
    EXPECT_NE(pItem ? pItem->GetVehicle() : nullptr, nullptr) << szCode;
    return *pItem->GetVehicle();
}

}  // namespace

TEST_F(ItemTables, GeneratedTablesLoad) {
    LoadGenerated();
    EXPECT_EQ(g_ItemTable.GetFileVersion(), 4);
    const int nCounts[kItemKinds] = {2, 2, 8, 54, 9, 9};
    for (int k = 0; k < kItemKinds; ++k) {
        EXPECT_EQ(g_ItemTable.GetItemCount(k), nCounts[k]) << "kind " << k;
        for (int i = 0; i < nCounts[k]; ++i) {
            const ItemData* pItem = g_ItemTable.GetItem(i, k);
            ASSERT_NE(pItem, nullptr);
            EXPECT_EQ(pItem->Index, i);
            EXPECT_EQ(pItem->Code[0], 'A' + k) << pItem->Code;
            EXPECT_EQ(pItem->GetWeapon() != nullptr, k >= 3) << pItem->Code;
            EXPECT_EQ(pItem->GetVehicle() != nullptr, k == 4) << pItem->Code;
        }
    }
    EXPECT_EQ(g_ItemTable.GetColumnCount(0), 11);
    EXPECT_EQ(g_ItemTable.GetColumnCount(4), 13);
    EXPECT_STREQ(g_ItemTable.GetColumnName(4, 12), "Artillery");
    EXPECT_STREQ(g_ItemTable.GetColumnName(0, 0), "DisplayName");
    EXPECT_EQ(g_ItemTable.GetColumnName(0, 11), nullptr);
    EXPECT_EQ(g_ItemTable.GetColumnName(6, 0), nullptr);
    EXPECT_TRUE(m_boxes.Entries().empty());

    const ItemData* pCarbine = g_ItemTable.FindItem("DB01");
    ASSERT_NE(pCarbine, nullptr);
    EXPECT_STREQ(pCarbine->DisplayName, platform::Ansi(u8"02_카빈"));
    EXPECT_STREQ(pCarbine->Name, "02_Carbine");
    EXPECT_STREQ(pCarbine->Description, "Item DB01");
    EXPECT_TRUE(pCarbine->ShopListed);
    EXPECT_FALSE(pCarbine->ItemListed);
    EXPECT_TRUE(g_ItemTable.FindItem("DC01")->ItemListed);
    EXPECT_EQ(pCarbine->GetWeapon()->MagazineSize, 30);
    EXPECT_EQ(pCarbine->GetWeapon()->SpareMagazines, 4);
    EXPECT_FLOAT_EQ(pCarbine->GetWeapon()->Factors[1], 1.25f);
    EXPECT_FLOAT_EQ(pCarbine->GetWeapon()->Factors2[0], 600.0f);
    EXPECT_EQ(pCarbine->GetWeapon()->Param18, 0);                        // plain bullets
    EXPECT_EQ(g_ItemTable.FindItem("DJ01")->GetWeapon()->Param18, 250);  // the rocket's blast
    EXPECT_EQ(pCarbine->Extra4, 40);
    // The usage value: 2 for the items the inventory can use.
    for (const auto& [szCode, nUsage] : {std::pair{"CB01", 2}, std::pair{"CB02", 1}, std::pair{"CB03", 2}}) {
        const ItemData* pItem = g_ItemTable.FindItem(szCode);
        ASSERT_NE(pItem, nullptr) << szCode;
        EXPECT_EQ(pItem->Usage, nUsage) << szCode;
    }
}

// What the shop shows of each weapon it sells, from the generated tables: four rating bars that
// each show something (the weapon data names every weapon sold), and an ammunition line only for a
// weapon that holds rounds (a tool or a knife has -1 spares and shows none, never "0/0").
TEST_F(ItemTables, EveryWeaponTheShopSellsHasItsRatingsAndARealCountOrNone) {
    LoadGenerated();
    int nSold = 0;
    for (int i = 0; i < g_ItemTable.GetItemCount(3); ++i) {
        const ItemData* pWeapon = g_ItemTable.GetItem(i, 3);
        ASSERT_NE(pWeapon, nullptr);
        if (!pWeapon->ShopListed) continue;
        ++nSold;
        SCOPED_TRACE(pWeapon->Code);
        for (int j = 0; j < kItemRatings; ++j) EXPECT_GT(ItemRating(*pWeapon, j), 0) << "bar " << j;
        const ItemWeaponData* pParts = pWeapon->GetWeapon();
        ASSERT_NE(pParts, nullptr);
        if (pParts->MagazineSize != -1 && pParts->SpareMagazines != -1) {
            EXPECT_GT(pParts->MagazineSize, 0)
                << "an ammunition line of " << pParts->MagazineSize << "/" << pParts->SpareMagazines;
        }
    }
    EXPECT_GE(nSold, 20);
    EXPECT_EQ(g_ItemTable.FindItem("DW01")->GetWeapon()->SpareMagazines, -1)
        << "the defuse kit shows no count";
}

TEST_F(ItemTables, LookUpsCheckTheirArguments) {
    // "D001" in the kind-0 section too: FindItem goes by the code's letter, so only the weapon
    // list answers.
    ItemTableText table = formats::DemoItemTable();
    table.rows[0].push_back(formats::MakeItemRow("x", "Stray", "D001"));
    table.rows[3].push_back(formats::MakeItemRow("x", "Rifle", "D001"));
    formats::AddWeaponBlocks(table.rows[3].back(), 1, 1);
    // The same name in kinds 1 and 4: a negative kind searches 0 to 5 in order.
    table.rows[1].push_back(formats::MakeItemRow(platform::Ansi(u8"헬기"), "Twin", "BZ01"));
    ASSERT_EQ(LoadItems(table), 1);

    const ItemData* pRifle = g_ItemTable.FindItem("D001");
    ASSERT_NE(pRifle, nullptr);
    EXPECT_EQ(pRifle, g_ItemTable.GetItem(54, 3));
    for (const char* szCode : {"d001", "G001", "D00", "D0011", "", "\xB0\xA1"})
        EXPECT_EQ(g_ItemTable.FindItem(szCode), nullptr) << szCode;
    EXPECT_EQ(g_ItemTable.FindItem(nullptr), nullptr);

    const ItemData* pHeli = g_ItemTable.FindItemByName("hel_DEMOHELI", -1);
    ASSERT_NE(pHeli, nullptr) << "kind 4 is searched after kinds 0 to 3";
    EXPECT_STREQ(pHeli->Code, "EL01");
    EXPECT_EQ(g_ItemTable.FindItemByName("HEL_DemoHeli", 4), pHeli);
    EXPECT_EQ(g_ItemTable.FindItemByName("HEL_DemoHeli", 3), nullptr);
    EXPECT_EQ(g_ItemTable.FindItemByName("HEL_DemoHeli", 6), nullptr);
    EXPECT_EQ(g_ItemTable.FindItemByName(nullptr, -1), nullptr);
    EXPECT_EQ(g_ItemTable.FindItemByDisplayName(platform::Ansi(u8"헬기"), -1), g_ItemTable.FindItem("BZ01"));
    EXPECT_EQ(g_ItemTable.FindItemByDisplayName(platform::Ansi(u8"헬기"), 4), pHeli);
    EXPECT_EQ(g_ItemTable.FindItemByDisplayName(platform::Ansi(u8"헬기"), 5), nullptr);

    struct IfCode {
        const char* szCode;
        int nIndex;
        bool bFound;
    };
    const IfCode ifCodes[] = {{"DB01", 2, true}, {"DB01", 1, false}, {"DB01", 5, false}, {"DB01", -1, false},
                              {"EK01", 1, true}, {"GB01", 1, false}, {"db01", 2, false}, {nullptr, 0, false}};
    for (const IfCode& c : ifCodes)
        EXPECT_EQ(g_ItemTable.GetItemIfCode(c.szCode, c.nIndex) != nullptr, c.bFound)
            << (c.szCode ? c.szCode : "(null)") << " at " << c.nIndex;

    struct Index {
        int nIndex;
        int nKind;
        bool bFound;
    };
    const Index indexes[] = {{0, 3, true},   {54, 3, true}, {55, 3, false}, {-1, 3, false}, {0, 6, false},
                             {0, -1, false}, {2, 0, true},  {3, 0, false},  {8, 5, true},   {9, 5, false}};
    for (const Index& c : indexes)
        EXPECT_EQ(g_ItemTable.GetItem(c.nIndex, c.nKind) != nullptr, c.bFound)
            << c.nIndex << " of " << c.nKind;

    const ItemData* pTank = g_ItemTable.FindItem("EK01");
    struct Seat {
        const ItemData* pVehicle;
        int nSeat;
        int nSlot;
        const char* szCode;  // null: no weapon
    };
    const Seat seats[] = {{pTank, 0, 0, "FC01"},   {pTank, 0, 1, "FA01"},   {pTank, 1, 0, "FA01"},
                          {pTank, 1, 1, nullptr},  {pTank, 2, 0, nullptr},  {pTank, 3, 0, nullptr},
                          {pTank, -1, 0, nullptr}, {pTank, 0, 2, nullptr},  {pTank, 0, -1, nullptr},
                          {pRifle, 0, 0, nullptr}, {nullptr, 0, 0, nullptr}};
    for (const Seat& c : seats) {
        const ItemData* pWeapon = g_ItemTable.GetSeatWeapon(c.pVehicle, c.nSeat, c.nSlot);
        if (c.szCode) {
            ASSERT_NE(pWeapon, nullptr) << c.nSeat << "/" << c.nSlot;
            EXPECT_STREQ(pWeapon->Code, c.szCode);
        } else {
            EXPECT_EQ(pWeapon, nullptr) << c.nSeat << "/" << c.nSlot;
        }
    }
}

TEST_F(ItemTables, RowsFillTheirFieldsByPosition) {
    LoadGenerated();
    // Three prices taken from a list of four; the second list has three.
    const ItemData* pCarbine = g_ItemTable.FindItem("DB01");
    ASSERT_NE(pCarbine, nullptr);
    EXPECT_EQ(pCarbine->PriceCount, 3);
    EXPECT_EQ(std::vector<int>(pCarbine->Prices, pCarbine->Prices + 5),
              (std::vector<int>{100, 200, 300, 0, 0}));
    EXPECT_EQ(std::vector<int>(pCarbine->SecondPrices, pCarbine->SecondPrices + 5),
              (std::vector<int>{80, 200, 400, 0, 0}));
    // Block 5: '7' sets all three values of its line, '1,2,3' one each.
    const ItemWeaponData& weapon = *pCarbine->GetWeapon();
    EXPECT_EQ(Triples(weapon.TripleA), (std::vector<int16_t>{7, 1, 4, 9}));
    EXPECT_EQ(Triples(weapon.TripleB), (std::vector<int16_t>{7, 2, 5, 9}));
    EXPECT_EQ(Triples(weapon.TripleC), (std::vector<int16_t>{7, 3, 6, 9}));

    // The type letter decides the class: 'A' 1, 'K' 2, 'L' 3; FirstSeat is a running total.
    struct Class {
        const char* szCode;
        int nClass;
        int nSeats;
        int nFirstSeat;
    };
    for (const Class& c : {Class{"EA01", 1, 2, 0}, Class{"EK01", 2, 3, 2}, Class{"EL01", 3, 4, 5}}) {
        const ItemVehicleData& v = Vehicle(c.szCode);
        EXPECT_EQ(v.VehicleClass, c.nClass) << c.szCode;
        EXPECT_EQ(v.SeatCount, c.nSeats) << c.szCode;
        EXPECT_EQ(v.FirstSeat, c.nFirstSeat) << c.szCode;
    }
    const ItemVehicleData& tank = Vehicle("EK01");
    EXPECT_EQ(tank.SeatWeaponCount, 3);
    const SeatWeapon& gun = tank.SeatWeapons[0][0];
    EXPECT_TRUE(gun.Valid);
    EXPECT_STREQ(gun.Code, "FC01");
    EXPECT_EQ(gun.Seat, 0);
    EXPECT_EQ(gun.Slot, 0);
    EXPECT_EQ(gun.Value1, 1);
    EXPECT_EQ(gun.Value2, 2);
    EXPECT_EQ(gun.ValueA, 30);
    EXPECT_EQ(gun.KeptValueA, 30);
    EXPECT_EQ(gun.ValueB, 40);
    EXPECT_EQ(gun.KeptValueB, 40);
    EXPECT_TRUE(tank.SeatWeapons[1][0].Valid);
    EXPECT_EQ(tank.SeatWeapons[1][0].Seat, 1);
    EXPECT_FALSE(tank.SeatWeapons[1][1].Valid);
    EXPECT_EQ(tank.VehicleValue0, 3);
    EXPECT_EQ(tank.VehicleValue6, 9);
    EXPECT_EQ(std::vector<bool>(tank.VehicleSwitches, tank.VehicleSwitches + 4),
              (std::vector<bool>{true, false, true, false}));
    EXPECT_EQ(tank.TagCount, 2);
    EXPECT_STREQ(tank.Tags[0], "AB");
    EXPECT_STREQ(tank.Tags[1], "CD");
    EXPECT_STREQ(tank.Tags[2], "");

    // Weapon values reach the named items only.
    EXPECT_EQ(pCarbine->WeaponDataIndex, pCarbine->Index);
    EXPECT_EQ(std::vector<int16_t>(pCarbine->WeaponStats, pCarbine->WeaponStats + 7),
              (std::vector<int16_t>{40, 70, 60, 80, 30, 35, 25}));
    const ItemData* pCap = g_ItemTable.FindItem("AB01");
    EXPECT_EQ(pCap->WeaponDataIndex, 0);
    EXPECT_EQ(pCap->WeaponStats[0], 0);

    // Branches: names, the alternating numbers and factors, slot defaults and type letters.
    const BranchData& rifleman = g_BranchData[0];
    EXPECT_STREQ(rifleman.BranchName, platform::Ansi(u8"소총병"));
    EXPECT_EQ(rifleman.BranchInt[0], 10);
    EXPECT_FLOAT_EQ(rifleman.BranchFactor[0], 1.1f);
    EXPECT_EQ(rifleman.BranchInt[4], 14);
    EXPECT_FLOAT_EQ(rifleman.BranchFactor[4], 1.5f);
    EXPECT_STREQ(rifleman.SlotTypes[0], "BCG");
    EXPECT_EQ(rifleman.SlotDefault[0], pCarbine);
    EXPECT_EQ(rifleman.SlotDefault[1], g_ItemTable.FindItem("DG01"));
    EXPECT_EQ(rifleman.SlotDefault[3], nullptr) << "a default that names no item leaves the slot empty";
    EXPECT_STREQ(rifleman.SlotTypes[3], "");
    EXPECT_STREQ(g_BranchData[4].BranchName, platform::Ansi(u8"기갑병"));
    EXPECT_EQ(g_BranchData[1].SlotDefault[0], g_ItemTable.FindItem("DC01"));
}

TEST_F(ItemTables, VariantsWithinAndBeyondTheLimits) {
    for (const char* szVersion : {"3", "5"}) {
        g_ItemTable.Clear();
        ItemTableText table = formats::DemoItemTable();
        table.strVersion = szVersion;
        ASSERT_EQ(LoadItems(table), 1) << szVersion;
        EXPECT_EQ(g_ItemTable.GetFileVersion(), std::stoi(szVersion));
        EXPECT_EQ(g_ItemTable.GetItemCount(4), 9);
    }

    // Seat 12 and slot 2 are read over, not stored; the row and its other entries stay.
    g_ItemTable.Clear();
    ItemTableText seats = formats::DemoItemTable();
    formats::AddVehicleBlocks(
        seats.rows[4][1], 3,
        {{"FA01", 12, 0, 1, 1, 1, 1}, {"FA01", 0, 2, 1, 1, 1, 1}, {"FC01", 11, 1, 5, 6, 7, 8}});
    // Six prices and six tags for five places.
    seats.rows[4][1].blocks[2][2] = "6";
    seats.rows[4][1].blocks[2][3] = "1,2,3,4,5,6";
    seats.rows[4][1].blocks[6][7] = "6";
    seats.rows[4][1].blocks[6][8] = "T1,T2,T3,T4,T5,T6";
    ASSERT_EQ(LoadItems(seats), 1);
    const ItemVehicleData& tank = Vehicle("EK01");
    EXPECT_EQ(tank.SeatWeaponCount, 3);
    EXPECT_TRUE(tank.SeatWeapons[11][1].Valid);
    EXPECT_EQ(tank.SeatWeapons[11][1].Value2, 6);
    EXPECT_FALSE(tank.SeatWeapons[0][0].Valid);
    EXPECT_FALSE(tank.SeatWeapons[0][1].Valid);
    EXPECT_EQ(tank.PriceCount, 5);
    EXPECT_EQ(std::vector<int>(tank.Prices, tank.Prices + 5), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(tank.TagCount, 5);
    EXPECT_STREQ(tank.Tags[4], "T5");
    EXPECT_EQ(g_ItemTable.GetSeatWeapon(&tank, 11, 1), nullptr) << "seat 11 is beyond the tank's three seats";
    EXPECT_NE(g_ItemTable.FindItem("EL01"), nullptr) << "the rows after it are read";

    // 1,001 rows of one kind: the first 1,000 are stored, the next kind is still read.
    g_ItemTable.Clear();
    ItemTableText many;
    for (int i = 0; i < 1001; ++i)
        many.rows[0].push_back(formats::MakeItemRow("x", "n", "A" + std::to_string(i)));
    many.rows[1].push_back(formats::MakeItemRow("y", "m", "BA01"));
    ASSERT_EQ(LoadItems(many), 1);
    EXPECT_EQ(g_ItemTable.GetItemCount(0), 1000);
    EXPECT_NE(g_ItemTable.FindItem("A999"), nullptr);
    EXPECT_EQ(g_ItemTable.FindItem("A1000"), nullptr);
    EXPECT_EQ(g_ItemTable.GetItemCount(1), 1);

    // A sixth branch is read over; the five stay as written.
    g_ItemTable.Clear();
    LoadGenerated();
    formats::BranchTableText branches = formats::DemoBranches();
    branches.branches.push_back(branches.branches[0]);
    branches.branches.back().strName = "Sixth";
    ASSERT_EQ(LoadLines("branch.bin", formats::BranchTableLines(branches), kDataScriptBranches), 1);
    EXPECT_STREQ(g_BranchData[4].BranchName, platform::Ansi(u8"기갑병"));
    EXPECT_STREQ(g_BranchData[0].BranchName, platform::Ansi(u8"소총병"));
}

TEST_F(ItemTables, ClearingTheTableEmptiesTheBranchDefaults) {
    LoadGenerated();
    ASSERT_NE(g_BranchData[0].SlotDefault[0], nullptr);
    const std::string strTypes = g_BranchData[0].SlotTypes[0];

    // Another table going away leaves the defaults, which are not its records, as they are.
    { CItemTable other; }
    EXPECT_EQ(g_BranchData[0].SlotDefault[0], g_ItemTable.FindItem(g_BranchData[0].SlotDefault[0]->Code));

    // Clearing frees the records the defaults pointed at: no slot may keep one. The rest of the
    // branch stays.
    g_ItemTable.Clear();
    for (const BranchData& branch : g_BranchData)
        for (const ItemData* pDefault : branch.SlotDefault) EXPECT_EQ(pDefault, nullptr);
    EXPECT_STREQ(g_BranchData[0].BranchName, platform::Ansi(u8"소총병"));
    EXPECT_EQ(g_BranchData[0].SlotTypes[0], strTypes);

    // Reloading the items gives new records; the branches take them when they are read again.
    ASSERT_EQ(LoadBytes("items.bin", GeneratedBytes("items.bin"), kDataScriptItems), 1);
    EXPECT_EQ(g_BranchData[1].SlotDefault[0], nullptr);
    ASSERT_EQ(LoadBytes("branch.bin", GeneratedBytes("branch.bin"), kDataScriptBranches), 1);
    EXPECT_NE(g_BranchData[1].SlotDefault[0], nullptr);
    EXPECT_EQ(g_BranchData[1].SlotDefault[0], g_ItemTable.FindItem("DC01"));
}

// The client started a second time in one process reads its tables again: the items are the
// file's once, not twice, and the branches' defaults are records of the table as it is now.
TEST_F(ItemTables, ReadingTheTablesAgainReplacesTheItems) {
    LoadGenerated();
    LoadGenerated();
    const int nCounts[kItemKinds] = {2, 2, 8, 54, 9, 9};
    for (int k = 0; k < kItemKinds; ++k) EXPECT_EQ(g_ItemTable.GetItemCount(k), nCounts[k]) << "kind " << k;
    EXPECT_EQ(g_ItemTable.GetFileVersion(), 4);
    const ItemData* pDefault = g_BranchData[1].SlotDefault[0];
    ASSERT_NE(pDefault, nullptr);
    EXPECT_EQ(pDefault, g_ItemTable.FindItem("DC01"));
}

TEST_F(ItemTables, RefusesAFileThatIsNoDataScript) {
    ItemTableText table = formats::DemoItemTable();
    table.strFirstLine = "<!-";
    const std::string strPath = WriteKeyed("items.bin", formats::ItemTableLines(table));
    EXPECT_EQ(LoadDataByScriptFile(strPath.c_str(), kDataScriptItems, kDataTableKey), -1);
    const auto boxes = m_boxes.Entries();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "[LoadDataByScriptFile ]data(<!-)") << "the key is never shown";
    EXPECT_EQ(boxes[0].caption, strPath);
    EXPECT_EQ(g_ItemTable.GetItemCount(0), 0);
    EXPECT_EQ(g_ItemTable.GetFileVersion(), 0);

    EXPECT_EQ(LoadDataByScriptFile((m_tree.WindowsRoot() + "\\Data\\missing.bin").c_str(), kDataScriptItems,
                                   kDataTableKey),
              -1);
    EXPECT_EQ(m_boxes.Entries().size(), 1u) << "a missing file shows no box";
}

TEST_F(ItemTables, DamageValuesComeFromTheRowOfTheClassAndTheColumnOfTheSubClass) {
    LoadGenerated();
    // The carbine's table: line k gives column k of the three rows ("7" all three, "1,2,3" one each).
    const ItemData* pCarbine = g_ItemTable.FindItem("DB01");
    ASSERT_NE(pCarbine, nullptr);
    struct Cell {
        int nRow, nColumn;
        bool bFound;
        std::int16_t nValue;
    };
    const Cell cells[] = {{0, 0, true, 7},   {0, 1, true, 1},   {1, 1, true, 2},   {2, 1, true, 3},
                          {2, 2, true, 6},   {1, 3, true, 9},   {3, 0, false, -1}, {-1, 0, false, -1},
                          {0, 4, false, -1}, {0, -1, false, -1}};
    for (const Cell& c : cells) {
        std::int16_t nValue = -1;
        EXPECT_EQ(WeaponDamage::GetDamageValue(pCarbine, c.nRow, c.nColumn, &nValue), c.bFound)
            << c.nRow << "," << c.nColumn;
        EXPECT_EQ(nValue, c.nValue) << c.nRow << "," << c.nColumn;
    }
    // Items without a weapon part have no table, radius or count; a null item neither.
    const ItemData* pPlain = g_ItemTable.GetItem(0, 0);
    ASSERT_NE(pPlain, nullptr);
    std::int16_t nUntouched = 42;
    EXPECT_FALSE(WeaponDamage::GetDamageValue(pPlain, 0, 0, &nUntouched));
    EXPECT_FALSE(WeaponDamage::GetDamageValue(nullptr, 0, 0, &nUntouched));
    EXPECT_FALSE(WeaponDamage::GetDamageValue(pCarbine, 0, 0, nullptr));
    EXPECT_EQ(nUntouched, 42);
    EXPECT_EQ(WeaponDamage::GetBlastRadius(pPlain), 0);
    EXPECT_EQ(WeaponDamage::GetWeaponCount(nullptr), 0);
    EXPECT_EQ(WeaponDamage::GetVehicleProtectionClass(pCarbine), -1);
    EXPECT_EQ(WeaponDamage::GetVehicleSubClass(nullptr), -1);

    // The count follows the speed; the blast radius is the weapon part's last value.
    const ItemWeaponData& weapon = *pCarbine->GetWeapon();
    EXPECT_EQ(WeaponDamage::GetWeaponCount(pCarbine), weapon.Params3[1]);
    EXPECT_EQ(WeaponDamage::GetBlastRadius(pCarbine), weapon.Param18);
    // The vehicle's class by its type letter and its sub-class from its first vehicle value.
    EXPECT_EQ(WeaponDamage::GetVehicleProtectionClass(g_ItemTable.FindItem("EK01")), 2);
    EXPECT_EQ(WeaponDamage::GetVehicleSubClass(g_ItemTable.FindItem("EK01")), Vehicle("EK01").VehicleValue0);
}
