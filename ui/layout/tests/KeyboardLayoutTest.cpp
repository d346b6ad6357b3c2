/*
 * Checks both layout tables and the function that chains them. One test runs sample layouts
 * through to charset and code page; the other walks all 256 charset values, so a row added to or
 * lost from the second table shows up.
 */
#include "game/services/GUI.h"

#include <gtest/gtest.h>

namespace {

struct LayoutCase {
    int nLayout;
    BYTE nCharset;
    UINT nCodePage;
};

// Whole layouts (language id in both words) and bare language ids; only the low word counts.
TEST(KeyboardLayoutTest, LayoutsGiveTheirCharsetAndCodePage) {
    // Each charset that has its own code page appears here at least once, so the exact pages are
    // pinned by this table.
    const LayoutCase cases[] = {
        {0x0412, 129, 949},
        {0x04120412, 129, 949},
        {0x0411, 128, 932},
        {0x04110411, 128, 932},
        {0x0409, 0, 1252},
        {0x04090409, 0, 1252},
        {0x0419, 204, 1252},  // Russian: Cyrillic set, yet the Western page
        {0x0404, 136, 950},
        {0x0804, 134, 936},
        {0x0C04, 0, 1252},  // Chinese by sublanguage
        {0x0401, 178, 1256},
        {0x0405, 238, 1250},
        {0x042F, 238, 1250},
        {0x0408, 161, 1253},
        {0x040D, 177, 1255},
        {0x041E, 222, 874},
        {0x041F, 162, 1254},
        {0x0425, 186, 1257},
        {0x0427, 186, 1257},
        {0x0407, 0, 1252},
        {0, 0, 1252},
        {-1, 0, 1252},
        {static_cast<int>(0xF0010412u), 129, 949},  // high word ignored
    };
    for (const LayoutCase& c : cases) {
        EXPECT_EQ(GUI::GetCharsetFromLayout(c.nLayout), c.nCharset) << std::hex << c.nLayout;
        EXPECT_EQ(GUI::GetCodePageFromLayout(c.nLayout), c.nCodePage) << std::hex << c.nLayout;
    }
}

// The cases repeat the charsets that have a row and must change with them. For those the test asks
// only for a page other than 1252.
TEST(KeyboardLayoutTest, CharsetsWithoutARowGiveTheWesternPage) {
    for (int n = 0; n < 256; ++n) {
        const UINT nPage = GUI::GetCodePageFromCharset(static_cast<BYTE>(n));
        switch (n) {
            case 128:
            case 129:
            case 134:
            case 136:
            case 161:
            case 162:
            case 177:
            case 178:
            case 186:
            case 222:
            case 238:
                EXPECT_NE(nPage, 1252u) << n;
                break;
            default:
                EXPECT_EQ(nPage, 1252u) << n;
        }
    }
}

}  // namespace
