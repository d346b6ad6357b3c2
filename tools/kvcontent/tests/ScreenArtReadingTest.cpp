// The generated interface art read as a player reads it on the screens that cut it: the lobby's
// tool buttons and hold badge, the shop's information panel under its dark and crimson texts, the
// weapon plates the equipment grid writes names under, and the weapon names the battle display
// shows from its name pages.
#include "tools/kvcontent/AtlasPictures.h"
#include "tools/kvcontent/HudNamePages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace {

using kvcontent::EScreenAtlas;

std::uint32_t Texel(const kvcontent::CAtlasPicture& atlas, int x, int y, bool bKorean = false) {
    return kvcontent::AtlasPictureTexel(atlas, atlas.nSide, static_cast<unsigned>(x), static_cast<unsigned>(y),
                                        bKorean);
}

// A light mark as the atlases draw captions and icons (or the lightened grey of a disabled one).
bool IsMark(std::uint32_t c) {
    return (c >> 24) == 0xFFu && ((c >> 16) & 0xFFu) >= 0xB0u && ((c >> 8) & 0xFFu) >= 0xB0u &&
           (c & 0xFFu) >= 0xB0u;
}

// The relative luminance of an sRGB colour and the contrast ratio of two, as readability is
// commonly judged (4.5 for body text, 3 for large text).
double Luminance(int r, int g, int b) {
    const auto channel = [](int v) {
        const double c = v / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b);
}
double Contrast(std::uint32_t ground, int r, int g, int b) {
    const double a = Luminance(static_cast<int>((ground >> 16) & 0xFFu), static_cast<int>((ground >> 8) & 0xFFu),
                               static_cast<int>(ground & 0xFFu)),
                 t = Luminance(r, g, b);
    return (std::max(a, t) + 0.05) / (std::min(a, t) + 0.05);
}

TEST(ScreenArtReading, TheListsInertToolButtonsCarryTheirListsEmblemInEveryState) {
    struct Button {
        EScreenAtlas eAtlas;
        const char* szWhat;
        int x, y;
    };
    const Button buttons[] = {
        {EScreenAtlas::RoomButtons, "room list 303", 120, 0},
        {EScreenAtlas::RoomButtons, "room list 303, hover", 120, 48},
        {EScreenAtlas::RoomButtons, "room list 303, pressed", 120, 96},
        {EScreenAtlas::RoomButtonsDisabled, "room list 303, disabled", 300, 96},
        {EScreenAtlas::RoomButtons, "user list 401", 360, 0},
        {EScreenAtlas::RoomButtons, "user list 401, hover", 360, 48},
        {EScreenAtlas::RoomButtons, "user list 401, pressed", 360, 96},
        {EScreenAtlas::RoomButtonsDisabled, "user list 401, disabled", 180, 0},
    };
    for (const Button& b : buttons) {
        const kvcontent::CAtlasPicture& atlas = kvcontent::ScreenAtlasPicture(b.eAtlas);
        int nMarks = 0;
        for (int y = b.y; y < b.y + 48; ++y)
            for (int x = b.x; x < b.x + 59; ++x) nMarks += IsMark(Texel(atlas, x, y)) ? 1 : 0;
        EXPECT_GE(nMarks, 40) << b.szWhat << ": a blank plate";
        EXPECT_LE(nMarks, 59 * 48 / 2) << b.szWhat << ": the mark fills the plate";
    }
    // The two differ from each other: each names its own list.
    const kvcontent::CAtlasPicture& tools = kvcontent::ScreenAtlasPicture(EScreenAtlas::RoomButtons);
    int nDiffer = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 59; ++x) nDiffer += Texel(tools, 120 + x, y) != Texel(tools, 360 + x, y) ? 1 : 0;
    EXPECT_GT(nDiffer, 40);
}

// The badge beside the room master's hold button is a word in either language, not a number: its
// marks reach across at least 15 of its 37 texels (a digit the badge's height is 6 wide, two 14).
TEST(ScreenArtReading, TheHoldBadgeIsAWordAcrossItsWidth) {
    const kvcontent::CAtlasPicture& atlas = kvcontent::ScreenAtlasPicture(EScreenAtlas::RoomHold);
    constexpr int kX = 429, kY = 79, kW = 37, kH = 13;
    for (const bool bKorean : {false, true}) {
        SCOPED_TRACE(bKorean ? "Korean" : "English");
        int nLeft = kW, nRight = -1, nMarks = 0;
        for (int y = kY; y < kY + kH; ++y)
            for (int x = kX; x < kX + kW; ++x)
                if (IsMark(Texel(atlas, x, y, bKorean))) {
                    nLeft = std::min(nLeft, x - kX);
                    nRight = std::max(nRight, x - kX);
                    ++nMarks;
                }
        EXPECT_GE(nMarks, 20);
        EXPECT_GE(nRight - nLeft + 1, 15) << "the marks span " << nLeft << ".." << nRight;
        EXPECT_EQ(Texel(atlas, kX + kW / 2, kY + 1, bKorean) >> 24, 0xFFu) << "an opaque badge";
    }
}

// The shop draws its list frame before the information panel, and the first made lies in front:
// the list area between the frame's strips is clear, so the panel shows. The panel is a dark band
// under the white name and green state, over a light card under the black periods, description
// and ratings and the crimson balance line (194, 3, 67); the rating bars' ground is the same card.
TEST(ScreenArtReading, TheShopsInformationPanelShowsAGroundItsTextsReadOn) {
    const kvcontent::CAtlasPicture& list = kvcontent::ScreenAtlasPicture(EScreenAtlas::EquipList);
    for (int y = 355; y < 369; ++y)
        for (int x = 7; x < 420; x += 7) ASSERT_EQ(Texel(list, x, y) >> 24, 0u) << "list area at " << x << ", " << y;
    EXPECT_EQ(Texel(list, 3, 360) >> 24, 0xFFu) << "the frame's left strip";

    const kvcontent::CAtlasPicture& shop = kvcontent::ScreenAtlasPicture(EScreenAtlas::RoomHold);
    struct Ground {
        const char* szWhat;
        int x, y;
    };
    // The panel's centre piece (14, 468, 1, 8), its left and right edges' lower texels, the foot,
    // the picture and the rating bars' ground.
    const Ground cards[] = {{"centre", 14, 471}, {"left edge", 15, 475}, {"right edge", 47, 471},
                            {"foot", 21, 480},   {"picture", 380, 230}, {"ratings ground", 360, 385}};
    for (const Ground& g : cards) {
        const std::uint32_t c = Texel(shop, g.x, g.y);
        EXPECT_EQ(c >> 24, 0xFFu) << g.szWhat;
        EXPECT_GE(Contrast(c, 194, 3, 67), 3.0) << g.szWhat << ": the crimson balance line";
        EXPECT_GE(Contrast(c, 0, 0, 0), 7.0) << g.szWhat << ": the black texts";
    }
    // The top piece (11, 441, 1, 31) where the name is written: dark above the card's edge.
    for (int y = 443; y < 465; ++y) {
        const std::uint32_t c = Texel(shop, 11, y);
        EXPECT_GE(Contrast(c, 255, 255, 255), 7.0) << "the white name's band at " << y;
        EXPECT_GE(Contrast(c, 0, 255, 0), 4.5) << "the green state's band at " << y;
    }
}

// The equipment grid draws a weapon's icon at half size at the top of its slot row and writes the
// weapon's name centred 46 pixels below the icon's top: the weapon plates leave the foot of their
// cells (from texel row 78, 39 pixels on the screen) clear, so the name lies on the row.
TEST(ScreenArtReading, WeaponPlatesLeaveTheGridsNameBandClear) {
    for (int nPage = 0; nPage < 2; ++nPage) {
        const kvcontent::CAtlasPicture& atlas = kvcontent::IconAtlasPicture(kvcontent::EIconAtlas::Weapons, nPage);
        for (int n = 0; n < 10; ++n) {
            const int x0 = 242 * (n / 5), y0 = 102 * (n % 5);
            int nPlate = 0;
            for (int y = y0; y < y0 + 102; ++y)
                for (int x = x0; x < x0 + 242; x += 3) {
                    const bool bOpaque = (Texel(atlas, x, y) >> 24) != 0;
                    if (y - y0 >= 78) {
                        ASSERT_FALSE(bOpaque) << "page " << nPage << " cell " << n << " at row " << y - y0;
                    } else {
                        nPlate += bOpaque ? 1 : 0;
                    }
                }
            EXPECT_GT(nPlate, 242 / 3 * 60) << "page " << nPage << " cell " << n << ": the plate above";
        }
    }
}

// The battle display shows a weapon's or vehicle's name from a name page: the name as the screens
// show it (from its fourth character on), its words parted, never the table's numbered name.
TEST(ScreenArtReading, TheNamePagesShowTheShownNamesInWords) {
    struct Case {
        const char* szTable;
        const char* szShown;
    };
    const Case cases[] = {{"05_DefaultKnife", "Default Knife"},
                          {"13_DefaultRepairTool", "Default Repair Tool"},
                          {"21_CarbineB4", "Carbine B4"},
                          {"14_C4", "C4"},
                          {"01_Knife", "Knife"},
                          {"AB", "AB"}};
    for (const Case& c : cases) EXPECT_EQ(kvcontent::ItemPageName(c.szTable), c.szShown) << c.szTable;
    for (const int nKind : {kvcontent::kWeaponItemKind, kvcontent::kVehicleItemKind}) {
        const auto& names = kvcontent::ItemPageNames(nKind);
        ASSERT_FALSE(names.empty());
        for (const std::string& name : names) {
            EXPECT_FALSE(name.empty());
            EXPECT_EQ(name.find('_'), std::string::npos) << name;
            EXPECT_FALSE(name.size() >= 2 && std::isdigit(static_cast<unsigned char>(name[0])) != 0 &&
                         std::isdigit(static_cast<unsigned char>(name[1])) != 0)
                << name << ": the table's row number";
        }
    }
}

}  // namespace
