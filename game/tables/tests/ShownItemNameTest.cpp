#include "game/tables/ShownItemName.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

struct ShownCase {
    const char* name;
    const char* displayName;
    unsigned codePage;
    const char* shown;
};

class ShownItemNameTest : public ::testing::TestWithParam<ShownCase> {};

TEST_P(ShownItemNameTest, PicksTheCodePagesNameWithoutItsPrefix) {
    const ShownCase& c = GetParam();
    ItemData item{};
    std::strncpy(item.Name, c.name, sizeof item.Name - 1);
    std::strncpy(item.DisplayName, c.displayName, sizeof item.DisplayName - 1);
    EXPECT_STREQ(c.shown, ShownItemName(item, c.codePage));
}

// Names of 0, 2, 3 and 4 bytes on both code pages: the prefix is skipped only when something
// follows it, and a short name never hands out a pointer past its terminator.
INSTANTIATE_TEST_SUITE_P(
    Names, ShownItemNameTest,
    ::testing::Values(ShownCase{"", "\xB1\xB8", 1252, ""}, ShownCase{"", "", 949, ""},
                      ShownCase{"AB", "\xB1\xB8", 949, ""}, ShownCase{"AB", "XYZW", 1252, ""},
                      ShownCase{"ABC", "XYZW", 1252, ""}, ShownCase{"ABC", "XYZ\xB1\xB8", 949, "\xB1\xB8"},
                      ShownCase{"ABCD", "XY", 1252, "D"}, ShownCase{"ABCD", "XY", 949, ""},
                      ShownCase{"01_M4A1", "01_\xB1\xB8\xC1\xD6", 949, "\xB1\xB8\xC1\xD6"},
                      ShownCase{"01_M4A1", "01_\xB1\xB8\xC1\xD6", 1252, "M4A1"}));

TEST(ShownItemName, NameFillingItsBufferShowsNothing) {
    ItemData item{};
    std::memset(item.Name, 'A', sizeof item.Name);  // no terminator anywhere in the buffer
    std::memset(item.DisplayName, 'B', sizeof item.DisplayName);
    EXPECT_STREQ("", ShownItemName(item, 1252));
    EXPECT_STREQ("", ShownItemName(item, 949));
    item.Name[sizeof item.Name - 1] = '\0';  // 31 bytes: the longest name a row can hold
    EXPECT_EQ(std::string(28, 'A'), ShownItemName(item, 1252));
}

}  // namespace
