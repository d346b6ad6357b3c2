// Damaged and hostile data tables: every one loads what it can, drops what it must, and never
// writes outside a record, a list or a branch (the sanitizer build checks the last part).
#include "game/tables/BranchData.h"
#include "game/tables/DataScriptFile.h"
#include "game/tables/ItemTable.h"
#include "game/tables/tests/TableFixture.h"
#include "tools/kvcontent/formats/BranchTableWriter.h"
#include "tools/kvcontent/formats/ItemTableWriter.h"
#include "tools/kvcontent/formats/KeyedLineWriter.h"
#include "tools/kvcontent/formats/WeaponDataWriter.h"

#include "game/datakey/DataTableKey.h"

#include <kv/text/Ansi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using formats::ItemTableText;

// The last line gets its line feed too; the storage test cuts exactly that byte off.
std::string Join(const std::vector<std::string>& lines) {
    std::string plain;
    for (const std::string& line : lines) plain += line + "\n";
    return plain;
}

// Index of the first line equal to strLine.
std::size_t LineIndex(const std::vector<std::string>& lines, const std::string& strLine) {
    const auto it = std::find(lines.begin(), lines.end(), strLine);
    // A failed EXPECT does not stop the function, so a missing line gives lines.size(), which is
    // no valid index.
    EXPECT_NE(it, lines.end()) << strLine;
    return static_cast<std::size_t>(it - lines.begin());
}

// One count per kind in kind order, so a single comparison also shows losses in kinds a test did
// not touch.
std::vector<int> Counts() {
    std::vector<int> counts;
    for (int k = 0; k < kItemKinds; ++k) counts.push_back(g_ItemTable.GetItemCount(k));
    return counts;
}

// What an undamaged demo table loads, kinds 0 to 5. The tests state their losses against it, such
// as 9 becoming 8 in kind 5.
const std::vector<int> kDemoCounts = {2, 2, 8, 54, 9, 9};

class DataTableBadInput : public CTableFixture {};

}  // namespace

// Every case changes the stored digits, not the plain text, and checks three things together: the
// result, the items of each kind and the message boxes.
TEST_F(DataTableBadInput, DamagedStorageLoadsWhatComesBeforeTheDamage) {
    const std::vector<std::string> lines = formats::ItemTableLines(formats::DemoItemTable());
    const std::string plain = Join(lines);
    const std::string stored = formats::EncipherKeyedText(plain, kDataTableKey);
    // The byte offset (in stored digits) where the last row of kind 5 starts.
    std::size_t nLastRow = 0;
    {
        // Despite its name this is a byte offset into the plain text, not a line number.
        std::size_t nLine = 0;
        // The line before the closing tag of kind 5 belongs to its last row, so the last "<!ITEM"
        // seen up to there starts that row.
        const std::size_t nTarget = LineIndex(lines, "[/F]") - 1;
        std::size_t nRowStart = 0;
        for (std::size_t i = 0; i < lines.size() && i <= nTarget; ++i) {
            if (lines[i] == "<!ITEM") nRowStart = nLine;
            // The 1 is the line feed Join adds.
            nLine += lines[i].size() + 1;
        }
        nLastRow = nRowStart * 2;
    }
    // Only 'A' to 'F' change, so the bytes would be the same to a reader that took both cases; the
    // expected -1 shows that lower case is refused.
    std::string lower = stored;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return static_cast<char>(c >= 'A' && c <= 'F' ? c - 'A' + 'a' : c); });
    struct Case {
        const char* szWhat;
        std::string bytes;
        int nResult;
        std::vector<int> counts;
    };
    // Two stored digits make one plain byte. Cutting 2 digits removes just the final line feed,
    // and cutting at nLastRow + 40 leaves 20 bytes of the last row, so kind 5 drops from 9 to 8.
    const Case cases[] = {
        {"as written", stored, 1, kDemoCounts},
        {"lower-case digits: no header", lower, -1, {0, 0, 0, 0, 0, 0}},
        {"an odd digit at the end", stored + "4", 1, kDemoCounts},
        {"the last line cut by the end of the file", stored.substr(0, stored.size() - 2), 1, kDemoCounts},
        {"half a digit pair missing at the end", stored.substr(0, stored.size() - 1), 1, kDemoCounts},
        {"a row cut by the end of the file is dropped",
         stored.substr(0, nLastRow + 40),
         1,
         {2, 2, 8, 54, 9, 8}},
        {"non-hex digits inside a line",
         stored.substr(0, nLastRow + 40) + "ZZzz!!" + stored.substr(nLastRow + 40), 1, kDemoCounts},
        {"an empty file", "", -1, {0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        // The table is global and the box list is shared by the loop, so both are emptied;
        // otherwise the items or boxes of one case would count in the next.
        g_ItemTable.Clear();
        m_boxes.Clear();
        EXPECT_EQ(LoadBytes("items.bin", c.bytes, kDataScriptItems), c.nResult) << c.szWhat;
        EXPECT_EQ(Counts(), c.counts) << c.szWhat;
        // A failed load shows exactly one box. A table that is merely cut short loads without any.
        EXPECT_EQ(m_boxes.Entries().size(), c.nResult < 0 ? 1u : 0u) << c.szWhat;
        for (const auto& box : m_boxes.Entries())
            EXPECT_EQ(box.text.rfind("[LoadDataByScriptFile ]data(", 0), 0u) << c.szWhat;
    }
}

TEST_F(DataTableBadInput, LongAndEmptyLines) {
    ItemTableText table = formats::DemoItemTable();
    // An 8192-character line ends the reading: its row is dropped and nothing after it is read.
    table.rows[0][1].blocks[1][0] = std::string(8200, 'x');
    // The result is still 1 although the reading stopped early; only the counts show the loss.
    ASSERT_EQ(LoadLines("items.bin", formats::ItemTableLines(table), kDataScriptItems), 1);
    // The long line sits in the second row of kind 0, so the first row alone survives.
    EXPECT_EQ(Counts(), (std::vector<int>{1, 0, 0, 0, 0, 0}));

    // The same as the first line: the box, and -1.
    g_ItemTable.Clear();
    EXPECT_EQ(LoadLines("items.bin", {std::string(8192, '<'), "[/X]"}, kDataScriptItems), -1);
    // An ASSERT, because the next check reads entry 0.
    ASSERT_EQ(m_boxes.Entries().size(), 1u);
    EXPECT_LE(m_boxes.Entries()[0].text.size(), 1023u) << "the box text is cut to its buffer";

    // An empty line inside a row drops that row only; one between rows ends the pass.
    g_ItemTable.Clear();
    // Built from a fresh demo table, since the one above still holds the long line.
    std::vector<std::string> lines = formats::ItemTableLines(formats::DemoItemTable());
    std::string plain = Join(lines);
    const std::string strCap = "Code = AB01\n";
    // The empty line goes in right before the code line of AB01, inside a row of kind 0, so that
    // kind alone loses one item.
    plain.insert(plain.find(strCap), "\n");
    ASSERT_EQ(LoadBytes("items.bin", formats::EncipherKeyedText(plain, kDataTableKey), kDataScriptItems), 1);
    EXPECT_EQ(Counts(), (std::vector<int>{1, 2, 8, 54, 9, 9}));
    EXPECT_EQ(g_ItemTable.FindItem("AB01"), nullptr);

    g_ItemTable.Clear();
    // Joined again from the untouched lines, so the first empty line is gone and only the second
    // is tested.
    plain = Join(lines);
    // This one stands after the last row of kind 1: kinds 0 and 1 are complete, and kinds 2 to 5
    // stay empty.
    plain.insert(plain.find("[/B]\n"), "\n");
    ASSERT_EQ(LoadBytes("items.bin", formats::EncipherKeyedText(plain, kDataTableKey), kDataScriptItems), 1);
    EXPECT_EQ(Counts(), (std::vector<int>{2, 2, 0, 0, 0, 0}));
}

// One table carries all the oversized values at once. The load must still succeed with the usual
// counts, and each field is then checked for how it was cut.
TEST_F(DataTableBadInput, CountsAndTextsBeyondTheirPlaces) {
    ItemTableText table = formats::DemoItemTable();
    for (int i = 0; i < 35; ++i) table.columns[0].push_back("Extra" + std::to_string(i));
    formats::ItemRow& cap = table.rows[0][0];
    cap.blocks[0][0].clear();
    // Sixteen two-byte syllables make 32 bytes, while the field has room for 31 and its NUL. Byte
    // 31 would be a lone lead byte, so 30 remain.
    for (int i = 0; i < 16; ++i) cap.blocks[0][0] += platform::Ansi(u8"가");
    cap.blocks[0][1] = std::string(40, 'N');
    cap.blocks[0][2] = "AA" + std::string(38, '1');
    cap.blocks[1] = {std::string(600, 'd')};
    // A negative price count is expected to be stored as 0, with no price read.
    cap.blocks[2][2] = "-3";
    // Weapon and vehicle blocks in a kind that has neither part: read over.
    formats::AddVehicleBlocks(cap, 40, {{"FA01", 0, 0, 1, 1, 1, 1}});
    // A vehicle with more weapons announced than written, seats past 255 and long tags.
    formats::ItemRow& car = table.rows[4][0];
    // The first weapon has a position of -1 and must be dropped; the second belongs at [0][1] and
    // must still arrive.
    formats::AddVehicleBlocks(car, 300, {{"FA01", -1, 0, 1, 1, 1, 1}, {"FA01", 0, 1, 1, 2, 3, 4}});
    // Announces nine weapons where two are written.
    car.blocks[7][1] = "9";
    car.blocks[6][8] = std::string("ABC,") + platform::Ansi(u8"가나");
    std::vector<std::string> lines = formats::ItemTableLines(table);
    // Two groups more than the six kinds.
    const std::size_t nEnd = LineIndex(lines, "[/COLUMNS]");
    // Placed before the closing tag so that the groups are read as a seventh and an eighth; the
    // column count of kind 5 below shows that they do not spill into the last kind.
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(nEnd),
                 {"<G>", "X = S", "</G>", "<H>", "Y = S", "</H>"});
    ASSERT_EQ(LoadLines("items.bin", lines, kDataScriptItems), 1);

    EXPECT_EQ(g_ItemTable.GetColumnCount(0), 30);
    // Eleven columns come before the extras, so place 29 holds number 18 and the later extras are
    // dropped.
    EXPECT_STREQ(g_ItemTable.GetColumnName(0, 29), "Extra18");
    EXPECT_EQ(g_ItemTable.GetColumnCount(5), 13);
    EXPECT_EQ(Counts(), kDemoCounts);

    const ItemData* pCap = g_ItemTable.GetItem(0, 0);
    ASSERT_NE(pCap, nullptr);
    EXPECT_EQ(std::string(pCap->DisplayName).size(), 30u) << "cut before the lead byte that has no room";
    EXPECT_EQ(std::string(pCap->Name), std::string(31, 'N'));
    EXPECT_EQ(std::string(pCap->Code).size(), 31u);
    // The field keeps its first 511 characters, the blank after "=" among them, before it is trimmed.
    EXPECT_EQ(std::string(pCap->Description), std::string(510, 'd'));
    EXPECT_EQ(pCap->PriceCount, 0);
    EXPECT_EQ(pCap->Prices[0], 0);
    EXPECT_EQ(pCap->GetWeapon(), nullptr);

    // GetItem takes the index first and the kind second, so this is rows[4][0] of the text.
    const ItemVehicleData* pCar = g_ItemTable.GetItem(0, 4)->GetVehicle();
    ASSERT_NE(pCar, nullptr);
    // The count is kept in 8 bits: 300 - 256 = 44.
    EXPECT_EQ(pCar->SeatCount, static_cast<uint8_t>(300));
    // The announced number is kept as it stands, so it does not tell how many entries are valid;
    // Valid does.
    EXPECT_EQ(pCar->SeatWeaponCount, 9);
    EXPECT_TRUE(pCar->SeatWeapons[0][1].Valid);
    EXPECT_EQ(pCar->SeatWeapons[0][1].ValueB, 4);
    EXPECT_FALSE(pCar->SeatWeapons[0][0].Valid);
    // A tag keeps two bytes: two letters of "ABC", or one whole syllable of the Korean tag.
    EXPECT_STREQ(pCar->Tags[0], "AB");
    EXPECT_STREQ(pCar->Tags[1], platform::Ansi(u8"가"));
    EXPECT_EQ(g_ItemTable.GetSeatWeapon(g_ItemTable.GetItem(0, 4), 0, 1), g_ItemTable.FindItem("FA01"));
    EXPECT_EQ(g_ItemTable.GetSeatWeapon(g_ItemTable.GetItem(0, 4), 12, 0), nullptr)
        << "a seat count above 12 never reaches past the seats";
    EXPECT_EQ(g_ItemTable.GetItem(1, 4)->GetVehicle()->FirstSeat, 44) << "300 seats stored as 44, plus none";
}

TEST_F(DataTableBadInput, UnknownCodesAreSkipped) {
    // The items come first because weapon and branch records find theirs by code.
    ASSERT_EQ(LoadBytes("items.bin", GeneratedBytes("items.bin"), kDataScriptItems), 1);

    formats::WeaponDataText weapons;
    // The unknown DZ99 follows the knife directly, so a stale current item would show as nines in
    // the knife's stats. The carbine has two values more than the seven stats, and these must be
    // ignored.
    weapons.records = {
        {"Knife", "Melee", "DA01", {"1", "1", "1", "1", "1", "1", "1"}},
        {"Ghost", "Rifle", "DZ99", {"9", "9", "9", "9", "9", "9", "9"}},
        {"Letter", "Rifle", "GB01", {"8", "8", "8", "8", "8", "8", "8"}},
        {"Carbine", "Rifle", "DB01", {"2", "2", "2", "2", "2", "2", "2", "77", "78"}},
    };
    ASSERT_EQ(LoadLines("weapondata.bin", formats::WeaponDataLines(weapons), kDataScriptWeapons), 1);
    const ItemData* pKnife = g_ItemTable.FindItem("DA01");
    const ItemData* pCarbine = g_ItemTable.FindItem("DB01");
    EXPECT_EQ(std::vector<int16_t>(pKnife->WeaponStats, pKnife->WeaponStats + 7), std::vector<int16_t>(7, 1))
        << "an unknown code's values never land on the item before it";
    EXPECT_EQ(std::vector<int16_t>(pCarbine->WeaponStats, pCarbine->WeaponStats + 7),
              std::vector<int16_t>(7, 2));
    EXPECT_EQ(pCarbine->WeaponDataIndex, 2);  // the carbine's number in the demo item table

    formats::BranchTableText branches = formats::DemoBranches();
    branches.branches[0].slots[0] = "DZ99";
    branches.branches[0].slots[2] = "AA01";  // an item, but no weapon
    branches.branches[0].slots[3] = std::string(40, 'Q') + "," + std::string(40, 'R');
    for (int i = 0; i < 4; ++i) branches.branches[1].slots.push_back("DB01");  // slot lines 16 to 19
    branches.branches[1].slots[15] = "A,B,C,D,E,F,G,H,I,J,K,L,M,N,O,P,Q,R,S,T,U,V,W,X,Y,Z";
    branches.branches[2].values.push_back("99");  // line 11 of block 0
    ASSERT_EQ(LoadLines("branch.bin", formats::BranchTableLines(branches), kDataScriptBranches), 1);
    EXPECT_EQ(g_BranchData[0].SlotDefault[0], nullptr);
    EXPECT_EQ(g_BranchData[0].SlotDefault[1], nullptr);
    // Each part between commas gives one letter, so forty Q and forty R become "QR".
    EXPECT_STREQ(g_BranchData[0].SlotTypes[1], "QR");
    EXPECT_STREQ(g_BranchData[1].SlotTypes[7], "ABCDEFGHIJKLMNOPQRSTUVW") << "23 letters";
    // The four lines beyond the eighth pair name DB01; slot 0 still holding DC01 shows that they
    // did not wrap round to the start.
    EXPECT_EQ(g_BranchData[1].SlotDefault[0], g_ItemTable.FindItem("DC01"));
    // The surplus value 99 must not replace a number read before it.
    EXPECT_EQ(g_BranchData[2].BranchInt[4], 34);
}
