// The firing values of the generated weapon rows as the firing code reads them: every demo hand
// weapon's type letter, sub-type and pellet count, and the values its row was written with, read
// back through the accessors; and a written value reaches exactly its own accessor.
#include "game/tables/DataScriptFile.h"
#include "game/tables/FiringValues.h"
#include "game/tables/ItemTable.h"
#include "game/tables/tests/TableFixture.h"
#include "tools/kvcontent/formats/ItemTableWriter.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <cstdio>
#include <iterator>
#include <string>

namespace {

class FiringValues : public CTableFixture {};

TEST_F(FiringValues, TheDemoWeaponsReadAsTheFiringCodeNamesThem) {
    ASSERT_EQ(LoadBytes("items.bin", GeneratedBytes("items.bin"), kDataScriptItems), 1);
    struct Row {
        const char* szCode;
        char cLetter;
        int nSubType;
        int nPellets;
        // range, gravity, recoil, accuracy, kick recovery, speed, spin-up limit
        std::array<float, 7> values;
    };
    // Every demo hand weapon, grouped by family: blows and tools reach 40 units; bullets fly
    // thousands of units a second (the flame thrower's burst slower and shorter); rockets 600 a
    // second and thrown weapons 500, both pulled down, the thrown ones going off after 2 or 3 s.
    const Row rows[] = {
        {"DA01", 'A', 1, 1, {40, 0, 0.5f, 100.0f, 4.0f, 100, 0.75f}},
        {"DA02", 'A', 2, 1, {40, 0, 0.5f, 100.0f, 4.0f, 100, 0.75f}},
        {"DQ01", 'Q', 1, 1, {40, 0, 0.2f, 100.0f, 2.0f, 100, 0.75f}},
        {"DQ02", 'Q', 2, 1, {40, 0, 0.2f, 100.0f, 2.0f, 100, 0.75f}},
        {"DQ03", 'Q', 3, 1, {40, 0, 0.2f, 100.0f, 2.0f, 100, 0.75f}},
        {"DR01", 'R', 1, 1, {40, 0, 0.3f, 100.0f, 2.0f, 100, 0.75f}},
        {"DW01", 'W', 1, 1, {40, 0, 0.5f, 100.0f, 2.0f, 100, 0.75f}},
        {"DB01", 'B', 1, 1, {5000, 0, 0.5f, 1.25f, 2.5f, 3000, 0.75f}},
        {"DB04", 'B', 4, 1, {5000, 0, 1.2f, 80.0f, 8.0f, 3000, 0.75f}},
        {"DB05", 'B', 5, 1, {5000, 0, 1.0f, 82.0f, 8.0f, 3000, 0.75f}},
        {"DC01", 'C', 1, 1, {8000, 0, 2.0f, 95.0f, 5.0f, 4000, 0.75f}},
        {"DC02", 'C', 2, 1, {8000, 0, 2.0f, 93.0f, 5.0f, 4000, 0.75f}},
        {"DE01", 'E', 1, 1, {800, 200, 0.3f, 70.0f, 10.0f, 1200, 0.75f}},
        {"DF01", 'F', 1, 1, {6000, 0, 0.8f, 85.0f, 8.0f, 3000, 0.75f}},
        {"DG01", 'G', 1, 1, {8000, 0, 1.5f, 92.0f, 6.0f, 4000, 0.75f}},
        {"DG03", 'G', 3, 1, {7000, 0, 1.2f, 90.0f, 7.0f, 4000, 0.75f}},
        {"DG04", 'G', 4, 1, {8000, 0, 3.0f, 95.0f, 6.0f, 4000, 0.75f}},
        {"DG05", 'G', 5, 1, {9000, 0, 3.0f, 96.0f, 6.0f, 4500, 0.75f}},
        {"DI01", 'I', 1, 7, {3000, 0, 2.5f, 70.0f, 6.0f, 3000, 0.75f}},
        {"DT02", 'T', 2, 1, {4000, 0, 0.6f, 60.0f, 12.0f, 3000, 500.0f}},
        {"DJ01", 'J', 1, 1, {6000, 100, 4.0f, 90.0f, 3.0f, 600, 0.75f}},
        {"DK01", 'K', 1, 1, {6000, 100, 4.0f, 90.0f, 3.0f, 600, 0.75f}},
        {"DM01", 'M', 1, 1, {1000, 800, 0.0f, 100.0f, 0.0f, 500, 0.75f}},
        {"DN01", 'N', 1, 1, {1000, 800, 0.0f, 100.0f, 0.0f, 500, 0.75f}},
        {"DO01", 'O', 1, 1, {1000, 800, 0.0f, 100.0f, 0.0f, 500, 0.75f}},
        {"DO02", 'O', 2, 1, {1500, 800, 0.0f, 100.0f, 0.0f, 500, 0.75f}},
        {"DL01", 'L', 1, 1, {40, 0, 0.0f, 100.0f, 0.0f, 100, 0.75f}},
        {"DP04", 'P', 4, 1, {40, 0, 0.0f, 100.0f, 0.0f, 100, 0.75f}},
        {"DP05", 'P', 5, 1, {40, 0, 0.0f, 100.0f, 0.0f, 100, 0.75f}},
    };
    // The rows besides them are spare knives that hold numbers of the soldier's models: neither sold
    // nor carried.
    int nSpare = 0;
    for (int i = 0; i < g_ItemTable.GetItemCount(3); ++i) {
        const ItemData* pItem = g_ItemTable.GetItem(i, 3);
        ASSERT_NE(pItem, nullptr);
        bool bListed = false;
        for (const Row& r : rows) bListed = bListed || std::strcmp(pItem->Code, r.szCode) == 0;
        if (bListed) continue;
        SCOPED_TRACE(pItem->Code);
        EXPECT_EQ(WeaponTypeLetter(*pItem), 'A');
        EXPECT_FALSE(pItem->ShopListed);
        ++nSpare;
    }
    EXPECT_EQ(nSpare, 25) << "numbers 11, 12 and 26 to 48";
    for (const Row& r : rows) {
        SCOPED_TRACE(r.szCode);
        const ItemData* pItem = g_ItemTable.FindItem(r.szCode);
        ASSERT_NE(pItem, nullptr);
        ASSERT_NE(pItem->GetWeapon(), nullptr);
        EXPECT_EQ(WeaponTypeLetter(*pItem), r.cLetter);
        EXPECT_EQ(WeaponSubType(*pItem), r.nSubType);
        EXPECT_EQ(WeaponPelletCount(*pItem), r.nPellets);
        const ItemWeaponData& w = *pItem->GetWeapon();
        EXPECT_FLOAT_EQ(WeaponRange(w), r.values[0]);
        EXPECT_FLOAT_EQ(WeaponGravity(w), r.values[1]);
        EXPECT_FLOAT_EQ(WeaponRecoil(w), r.values[2]);
        EXPECT_FLOAT_EQ(WeaponAccuracy(w), r.values[3]);
        EXPECT_FLOAT_EQ(WeaponKickRecovery(w), r.values[4]);
        EXPECT_FLOAT_EQ(WeaponSpeed(w), r.values[5]);
        EXPECT_FLOAT_EQ(WeaponSpinUpLimit(w), r.values[6]);
    }
}

// Each value written alone into a row of zeros is read back by its own accessor and by no other,
// so two values never share a line; whole-number values keep their sign through the 16-bit fields.
TEST_F(FiringValues, EachWrittenValueReachesOnlyItsAccessor) {
    formats::ItemTableText table;
    constexpr EFiringValue kValues[kFiringValueCount] = {
        EFiringValue::SpreadGrowth, EFiringValue::Range,      EFiringValue::Gravity,
        EFiringValue::Recoil,       EFiringValue::Accuracy,   EFiringValue::KickRecovery,
        EFiringValue::Speed,        EFiringValue::SpinUpLimit};
    for (int i = 0; i < kFiringValueCount; ++i) {
        formats::ItemRow row = formats::MakeItemRow("W", "W", "DZ" + std::to_string(10 + i));
        formats::AddWeaponBlocks(row, 1, 1);
        for (std::string& strLine : row.blocks[4]) strLine = "0";
        formats::SetFiringValue(row, kValues[i], i % 2 == 0 ? -(20.0f + i) : 20.0f + i);
        table.rows[3].push_back(row);
    }
    ASSERT_EQ(LoadLines("items.bin", formats::ItemTableLines(table), kDataScriptItems), 1);
    for (int i = 0; i < kFiringValueCount; ++i) {
        const ItemData* pItem = g_ItemTable.GetItem(i, 3);
        ASSERT_NE(pItem, nullptr);
        for (int j = 0; j < kFiringValueCount; ++j)
            EXPECT_FLOAT_EQ(GetFiringValue(*pItem->GetWeapon(), kValues[j]),
                            j != i ? 0.0f : (i % 2 == 0 ? -(20.0f + i) : 20.0f + i))
                << i << " read as " << j;
    }
}

TEST_F(FiringValues, SubTypesReadTheDigitsAfterTheLetter) {
    const struct {
        const char* szCode;
        char cLetter;
        int nSubType;
    } cases[] = {{"DG04", 'G', 4}, {"DT2", 'T', 2},         {"DB", 'B', 0},
                 {"DIx7", 'I', 0}, {"DQ123456", 'Q', 1234}, {"D", '\0', 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szCode);
        ItemData item{};
        std::snprintf(item.Code, sizeof item.Code, "%s", c.szCode);
        EXPECT_EQ(WeaponTypeLetter(item), c.cLetter);
        EXPECT_EQ(WeaponSubType(item), c.nSubType);
    }
}

}  // namespace
