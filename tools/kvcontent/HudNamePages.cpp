/*
 * Computes the colour of the item pages one texel at a time and translates between pages, file
 * names and item numbers. ItemPageTexel scales the requested texel to the 512 layout, ItemAt finds
 * the cell and item there, and NameTexel or PictureTexel colours it. No page is kept in memory, so
 * any stored size can be asked for. Names, page counts and the limit on items all rest on one list
 * per kind, built on first use.
 */
#include "tools/kvcontent/HudNamePages.h"

#include <array>
#include <cctype>
#include <cstring>

#include "tools/kvcontent/HudPictures.h"
#include "tools/kvcontent/PixelText.h"
#include "tools/kvcontent/formats/ItemTableWriter.h"

namespace kvcontent {

namespace {

constexpr std::uint32_t kClear = 0x00000000u;
// The plate's alpha of 0xE0 (224 of 255) lets a little of the background through; its rim and the
// ink are opaque.
constexpr std::uint32_t kPlate = 0xE0202830u, kPlateRim = 0xFF5A6A78u, kInk = 0xFFF0F0E0u;
constexpr std::uint32_t kPanelRim = 0xFF202428u, kHull = 0xFF3A4A32u, kWheel = 0xFF121212u;

// Name and picture pages of vehicles share one kind, so the same item number means the same
// vehicle on both.
int KindOf(EItemPage page) {
    return page == EItemPage::WeaponNames ? kWeaponItemKind : kVehicleItemKind;
}

const char* PrefixOf(EItemPage page) {
    switch (page) {
        case EItemPage::WeaponNames: return kWeaponNamePrefix;
        case EItemPage::VehicleNames: return kVehicleNamePrefix;
        case EItemPage::VehiclePictures: return kVehiclePicturePrefix;
    }
    return "";
}

// The item of the cell that holds (u, v) on the page, with the cell's box; -1 outside every cell
// and for cells past the kind's last item.
int ItemAt(EItemPage page, int nPage, int u, int v, int* pLeft, int* pTop) {
    const bool bNames = page != EItemPage::VehiclePictures;
    const int w = bNames ? kNameCellWidth : kPictureCellWidth, h = bNames ? kNameCellHeight : kPictureCellHeight;
    const int nPerRow = bNames ? kNamesPerRow : kPicturesPerRow, nPerPage = bNames ? kNamesPerPage : kPicturesPerPage;
    // Name cells end at 4 * 105 = 420 and picture cells at 6 * 83 = 498. Past that, u / w would
    // name a column that does not exist and the sum below would land in the next row.
    if (u < 0 || v < 0 || u >= w * nPerRow) return -1;
    // On name page 2, texel (110, 20) is column 1, row 1, so m is 5, the item is 120 + 5 = 125 and
    // its box starts at (105, 17).
    const int m = (v / h) * nPerRow + u / w;
    // The 30 name rows end at 510, so texels 510 and 511 would otherwise show the next page's
    // items.
    if (m >= nPerPage) return -1;
    const int nItem = (nPage - 1) * nPerPage + m;
    // The box is written only after this test; callers must not use it when the result is -1.
    if (nPage < 1 || nItem >= static_cast<int>(ItemPageNames(KindOf(page)).size())) return -1;
    *pLeft = (u / w) * w;
    *pTop = (v / h) * h;
    return nItem;
}

std::uint32_t NameTexel(const std::string& name, int left, int top, int u, int v) {
    // The text box is one texel smaller on each side, which keeps the letters off the rim.
    if (PixelTextCovers(name, left + 1, top + 1, kNameCellWidth - 2, kNameCellHeight - 2, u, v)) return kInk;
    const bool bRim = u == left || v == top || u == left + kNameCellWidth - 1 || v == top + kNameCellHeight - 1;
    return bRim ? kPlateRim : kPlate;
}

bool InDisc(int u, int v, int cx, int cy, int r) {
    return (u - cx) * (u - cx) + (v - cy) * (v - cy) <= r * r;
}

// The vehicle panel's picture: a steel plate darkening downwards, the vehicle's number at the top
// and a hull with its cabin on two wheels in the middle. Its name is not lettered on it: the panel
// prints the name plate over the picture's foot.
std::uint32_t PictureTexel(int nItem, int left, int top, int u, int v) {
    const int x = u - left, y = v - top;
    if (x == 0 || y == 0 || x == kPictureCellWidth - 1 || y == kPictureCellHeight - 1) return kPanelRim;
    const std::string number = std::to_string(nItem);
    if (PixelTextCovers(number, left + 4, top + 6, 30, 20, u, v)) return kInk;
    // Tested before the hull because they overlap: the wheels reach up to y 95 and the hull down
    // to y 100, and the wheels must show in front.
    if (InDisc(x, y, 22, 104, 9) || InDisc(x, y, 61, 104, 9)) return kWheel;
    if ((x >= 10 && x <= 73 && y >= 78 && y <= 100) || (x >= 26 && x <= 56 && y >= 60 && y < 78)) return kHull;
    // Falls from 118 at the top to 69 at y 160. The largest channel is 118 + 16 = 134, so none
    // spills into its neighbour.
    const auto shade = static_cast<std::uint32_t>(118 - y * 50 / kPictureCellHeight);
    return 0xFF000000u | (shade << 16) | ((shade + 8) << 8) | (shade + 16);
}

}  // namespace

std::string ItemPageName(const std::string& strTableName) {
    // The table's names begin with the item's number and an underscore ("05_DefaultKnife"): the
    // screens show a name from its fourth character on, and so do the pages.
    const std::string strShown = strTableName.size() > 3 ? strTableName.substr(3) : strTableName;
    std::string out;
    for (std::size_t i = 0; i < strShown.size(); ++i) {
        // The character functions need a non-negative value, which a plain char above 127 may not
        // be.
        const auto c = static_cast<unsigned char>(strShown[i]);
        // Only a capital after a small letter starts a word: "M16Rifle" stays whole, and
        // "Smoke_Bomb" gets a single space, from its underscore.
        const bool bWordStart = i > 0 && std::isupper(c) != 0 &&
                                std::islower(static_cast<unsigned char>(strShown[i - 1])) != 0;
        if (bWordStart) out += ' ';
        out += static_cast<char>(c == '_' ? ' ' : c);
    }
    return out;
}

const std::vector<std::string>& ItemPageNames(int nKind) {
    static const std::array<std::vector<std::string>, 6> names = [] {
        std::array<std::vector<std::string>, 6> out;
        const formats::ItemTableText table = formats::DemoItemTable();
        // A row without a name field still adds an empty string, so a position in the list stays
        // equal to the item number.
        for (std::size_t k = 0; k < out.size(); ++k)
            for (const formats::ItemRow& row : table.rows[k])
                out[k].push_back(ItemPageName(!row.blocks.empty() && row.blocks[0].size() > 1 ? row.blocks[0][1]
                                                                                               : std::string()));
        return out;
    }();
    // Gives unknown kinds an empty list that outlives the call, as the function returns a
    // reference.
    static const std::vector<std::string> none;
    return nKind >= 0 && nKind < static_cast<int>(names.size()) ? names[static_cast<std::size_t>(nKind)] : none;
}

int ItemPageCount(EItemPage page) {
    const int nItems = static_cast<int>(ItemPageNames(KindOf(page)).size());
    const int nPer = page == EItemPage::VehiclePictures ? kPicturesPerPage : kNamesPerPage;
    // Rounds up: 121 names need (121 + 119) / 120 = 2 pages, and no names need 0.
    return (nItems + nPer - 1) / nPer;
}

std::string ItemPageFile(EItemPage page, int nPage) {
    return std::string(PrefixOf(page)) + std::to_string(nPage) + ".dds";
}

bool ItemPageOf(const char* szName, EItemPage* pPage, int* pnPage) {
    if (szName == nullptr) return false;
    for (EItemPage page : {EItemPage::WeaponNames, EItemPage::VehicleNames, EItemPage::VehiclePictures}) {
        const std::size_t n = std::strlen(PrefixOf(page));
        if (std::strncmp(szName, PrefixOf(page), n) != 0) continue;
        const char c = szName[n];
        // The digit is checked first, so a name that ends right after the prefix is rejected
        // before anything past its terminator is read. No prefix begins another, so the search can
        // stop here.
        if (c < '1' || c > '9' || std::strcmp(szName + n + 1, ".dds") != 0) return false;
        *pPage = page;
        *pnPage = c - '0';
        return true;
    }
    return false;
}

std::uint32_t ItemPageTexel(EItemPage page, int nPage, unsigned nSide, unsigned x, unsigned y) {
    if (nSide == 0) return kClear;
    // Multiplying before dividing keeps the precision: with nSide 256, x 100 reads column 200.
    const int u = static_cast<int>(x * kItemPageSide / nSide), v = static_cast<int>(y * kItemPageSide / nSide);
    int left = 0, top = 0;
    const int nItem = ItemAt(page, nPage, u, v, &left, &top);
    if (nItem < 0) return kClear;
    // The index is in range because ItemAt checked it against this same list.
    const std::string& name = ItemPageNames(KindOf(page))[static_cast<std::size_t>(nItem)];
    return page == EItemPage::VehiclePictures ? PictureTexel(nItem, left, top, u, v)
                                              : NameTexel(name, left, top, u, v);
}

}  // namespace kvcontent
