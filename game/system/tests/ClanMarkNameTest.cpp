// The file name of a guild mark: only a plain last piece of the URL is accepted.
#include "game/system/ClanMarkName.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

TEST(ClanMarkName, OnlyAPlainLastPieceBecomesTheName) {
    struct Case {
        std::string url;
        std::optional<std::string> name;  // none: refused
    };
    const Case cases[] = {
        {"http://m.test/Data01/GuildMark/12/3/77.jpg", "77.jpg"},
        {"https://m.test/a/Mark_01-b.JPG", "Mark_01-b.JPG"},
        {"http://m.test/" + std::string(64, 'a'), std::string(64, 'a')},
        {"http://m.test/" + std::string(65, 'a'), std::nullopt},
        {"", std::nullopt},
        {"77.jpg", std::nullopt},
        {"http://m.test/12/3/", std::nullopt},
        {"http://m.test/12/..", std::nullopt},
        {"http://m.test/12/.", std::nullopt},
        {"http://m.test/..\\..\\x.jpg", std::nullopt},
        {"http://m.test/12/..\\Korvane.exe", std::nullopt},
        {"http://m.test/12/%2e%2e", std::nullopt},
        {"http://m.test/12/77.jpg?v=2", std::nullopt},
        {"http://m.test/12/7 7.jpg", std::nullopt},
        {"http://m.test/12/77.jpg\r\n", std::nullopt},
        {"http://m.test/12/\xB1\xE6.jpg", std::nullopt},
        {"http://m.test/" + std::string(1024 - 14, 'x'), std::nullopt},
        {"http://m.test/a/...", "..."},
    };
    for (const Case& c : cases) {
        // Cuts the padded 1024-character address so that a failure message stays readable.
        SCOPED_TRACE(c.url.substr(0, 80));
        // The buffer starts with old text so that a refusal has to empty it; a function that
        // merely returned false would leave "stale" behind and fail the check below.
        char name[kClanMarkNameMax + 1] = "stale";
        const bool bAccepted = ClanMarkFileName(c.url.c_str(), name);
        if (!c.name) {
            EXPECT_FALSE(bAccepted);
            EXPECT_STREQ(name, "");
            continue;
        }
        ASSERT_TRUE(bAccepted);
        EXPECT_EQ(std::string(name), *c.name);
    }
    char name[kClanMarkNameMax + 1];
    EXPECT_FALSE(ClanMarkFileName(nullptr, name));
}

}  // namespace
