#include "tools/kvcontent/formats/ItemTableWriter.h"

#include "tools/kvcontent/formats/GroundUnitsWriter.h"

#include <kv/text/Ansi.h>

#include <cstdio>

namespace formats {
namespace {

// The carbine's place among the weapons (see DemoItemTable).
constexpr std::size_t kDemoCarbineRow = 2;
// Where the healing kit every medic carries stands (see DemoItemTable).
constexpr std::size_t kDemoHealingKitRow = 50;
// The bomb an attacker takes up with F in a bomb round, at the number the game keys name.
constexpr std::size_t kDemoBombRow = 49;

// Keys name the values for a reader of the file; the client goes by position.
const std::vector<std::vector<std::string>>& BlockKeys() {
    static const std::vector<std::vector<std::string>> keys = {
        {"DisplayName", "Name", "Code", "ItemListed", "HeadNumber"},
        {"Description"},
        {"ShopListed", "Usage", "PriceCount", "Prices", "SecondPrices", "ShopValue1", "ShopValue2",
         "ShopValue3"},
        {"Extra1", "Extra2", "Extra3", "Extra4"},
        {"Param0", "Param1", "Param2", "MagazineSize", "SpareMagazines", "Param5", "Param6", "Factor0",
         "Factor1", "Factor2", "Param10", "Param11", "Factor20", "Factor21", "Factor22", "Factor23",
         "Factor24", "Factor25", "Param18"},
        {"Triple0", "Triple1", "Triple2", "Triple3"},
        {"Value0", "Value1", "Switch0", "Switch1", "Switch2", "Switch3", "Value6", "TagCount", "Tags"},
        {"SeatCount", "SeatWeaponCount"},
    };
    return keys;
}

std::string KeyOf(std::size_t nBlock, std::size_t nLine) {
    const auto& keys = BlockKeys();
    if (nBlock < keys.size()) {
        const auto& block = keys[nBlock];
        if (nLine < block.size()) return block[nLine];
        if (!block.empty() && (nBlock == 0 || nBlock == 1 || nBlock == 2)) return block.back();
    }
    return "Value";
}

std::string ItemKeyLine(const std::string& strKey, const std::string& strValue) {
    return strValue.empty() ? strKey + " =" : strKey + " = " + strValue;
}

void AppendSeatWeapon(const ItemSeatWeapon& w, std::vector<std::string>& lines) {
    lines.push_back("<WEAPON>");
    lines.push_back(ItemKeyLine("Code", w.strCode));
    lines.push_back(ItemKeyLine("Seat", std::to_string(w.nSeat)));
    lines.push_back(ItemKeyLine("Slot", std::to_string(w.nSlot)));
    lines.push_back(ItemKeyLine("Value1", std::to_string(w.nValue1)));
    lines.push_back(ItemKeyLine("Value2", std::to_string(w.nValue2)));
    lines.push_back(ItemKeyLine("ValueA", std::to_string(w.nValueA)));
    lines.push_back(ItemKeyLine("ValueB", std::to_string(w.nValueB)));
    lines.push_back("</WEAPON>");
}

void AppendRow(const ItemRow& row, std::vector<std::string>& lines) {
    lines.push_back("<!ITEM");
    for (std::size_t b = 0; b < row.blocks.size(); ++b) {
        const std::string strBlock = "B" + std::to_string(b);
        lines.push_back("<" + strBlock + ">");
        for (std::size_t n = 0; n < row.blocks[b].size(); ++n) {
            lines.push_back(ItemKeyLine(KeyOf(b, n), row.blocks[b][n]));
            if (b == 7 && n == 1)
                for (const ItemSeatWeapon& w : row.seatWeapons) AppendSeatWeapon(w, lines);
        }
        lines.push_back("</" + strBlock + ">");
    }
    if (row.bComplete) lines.push_back("//");
}

std::string Ansi(const char8_t* szUtf8) {
    return platform::Ansi(szUtf8);
}

ItemRow Weapon(const char8_t* szDisplay, const std::string& strName, const std::string& strCode,
               int nMagazine, int nSpare) {
    ItemRow row = MakeItemRow(Ansi(szDisplay), strName, strCode);
    AddWeaponBlocks(row, nMagazine, nSpare);
    return row;
}

// A weapon row that no branch carries, the shop does not sell and the item list does not offer,
// holding a number of the soldier's models: code szLetters + two digits of nNumber.
ItemRow SpareWeapon(int nNumber, const char* szLetters) {
    char szCode[8];
    std::snprintf(szCode, sizeof szCode, "%s%02d", szLetters, nNumber % 100);
    const bool bKit = szLetters[1] == 'Q';
    char szPrefix[8];
    std::snprintf(szPrefix, sizeof szPrefix, "%02d_", nNumber % 100);
    // Each spare's name carries its number, so no two of them read alike on the name pages.
    const std::string strNumber = std::to_string(nNumber);
    ItemRow row =
        MakeItemRow(szPrefix + Ansi(bKit ? u8"예비구급킷" : u8"예비대검") + strNumber,
                    szPrefix + std::string(bKit ? "SpareMedKit" : "SpareKnife") + strNumber, szCode);
    AddWeaponBlocks(row, bKit ? 8 : 1, bKit ? 4 : -1);
    row.blocks[2][0] = "F";
    return row;
}

// Hit points (Param1) and the collision-damage divisor (Param2) of a vehicle row: a hit takes the
// server's damage over the hit points off the health fraction, and a collision is reported once its
// accumulated impact reaches four times the divisor (never held back with divisor 0).
void SetVehicleValues(ItemRow& row, int nHitPoints, int nCollisionDivisor) {
    row.blocks[4][1] = std::to_string(nHitPoints);
    row.blocks[4][2] = std::to_string(nCollisionDivisor);
}

void SetShot(ItemRow& row, int nRange, int nGravity, float fRecoil, int nSpeed) {
    SetFiringValue(row, EFiringValue::Range, static_cast<float>(nRange));
    SetFiringValue(row, EFiringValue::Gravity, static_cast<float>(nGravity));
    SetFiringValue(row, EFiringValue::Recoil, fRecoil);
    SetFiringValue(row, EFiringValue::Speed, static_cast<float>(nSpeed));
}

// What the firing code reads of a hand weapon: range, gravity value, recoil, accuracy (per cent),
// kick recovery and speed.
struct HandFiring {
    int nRange = 0;
    int nGravity = 0;
    float fRecoil = 0.0f;
    float fAccuracy = 0.0f;
    float fKickRecovery = 0.0f;
    int nSpeed = 0;
};
void SetHandFiring(ItemRow& row, const HandFiring& f) {
    SetShot(row, f.nRange, f.nGravity, f.fRecoil, f.nSpeed);
    SetFiringValue(row, EFiringValue::Accuracy, f.fAccuracy);
    SetFiringValue(row, EFiringValue::KickRecovery, f.fKickRecovery);
}

// The firing values of the demo hand weapons, at the scale of the world (a soldier stands 40 units
// tall): bullets fly 3000 to 4500 units a second and reach 5000 to 9000, the flame thrower's burst
// 1200 a second for 800; launched rockets 600 a second, a little pulled down; thrown weapons leave
// the hand at 500 a second under gravity and go off 2 seconds later (3 for the flash grenade);
// blows, tools and charges reach 40 units with a slight kick. The carbine keeps the shared recoil,
// accuracy and kick recovery.
void SetDemoHandFiring(std::vector<ItemRow>& rows) {
    const struct {
        const char* szCode;
        HandFiring f;
    } values[] = {
        {"DA01", {40, 0, 0.5f, 100.0f, 4.0f, 100}},     {"DA02", {40, 0, 0.5f, 100.0f, 4.0f, 100}},
        {"DC01", {8000, 0, 2.0f, 95.0f, 5.0f, 4000}},   {"DC02", {8000, 0, 2.0f, 93.0f, 5.0f, 4000}},
        {"DG01", {8000, 0, 1.5f, 92.0f, 6.0f, 4000}},   {"DG03", {7000, 0, 1.2f, 90.0f, 7.0f, 4000}},
        {"DG04", {8000, 0, 3.0f, 95.0f, 6.0f, 4000}},   {"DG05", {9000, 0, 3.0f, 96.0f, 6.0f, 4500}},
        {"DF01", {6000, 0, 0.8f, 85.0f, 8.0f, 3000}},   {"DB04", {5000, 0, 1.2f, 80.0f, 8.0f, 3000}},
        {"DB05", {5000, 0, 1.0f, 82.0f, 8.0f, 3000}},   {"DE01", {800, 200, 0.3f, 70.0f, 10.0f, 1200}},
        {"DI01", {3000, 0, 2.5f, 70.0f, 6.0f, 3000}},   {"DT02", {4000, 0, 0.6f, 60.0f, 12.0f, 3000}},
        {"DJ01", {6000, 100, 4.0f, 90.0f, 3.0f, 600}},  {"DK01", {6000, 100, 4.0f, 90.0f, 3.0f, 600}},
        {"DM01", {1000, 800, 0.0f, 100.0f, 0.0f, 500}}, {"DN01", {1000, 800, 0.0f, 100.0f, 0.0f, 500}},
        {"DO01", {1000, 800, 0.0f, 100.0f, 0.0f, 500}}, {"DO02", {1500, 800, 0.0f, 100.0f, 0.0f, 500}},
        {"DL01", {40, 0, 0.0f, 100.0f, 0.0f, 100}},     {"DP04", {40, 0, 0.0f, 100.0f, 0.0f, 100}},
        {"DP05", {40, 0, 0.0f, 100.0f, 0.0f, 100}},     {"DQ01", {40, 0, 0.2f, 100.0f, 2.0f, 100}},
        {"DR01", {40, 0, 0.3f, 100.0f, 2.0f, 100}},     {"DQ02", {40, 0, 0.2f, 100.0f, 2.0f, 100}},
        {"DQ03", {40, 0, 0.2f, 100.0f, 2.0f, 100}},     {"DW01", {40, 0, 0.5f, 100.0f, 2.0f, 100}},
    };
    for (ItemRow& row : rows) {
        if (row.blocks.size() <= 4) continue;
        for (const auto& v : values)
            if (row.blocks[0][2] == v.szCode) SetHandFiring(row, v.f);
        // The rotary gun fires once its barrels turn at this rate.
        if (row.blocks[0][2] == "DT02") SetFiringValue(row, EFiringValue::SpinUpLimit, 500.0f);
    }
}

void SetBlast(ItemRow& row, int nRadius, const std::vector<std::string>& tableLines) {
    row.blocks[4][18] = std::to_string(nRadius);
    row.blocks[5] = tableLines;
}

// The shots' blasts. Every gun fires plain bullets (radius 0): a bullet that bursts within a
// radius smaller than a soldier would hurt no one it strikes above the knees, since a blast reaches
// a soldier by the distance to his feet. The rocket, the two fragmentation grenades and the smoke
// grenade blast with their damage tables, as do the seat weapons' grenades, shells, rockets and
// bombs. Line n of a table is column n of
// the three protection classes: soldiers take column 0, the demo vehicles (sub-class 3) column 3.
void SetShotBlasts(ItemTableText& table) {
    auto rowOf = [&table](int nKind, const char* szCode) -> ItemRow* {
        for (ItemRow& row : table.rows[static_cast<std::size_t>(nKind)])
            if (row.blocks.size() > 4 && row.blocks[0][2] == szCode) return &row;
        return nullptr;
    };
    for (const char* szCode : {"DA01", "DB01", "DC01", "DG01", "DA02", "DC02", "DF01", "DG05", "DQ01", "DR01",
                               "DE01", "DI01", "DG03"})
        if (ItemRow* pRow = rowOf(3, szCode)) pRow->blocks[4][18] = "0";
    for (const char* szCode : {"FA01", "FC01", "FE01", "FH01"})
        if (ItemRow* pRow = rowOf(5, szCode)) pRow->blocks[4][18] = "0";
    struct Blast {
        int nKind;
        const char* szCode;
        int nRadius;
        std::vector<std::string> lines;
    };
    const Blast blasts[] = {
        {3, "DJ01", 250, {"1000,800,600", "0,0,0", "0,0,0", "1200,950,750"}},
        {3, "DM01", 250, {"900,700,500", "0,0,0", "0,0,0", "400,300,200"}},
        {3, "DN01", 250, {"900,700,500", "0,0,0", "0,0,0", "400,300,200"}},
        {3, "DO01", 150, {"100,80,60", "0,0,0", "0,0,0", "10,5,5"}},
        {5, "FB01", 150, {"600,450,300", "0,0,0", "0,0,0", "300,200,100"}},
        {5, "FF01", 200, {"1000,800,600", "0,0,0", "0,0,0", "1000,900,700"}},
        {5, "FI01", 200, {"900,700,500", "0,0,0", "0,0,0", "1100,900,800"}},
        {5, "FK01", 150, {"800,600,400", "0,0,0", "0,0,0", "1300,1000,900"}},
        {5, "FL01", 300, {"1200,1000,800", "0,0,0", "0,0,0", "1500,1200,1000"}},
    };
    for (const Blast& b : blasts)
        if (ItemRow* pRow = rowOf(b.nKind, b.szCode)) SetBlast(*pRow, b.nRadius, b.lines);
}

}  // namespace

ItemRow MakeItemRow(const std::string& strDisplayName, const std::string& strName,
                    const std::string& strCode) {
    ItemRow row;
    row.blocks = {
        {strDisplayName, strName, strCode, "F", "0"},
        {"Item " + strCode},
        {"T", "1", "3", "100,250,500", "80,200,400", "0", "0", "0"},
        {"1", "2", "3", "40"},
    };
    return row;
}

ItemRow UsableItemRow(const std::string& strDisplayName, const std::string& strName,
                      const std::string& strCode) {
    ItemRow row = MakeItemRow(strDisplayName, strName, strCode);
    row.blocks[2][1] = "2";  // the usage value
    return row;
}

void AddWeaponBlocks(ItemRow& row, int nMagazineSize, int nSpareMagazines) {
    row.blocks.resize(4);
    row.blocks.push_back({"10", "20", "30", std::to_string(nMagazineSize), std::to_string(nSpareMagazines),
                          "5", "6", "0.5", "1.25", "2.5", "11", "12", "600", "10", "20", "30", "0.75", "1.5",
                          "18"});
    row.blocks.push_back({"7", "1,2,3", "4,5,6", "9"});
}

void SetFiringValue(ItemRow& row, EFiringValue value, float fValue) {
    if (row.blocks.size() < 5) return;
    const auto nLine = static_cast<std::size_t>(FiringValueLine(value));
    if (nLine >= row.blocks[4].size()) return;
    const bool bWhole = value == EFiringValue::SpreadGrowth || value == EFiringValue::Range ||
                        value == EFiringValue::Gravity || value == EFiringValue::Speed;
    char szValue[32];
    if (bWhole)
        std::snprintf(szValue, sizeof szValue, "%d", static_cast<int>(fValue));
    else
        std::snprintf(szValue, sizeof szValue, "%.2f", static_cast<double>(fValue));
    row.blocks[4][nLine] = szValue;
}

void AddVehicleBlocks(ItemRow& row, int nSeatCount, const std::vector<ItemSeatWeapon>& seatWeapons) {
    if (row.blocks.size() < 6) AddWeaponBlocks(row, 0, 0);
    row.blocks.resize(6);
    row.blocks.push_back({"3", "4", "1", "0", "1", "0", "9", "2", "AB,CD"});
    row.blocks.push_back({std::to_string(nSeatCount), std::to_string(seatWeapons.size())});
    row.seatWeapons = seatWeapons;
}

std::vector<std::string> ItemTableLines(const ItemTableText& table) {
    std::vector<std::string> lines = {table.strFirstLine, "[COLUMNS]", "<HEADER>",
                                      ItemKeyLine(Ansi(u8"화일버젼"), table.strVersion), "</HEADER>"};
    static const char* const kKindNames[] = {"A", "B", "C", "D", "E", "F"};
    for (std::size_t k = 0; k < table.columns.size(); ++k) {
        lines.push_back(std::string("<") + kKindNames[k] + ">");
        for (const std::string& strColumn : table.columns[k]) lines.push_back(ItemKeyLine(strColumn, "S"));
        lines.push_back(std::string("</") + kKindNames[k] + ">");
    }
    lines.push_back("[/COLUMNS]");
    for (std::size_t k = 0; k < table.rows.size(); ++k) {
        lines.push_back(std::string("[") + kKindNames[k] + "]");
        for (const ItemRow& row : table.rows[k]) AppendRow(row, lines);
        lines.push_back(std::string("[/") + kKindNames[k] + "]");
    }
    return lines;
}

ItemTableText DemoItemTable() {
    ItemTableText table;
    const std::vector<std::string> common = {"DisplayName", "Name",        "Code",        "ItemListed",
                                             "HeadNumber",  "Description", "ShopListed",  "Usage",
                                             "PriceCount",  "Prices",      "SecondPrices"};
    for (auto& columns : table.columns) columns = common;
    for (int k : {3, 4, 5})
        table.columns[k].insert(table.columns[k].end(), {"MagazineSize", "SpareMagazines"});
    table.columns[4].insert(table.columns[4].end(), {"SeatCount", "SeatWeaponCount"});
    // The weapons' and the vehicles' columns name the sub-categories of the item list screen: column
    // n holds the items whose type letter is 'A' + n.
    table.columns[3] = {"Knives",         "Carbines", "Marksman rifles", "Type D",
                        "Flame throwers", "Rifles",   "Scoped rifles"};
    table.columns[4] = {"Cars",   "Boats",  "Type C", "Type D", "Type E",      "Fixed guns", "Type G",
                        "Type H", "Type I", "Type J", "Tanks",  "Helicopters", "Artillery"};

    table.rows[0] = {MakeItemRow(Ansi(u8"01_전투모"), "01_Combat cap", "AA01"),
                     MakeItemRow(Ansi(u8"02_방탄복"), "02_Body armour", "AB01")};
    table.rows[1] = {MakeItemRow(Ansi(u8"01_구급상자"), "01_First aid kit", "BA01"),
                     MakeItemRow(Ansi(u8"02_쌍안경"), "02_Binoculars", "BC01")};
    // The Cash tab and the expiry notice show these names whole, the inventory from their fourth
    // character on: each begins with "1x " (one of it), so both read.
    // The inventory's use button takes the items of usage value 2: CB01 opens the nickname box,
    // CB03 is used at once; CB02 (last, so the other rows keep their index numbers) is not usable.
    table.rows[2] = {MakeItemRow(Ansi(u8"1x 슬롯확장권"), "1x Slot pass", "CA01"),
                     UsableItemRow(Ansi(u8"1x 닉네임변경권"), "1x Name change", "CB01"),
                     UsableItemRow(Ansi(u8"1x 전적초기화"), "1x Record reset", "CB03"),
                     // The account's bonus items: CD raises the first bonus rate, CE the second.
                     MakeItemRow(Ansi(u8"1x 보너스 A +30"), "1x Bonus A +30", "CD01"),
                     MakeItemRow(Ansi(u8"1x 보너스 A +20"), "1x Bonus A +20", "CD02"),
                     MakeItemRow(Ansi(u8"1x 보너스 B +20"), "1x Bonus B +20", "CE01"),
                     MakeItemRow(Ansi(u8"1x 보너스 B +30"), "1x Bonus B +30", "CE02"),
                     MakeItemRow(Ansi(u8"1x 포인트부스터"), "1x Point boost", "CB02")};
    // The carbine lists four prices but takes three. Each weapon is what its type letter makes it:
    // A knives, B carbines, C marksman rifles, E a flame thrower, F a rifle, G scoped rifles (4 and 5
    // work a bolt), I a shotgun, J and K launchers, L a mine, M and N fragmentation grenades, O1 a
    // smoke grenade, O2 a flash grenade, P a charge, Q a healing kit, R a repair tool, T a rotary gun,
    // W a defuse kit. A knife holds one blow and endless spares (-1, which the shop and the weapon
    // panel leave unshown), so each blow is there again a frame after the last. The defuse kit fires
    // nothing and has no rounds to show: its spares are -1 too, so its cell shows no count.
    // A weapon's row number is the number the soldier's models show it by and find its muzzle
    // with. Numbers 1, 11 and 12 have no parts on them: the defuse kit, which no branch carries
    // and which fires nothing, takes 1, so that the carbine every branch carries first shows in the
    // soldier's hands, and two spare knives take 11 and 12. The models hold the healing kit at
    // numbers 50 to 52 and the repair tool at 53: the kit every medic carries is 50, two spare kits
    // 51 and 52, the tool 53, and spare knives fill the numbers between the weapons and them but
    // 49, the bomb an attacker takes up with F in a bomb round.
    table.rows[3] = {Weapon(u8"01_대검", "01_Knife", "DA01", 1, -1),
                     Weapon(u8"26_해체키트", "26_Defuse kit", "DW01", 0, -1),
                     Weapon(u8"02_카빈", "02_Carbine", "DB01", 30, 4),
                     Weapon(u8"04_조준경소총", "04_Scoped rifle", "DG01", 12, 3),
                     // The built-in default equipment of the five branches.
                     Weapon(u8"05_야전 대검", "05_Field knife", "DA02", 1, -1),
                     Weapon(u8"06_야전 저격총", "06_Field sniper", "DC02", 5, 4),
                     Weapon(u8"07_야전 소총", "07_Field rifle", "DF01", 30, 4),
                     Weapon(u8"08_야전 볼트소총", "08_Bolt-action", "DG05", 5, 4),
                     Weapon(u8"09_로켓", "09_Rocket", "DJ01", 1, 2),
                     Weapon(u8"10_지뢰", "10_Mine", "DL01", 1, 1),
                     Weapon(u8"11_수류탄", "11_Grenade", "DN01", 1, 2), SpareWeapon(11, "DA"),
                     SpareWeapon(12, "DA"), Weapon(u8"14_C4", "14_C4", "DP04", 1, 1),
                     // The type letters the hit rules name that no weapon above has: a flame thrower (E), a
                     // shotgun (I) and a smoke grenade (O1).
                     Weapon(u8"15_화염방사기", "15_Flamethrower", "DE01", 50, 2),
                     Weapon(u8"16_산탄총", "16_Shotgun", "DI01", 5, 3),
                     Weapon(u8"17_연막탄", "17_Smoke grenade", "DO01", 6, 3),
                     // A scoped rifle whose code's fourth character is '3' (its scope has one zoom step) and
                     // a fragmentation grenade, the one thrown type letter (M) the weapon tests name that no
                     // row above has.
                     Weapon(u8"18_정찰소총", "18_Scout rifle", "DG03", 10, 4),
                     Weapon(u8"19_세열수류탄", "19_Frag grenade", "DM01", 1, 2),
                     // The firing families' rows the weapons above lack: a bolt-action rifle (G4), two
                     // carbines whose second fire event differs (B4 works a bolt, B5 fires again), a rotary
                     // gun (T2), a guided launcher (K1) and a flash grenade (O2); the defuse kit (W) is
                     // number 1 above, and the marksman rifle last.
                     Weapon(u8"20_볼트소총", "20_Bolt rifle", "DG04", 5, 4),
                     Weapon(u8"21_볼트 카빈", "21_Bolt carbine", "DB04", 30, 4),
                     Weapon(u8"22_점사 카빈", "22_Burst carbine", "DB05", 30, 4),
                     Weapon(u8"23_개틀링", "23_Rotary gun", "DT02", 200, 2),
                     Weapon(u8"24_유도로켓", "24_Guided rocket", "DK01", 1, 3),
                     Weapon(u8"25_섬광탄", "25_Flashbang", "DO02", 1, 2),
                     Weapon(u8"03_저격소총", "03_Marksman", "DC01", 5, 6)};
    while (table.rows[3].size() < kDemoBombRow)
        table.rows[3].push_back(SpareWeapon(static_cast<int>(table.rows[3].size()), "DA"));
    table.rows[3].push_back(Weapon(u8"27_폭탄", "27_Bomb", "DP05", 1, 1));
    table.rows[3].back().blocks[2][0] = "F";  // taken up in the round, never sold
    table.rows[3].push_back(Weapon(u8"12_구급킷", "12_Medical kit", "DQ01", 8, 4));
    table.rows[3].push_back(SpareWeapon(2, "DQ"));
    table.rows[3].push_back(SpareWeapon(3, "DQ"));
    // The repair tool, like a knife, holds one use and endless spares: it has no rounds to show.
    table.rows[3].push_back(Weapon(u8"13_수리 도구", "13_Repair tool", "DR01", 1, -1));
    table.rows[3][kDemoCarbineRow].blocks[2][3] = "100,200,300,400";
    // The carbine every branch carries first shoots far and fast enough for its traces to be seen;
    // its recoil, accuracy and kick recovery stay the shared ones.
    SetFiringValue(table.rows[3][kDemoCarbineRow], EFiringValue::Range, 5000.0f);
    SetFiringValue(table.rows[3][kDemoCarbineRow], EFiringValue::Gravity, 0.0f);
    SetFiringValue(table.rows[3][kDemoCarbineRow], EFiringValue::Speed, 3000.0f);
    SetDemoHandFiring(table.rows[3]);
    // The explosives' blasts: radius (Param18) and the twelve-entry damage table, line n giving
    // entries n, 4 + n and 8 + n. Soldiers take entries 0, 4 and 8 by class; a vehicle takes entry
    // column + 4 x armour class: the demo car (column 3, class 1) entry 7, the tank (class 2)
    // entry 11, and the helicopter (class 3) none.
    SetBlast(table.rows[3][9], 200, {"800,600,400", "0,0,0", "0,0,0", "900,700,500"});
    SetBlast(table.rows[3][13], 300, {"1000,800,600", "0,0,0", "0,0,0", "1200,950,750"});

    // The car's driver works the gun on the body (a machine gun, which fires without effects) and
    // its gunner the turret's cannon (type letter F: a cannon shot with its smoke, dust and flash).
    ItemRow car = MakeItemRow(Ansi(u8"지프"), "CAR_Demo", "EA01");
    AddVehicleBlocks(car, 2, {{"FA01", 0, 0, 1, 2, 10, 20}, {"FF01", 1, 0, 3, 4, 30, 40}});
    SetVehicleValues(car, 20, 30);
    ItemRow tank = MakeItemRow(Ansi(u8"전차"), "TANK_DemoTank", "EK01");
    AddVehicleBlocks(
        tank, 3, {{"FC01", 0, 0, 1, 2, 30, 40}, {"FA01", 0, 1, 3, 4, 50, 60}, {"FA01", 1, 0, 5, 6, 70, 80}});
    SetVehicleValues(tank, 60, 40);
    ItemRow heli = MakeItemRow(Ansi(u8"헬기"), "HEL_DemoHeli", "EL01");
    AddVehicleBlocks(heli, 4, {{"FI01", 0, 0, 7, 8, 90, 100}, {"FA01", 1, 1, 9, 10, 110, 120}});
    SetVehicleValues(heli, 40, 25);
    // A gun carrier whose seat weapons are the shells the hit rules name that the tank and the
    // helicopter lack: B, E, F and K.
    ItemRow carrier = MakeItemRow(Ansi(u8"자주포"), "Arty_Demo", "EM01");
    AddVehicleBlocks(carrier, 2,
                     {{"FB01", 0, 0, 1, 2, 10, 20},
                      {"FE01", 0, 1, 3, 4, 30, 40},
                      {"FF01", 1, 0, 5, 6, 50, 60},
                      {"FK01", 1, 1, 7, 8, 70, 80}});
    SetVehicleValues(carrier, 50, 30);
    // The other demo units, each with the seats of its physics file. Their seat weapons give the
    // type letters the unit fire draws apart: the gun's cannon (F) and machine gun (H), the
    // aeroplane's bomb (L) and guided missile (I), the boat's grenade launcher (B). The bike's
    // type letter M is the gun carrier's code, so the bike is its second row.
    ItemRow gun = MakeItemRow(Ansi(u8"고정포"), "FIXED_DemoGun", "EF01");
    AddVehicleBlocks(gun, 1, {{"FF01", 0, 0, 1, 2, 10, 20}, {"FH01", 0, 1, 3, 4, 30, 40}});
    SetVehicleValues(gun, 30, 0);
    ItemRow bike = MakeItemRow(Ansi(u8"오토바이"), "MOTORCYCLE_DemoBike", "EM02");
    AddVehicleBlocks(bike, 1, {});
    SetVehicleValues(bike, 10, 10);
    ItemRow plane = MakeItemRow(Ansi(u8"비행기"), "AIRPLANE_DemoPlane", "EP01");
    AddVehicleBlocks(plane, 1, {{"FL01", 0, 0, 1, 2, 10, 20}, {"FI01", 0, 1, 3, 4, 30, 40}});
    SetVehicleValues(plane, 25, 20);
    ItemRow boat = MakeItemRow(Ansi(u8"보트"), "BOAT_DemoBoat", "EB01");
    AddVehicleBlocks(boat, 1, {{"FB01", 0, 0, 1, 2, 10, 20}});
    SetVehicleValues(boat, 30, 20);
    // The supply vehicle: the car's seats and weapons under the name its rear-seat supply needs.
    ItemRow supply = MakeItemRow(Ansi(u8"보급차"), kDemoSupplyVehicleName, "EA02");
    AddVehicleBlocks(supply, 2, {{"FA01", 0, 0, 1, 2, 10, 20}, {"FF01", 1, 0, 3, 4, 30, 40}});
    SetVehicleValues(supply, 20, 30);
    table.rows[4] = {car, tank, heli, carrier, gun, bike, plane, boat, supply};

    table.rows[5] = {Weapon(u8"01_기관총", "01_MachineGun", "FA01", 200, 2),
                     Weapon(u8"02_전차포", "02_TankCannon", "FC01", 1, 40),
                     Weapon(u8"03_공대공미사일", "03_AirMissile", "FI01", 2, 2),
                     Weapon(u8"04_유탄", "04_Grenade", "FB01", 10, 2),
                     Weapon(u8"05_소이탄", "05_Incendiary", "FE01", 4, 2),
                     Weapon(u8"06_고폭탄", "06_HighExplosive", "FF01", 2, 4),
                     Weapon(u8"07_대전차탄", "07_AntiTank", "FK01", 2, 4),
                     Weapon(u8"08_중기관총", "08_HeavyMachineGun", "FH01", 100, 3),
                     Weapon(u8"09_폭탄", "09_Bomb", "FL01", 2, 1)};
    // What the unit fire reads of the vehicle weapons: range and gravity value (Param5 and
    // Param6), recoil (Factor0) and projectile speed (Param10).
    SetShot(table.rows[5][0], 2000, 0, 0.5f, 900);
    SetShot(table.rows[5][1], 4000, 250, 2.0f, 600);
    SetShot(table.rows[5][2], 6000, 0, 1.0f, 400);
    SetShot(table.rows[5][5], 4000, 250, 2.5f, 500);
    SetShot(table.rows[5][7], 2500, 0, 1.0f, 800);
    SetShot(table.rows[5][8], 1000, 500, 0.0f, 50);
    SetShotBlasts(table);
    // What the item box of the item list screen offers: a few weapons and vehicles.
    for (auto& rows : table.rows)
        for (ItemRow& row : rows)
            for (const char* szCode : {"DA01", "DC01", "DG01", "DG03", "EA01", "EK01", "EL01"})
                if (row.blocks[0][2] == szCode) row.blocks[0][3] = "T";
    return table;
}

}  // namespace formats
