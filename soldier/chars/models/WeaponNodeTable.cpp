/*
 * Holds the node names of each weapon as constant data and gives read-only access by weapon
 * number. A row's position is its weapon number, so inserting or removing a row in the middle
 * would shift every weapon after it. Names fill each list from the front and the unused slots are
 * null, which is how a reader finds the end. The longest list, row 5, has 12 names and so keeps
 * one null in its 13 slots; a thirteenth name would still compile but leave no end mark.
 */
#include "soldier/chars/models/WeaponNodeTable.h"

namespace {

// Rows in weapon-number order; the revolver row is the longest.
constexpr WeaponNodeRow kWeaponNodes[kWeaponNodeRows] = {
    /*  0 */ {{"knife_1st"}, {"knife"}},
    /*  1 */ {{}, {}},
    /*  2 */ {{"Colt_body", "Colt_mag", "Colt_reload", "Colt_trigger", "Colt_trigger02"}, {"gun"}},
    /*  3 */ {{"der_body", "der_mag", "der_reload", "der_trigger"}, {"dersert_gun"}},
    /*  4 */ {{"MP5ka_body", "MP5ka_mag", "MP5ka_reload", "MP5ka_trigger"}, {"mp5ka_3rd"}},
    /*  5 */
    {{"revolver_body", "revolver_bullet01", "revolver_bullet02", "revolver_bullet03", "revolver_bullet04",
      "revolver_bullet05", "revolver_bullet06", "revolver_newbullet", "revolver_reload01",
      "revolver_reload02", "revolver_sploader", "revolver_triger"},
     {"magnum"}},
    /*  6 */ {{"glock_body", "glock_mag", "glock_reloader", "glock_tigger"}, {"glock"}},
    /*  7 */ {{"AK_ac", "AK_body", "AK_mag", "AK_reload", "AK_trigger"}, {"AK"}},
    /*  8 */ {{"k2_acc", "k2_body", "k2_mag", "k2_reload"}, {"K2"}},
    /*  9 */ {{"M4_Body", "M4_mag", "M4_reload_pull", "M4_trigger"}, {"M4_3rd"}},
    /* 10 */ {{"famas_body", "famas_mag", "famas_reload", "famas_trigger"}, {"FAMAS"}},
    /* 11 */ {{}, {}},
    /* 12 */ {{}, {}},
    /* 13 */ {{"J89T_body", "J89T_mag", "J89T_reload"}, {"J89T"}},
    /* 14 */ {{"G36_mag", "G36_reload", "G36_reload_in", "G36C"}, {"G36_mag", "G36C"}},
    /* 15 */ {{"G36_100", "G36_reload", "G36_reload_in", "G36C"}, {"G36C", "G36drum"}},
    /* 16 */ {{"G36", "G36_mag", "G36_reload", "G36_reload_in"}, {"G36_mag", "HKG36"}},
    /* 17 */ {{"G36", "G36_100", "G36_reload", "G36_reload_in"}, {"G36drum", "HKG36"}},
    /* 18 */ {{"HKmp5_body", "HKmp5_mag", "HKmp5_reload", "HKmp5_trigger"}, {"HKmp5_3rd"}},
    /* 19 */ {{"P90_body", "P90_mag", "P90_reload", "P90_trigger"}, {"P90_3rd"}},
    /* 20 */ {{"UZI_acc", "UZI_body", "UZI_mag", "UZI_reload"}, {"UZI_3rd"}},
    /* 21 */
    {{"MAC10_body", "MAC10_hand01", "MAC10_hand02", "MAC10_hand03", "MAC10_mag", "MAC10_reload"}, {"Mac10m"}},
    /* 22 */ {{"k1", "k1_acc_B01", "k1_acc_B02", "k1_acc_F", "k1_mag", "k1_reload"}, {"K1"}},
    /* 23 */ {{"Psg_body", "Psg_mag", "Psg_reload"}, {"psg-1"}},
    /* 24 */ {{"m82", "m82_mag", "m82_reload"}, {"m82"}},
    /* 25 */ {{"aug_body", "aug_reload"}, {"aug_3rd"}},
    /* 26 */ {{"SSG69_body", "SSG69_mag", "SSG69_reload01", "SSG69_reload02"}, {"ssg69"}},
    /* 27 */ {{"M24_body", "M24_mag", "M24_reload01", "M24_reload02"}, {"m24"}},
    /* 28 */ {{"dragunov_body", "dragunov_mag", "dragunov_reload"}, {"SVD"}},
    /* 29 */ {{"AWM_body", "AWM_mag", "AWM_reload01", "AWM_reload02"}, {"awm"}},
    /* 30 */
    {{"m60_body", "m60_box", "m60_bullet01", "m60_bullet02", "m60_bullet03", "m60_cap", "m60_leg"},
     {"m60_3rd"}},
    /* 31 */
    {{"m249_body", "m249_bullet01", "m249_bullet02", "m249_bullet03", "m249_mag", "m249_open",
      "m249_trigger"},
     {"M249"}},
    /* 32 */ {{"SG_winch_body", "SG_winch_reload", "SG_winch_shell", "SG_winch_trigger"}, {"SG_winch"}},
    /* 33 */ {{"Panzer_body", "Panzer_mis"}, {"panzer_body", "panzer_rok"}},
    /* 34 */ {{}, {}},
    /* 35 */ {{"rpg7", "rpg7rok"}, {"rpg7_3rd"}},
    /* 36 */ {{}, {}},
    /* 37 */ {{"Stinger_1st", "stinger_miss"}, {"stinger"}},
    /* 38 */ {{}, {}},
    /* 39 */ {{"Mine_1st"}, {"mine_3rd"}},
    /* 40 */ {{}, {}},
    /* 41 */ {{"Gra_Body", "Gra_clip", "Gra_pin01", "Gra_pin02"}, {"gran"}},
    /* 42 */ {{"Gra_Body", "Gra_clip", "Gra_pin01", "Gra_pin02"}, {"gran"}},
    /* 43 */ {{"Gra_pin01", "Gra_pin02", "smoke_gra"}, {"smoke_gra"}},
    /* 44 */ {{"flash_gra", "Gra_pin01", "Gra_pin02"}, {"flash_gra"}},
    /* 45 */ {{"flash_gra", "Gra_pin01", "Gra_pin02"}, {"flash_gra"}},
    /* 46 */ {{"RB_clamoa"}, {"clamoa_3rd"}},
    /* 47 */ {{"RB_clamoa_btn01", "RB_clamoa_btn02"}, {"cla3rd_btn"}},
    /* 48 */ {{}, {}},
    /* 49 */
    {{"C4", "C4_alarm", "C4_text01", "C4_text02", "C4_text03", "C4_text04", "C4_text05", "C4_text06",
      "C4_text07"},
     {"C4_3rd"}},
    /* 50 */
    {{"injec_body", "injec_mag", "injec_potion", "injec_pull_reload", "injec_trigger"}, {"inject_3rd"}},
    /* 51 */
    {{"injec_body", "injec_mag", "injec_potion", "injec_pull_reload", "injec_trigger"}, {"inject_3rd"}},
    /* 52 */
    {{"injec_body", "injec_mag", "injec_potion", "injec_pull_reload", "injec_trigger"}, {"inject_3rd"}},
    /* 53 */ {{"spanner01"}, {"spanner_3rd", "spanner_3rd"}},
    /* 54 */ {{"MW"}, {"mw_3rd"}},
    /* 55 */ {{"Binocular_1st"}, {"binocular_3rd"}},
    /* 56 */
    {{"mg3_body", "mg3_bullet01", "mg3_bullet02", "mg3_bullet03", "mg3_cap", "mg3_clip", "mg3_cross",
      "mg3_mag", "mg3_reload"},
     {"mg3_low"}},
    /* 57 */ {{"minigun_body", "minigun_rot"}, {"minigun"}},
    /* 58 */ {{"firex"}, {"firex"}},
    /* 59 */ {{"firex"}, {"firex"}},
    /* 60 */ {{}, {}},
    /* 61 */ {{}, {}},
    /* 62 */ {{}, {}},
    /* 63 */ {{}, {}},
    /* 64 */ {{"nip01", "nip02"}, {"nip"}},
};

}  // namespace

// A null result and an empty row are different answers. Number 65 gives null, while number 34
// gives a valid pointer to a row without names, so a caller should test the pointer first and then
// ask HasWeaponNodes.
const WeaponNodeRow* GetWeaponNodeRow(int nWeapon) {
    // Checked before indexing, because a negative number or one past the end would read outside
    // the array; 0 and 64 are the first and last numbers that pass.
    if (nWeapon < 0 || nWeapon >= kWeaponNodeRows) return nullptr;
    // The pointer refers to static constant data: it stays valid for the whole run, the caller
    // must not free it, and repeated calls with one number give the same address.
    return &kWeaponNodes[nWeapon];
}

// Takes a reference, so the pointer from GetWeaponNodeRow must be checked for null before it is
// dereferenced for this call.
bool HasWeaponNodes(const WeaponNodeRow& row) {
    // The first slot of each list is enough, since names start there: row 0 gives true and row 1
    // false. A list with a null first slot and names behind it would count as empty.
    return row.firstPerson[0] != nullptr || row.thirdPerson[0] != nullptr;
}
