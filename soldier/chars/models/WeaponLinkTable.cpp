/*
 * Turns a fixed list of link names into mesh link indices, stored per weapon number. The table is
 * cleared first, then each row picks its names for the requested view, looks them up and copies
 * the result to its whole range of weapons. Indices belong to the mesh they were looked up in, so
 * another mesh needs a new fill.
 */
#include "soldier/chars/models/WeaponLinkTable.h"

#include "models/char/CharMesh.h"

namespace {

// One run of weapon numbers with the same attachment names. When both ejection names are null, the
// weapon has no ejection link in either view.
struct LinkRow {
    int nFirst;  // weapon numbers nFirst..nLast share the row
    int nLast;
    const char* szFlash;
    const char* szOut;
    const char* szFlashFirstPerson;  // null: as szFlash
    const char* szOutFirstPerson;    // null: as szOut
};

constexpr const char* kBox = "NODE_Box01";

// The rows need no order, since each one writes only its own range, but ranges must not overlap or
// the later row wins. Numbers without a row, such as 1, 11, 12 and 60 to 63, stay at -1.
constexpr LinkRow kLinkRows[] = {
    {0, 0, kBox, nullptr, nullptr, nullptr},
    {2, 2, "NODE_gun_flame", "NODE_gun_out", nullptr, nullptr},
    {3, 3, "NODE_dergun_flame", "NODE_dergun_out", "NODE_gun_flame", "NODE_gun_out"},
    {4, 4, "NODE_MP5Ka_flame", "NODE_MP5Ka_out", nullptr, nullptr},
    {5, 5, "NODE_MAGNUM_flame", "NODE_MP5Ka_out", nullptr, nullptr},
    {6, 6, "NODE_glock_flame", "NODE_glock_out", nullptr, nullptr},
    {7, 7, "NODE_ak_flame", "NODE_ak_out", nullptr, nullptr},
    {8, 8, "NODE_K2_flame", "NODE_K2_out", nullptr, nullptr},
    {9, 9, "NODE_M4_flame", "NODE_M4_out", nullptr, nullptr},
    {10, 10, "NODE_FAMAS_flame", "NODE_FAMAS_out", nullptr, nullptr},
    {13, 13, "NODE_J89T_flame", "NODE_J89T_out", nullptr, nullptr},
    {14, 15, "NODE_g36c_flame", "NODE_g36_out", nullptr, nullptr},
    {16, 17, "NODE_g36_flame", "NODE_g36_out", "NODE_hkg36_flame", nullptr},
    {18, 18, "NODE_HKmp5_flame", "NODE_HKmp5_out", nullptr, nullptr},
    {19, 19, "NODE_P90_flame", "NODE_P90_out", nullptr, nullptr},
    {20, 20, "NODE_UZI_flame", "NODE_UZI_out", nullptr, nullptr},
    {21, 21, "NODE_MAC10_flame", "NODE_MAC10_out", nullptr, nullptr},
    {22, 22, "NODE_k1_flame", "NODE_k1_out", nullptr, nullptr},
    {23, 23, "NODE_psg-1_flame", "NODE_psg-1_out", nullptr, nullptr},
    {24, 24, "NODE_m82_flame", "NODE_m82_out", nullptr, nullptr},
    {25, 25, "NODE_aug_flame", "NODE_aug_out", nullptr, nullptr},
    {26, 26, "NODE_ssg_flame", "NODE_ssg_out", nullptr, nullptr},
    {27, 27, "NODE_m24_flame", "NODE_m24_out", nullptr, nullptr},
    {28, 28, "NODE_dragunov_flame", "NODE_dragunov_out", nullptr, nullptr},
    {29, 29, "NODE_AWM_flame", "NODE_AWM_out", nullptr, nullptr},
    {30, 30, "NODE_m60_flame", "NODE_m60_out", nullptr, nullptr},
    {31, 31, "NODE_M249_flame", "NODE_M249_out", nullptr, nullptr},
    {32, 32, "NODE_winch_flame", "NODE_winch_out", nullptr, nullptr},
    {33, 34, "NODE_panzer_flame", "NODE_panzer_out", nullptr, nullptr},
    {36, 36, "NODE_panzer_flame", "NODE_panzer_out", nullptr, nullptr},
    {35, 35, "NODE_rpg_flame", "NODE_rpg_out", nullptr, nullptr},
    {37, 38, "NODE_stinger_flame", "NODE_stinger_out", nullptr, nullptr},
    {40, 40, "NODE_stinger_flame", "NODE_stinger_out", nullptr, nullptr},
    {39, 39, kBox, nullptr, nullptr, nullptr},
    {41, 55, kBox, nullptr, nullptr, nullptr},
    {58, 59, kBox, nullptr, nullptr, nullptr},
    {64, 64, kBox, nullptr, nullptr, nullptr},
    {56, 56, "NODE_mg3_flame", "NODE_mg3_out", nullptr, nullptr},
    {57, 57, "NODE_minigun_flame", "NODE_minigun_out", "NODE_m134_flame", "NODE_m134_out"},
};

// A null name gives -1 without asking the mesh.
std::int16_t LinkOf(const CCharMesh& mesh, const char* szName) {
    return szName != nullptr ? static_cast<std::int16_t>(mesh.FindLink(szName)) : std::int16_t{-1};
}

}  // namespace

void FillWeaponLinks(const CCharMesh* pMesh, bool bFirstPerson, WeaponLinkTable& table) {
    // Every entry starts empty, not only the first half: the named rows reach 64 and the rest are
    // never written.
    for (auto& entry : table)
        for (std::int16_t& word : entry) word = -1;
    if (pMesh == nullptr) return;
    for (const LinkRow& row : kLinkRows) {
        // The two names fall back separately: weapon 16 in first person takes NODE_hkg36_flame for
        // the flash but keeps NODE_g36_out for the ejection.
        const char* szFlash =
            bFirstPerson && row.szFlashFirstPerson != nullptr ? row.szFlashFirstPerson : row.szFlash;
        const char* szOut =
            bFirstPerson && row.szOutFirstPerson != nullptr ? row.szOutFirstPerson : row.szOut;
        // Looked up once per row, so the fifteen weapons 41 to 55 cost one search.
        const std::int16_t nFlash = LinkOf(*pMesh, szFlash);
        const std::int16_t nOut = LinkOf(*pMesh, szOut);
        // Both ends are included, and the index is not checked here: a row's nLast must stay below
        // kWeaponLinkEntries.
        for (int w = row.nFirst; w <= row.nLast; ++w) {
            table[w][0] = nFlash;
            table[w][1] = nOut;
        }
    }
}
