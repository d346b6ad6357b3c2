// The scope picture of the weapon in hand, by item code.
#include <gtest/gtest.h>

#include "render/passes/RenderPasses.h"

namespace {

using RenderPass::ScopePicture;

struct ScopeCase {
    const char* szCode;  // null: the item is missing from the table
    ScopePicture expected;
};

TEST(ScopeTable, ThePictureFollowsTheLetterAndItsNumber) {
    const ScopeCase cases[] = {
        {"AJ1", ScopePicture::Panzer},
        {"AJ3", ScopePicture::Rpg},
        {"AJ2", ScopePicture::None},
        {"AJ13", ScopePicture::None},
        {"AJ01", ScopePicture::Panzer},  // read as a decimal number
        {"AK1", ScopePicture::Stinger},
        {"AK2", ScopePicture::None},
        {"AA1", ScopePicture::Scope},
        {"AA", ScopePicture::Scope},  // any number of another letter
        {nullptr, ScopePicture::None},
        {"DJ", ScopePicture::None},  // J without a number
        {"DK", ScopePicture::None},
        {"AJx1", ScopePicture::None},
        {"A", ScopePicture::None},  // no letter
        {"", ScopePicture::None},
        {"AJ99999999999999999991", ScopePicture::None},  // never overflows into a match
    };
    for (const ScopeCase& c : cases)
        EXPECT_EQ(RenderPass::PickScopePicture(c.szCode), c.expected) << (c.szCode ? c.szCode : "(missing)");
}

}  // namespace
