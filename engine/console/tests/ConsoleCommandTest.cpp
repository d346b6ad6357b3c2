/*
 * Checks how a command line is split into words and which map names are refused, using tables of
 * input and expected result. The parser cases also cover what is left in the output structure when
 * there are fewer words than slots.
 */
#include "engine/console/ConsoleCommand.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(ConsoleCommand, SplitsTheCommandAndAtMostFourWords) {
    struct Case {
        const char* szText;
        const char* szCommand;
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {"", "", {}},
        {" \t\r\n", "", {}},
        {"/map", "/map", {}},
        {"/map ", "/map", {}},
        {"/map a", "/map", {"a"}},
        {"  /map\ta  b ", "/map", {"a", "b"}},
        {"/map 1 2 3 4 5 6", "/map", {"1", "2", "3", "4"}},
        {"word", "word", {}},
        // A lead byte at the very end has no partner: it stays a byte of its own.
        {"/map \xB0", "/map", {"\xB0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szText);
        CConsoleCommand command;
        // A stale count shows that the parser resets its output, even for empty text.
        command.nArgs = 99;
        ParseConsoleCommand(c.szText, command);
        EXPECT_STREQ(command.szCommand, c.szCommand);
        // A wrong count must end the test here, since the loop below uses it to index the expected
        // words.
        ASSERT_EQ(command.nArgs, static_cast<int>(c.args.size()));
        for (int i = 0; i < command.nArgs; ++i)
            EXPECT_EQ(command.szArgs[i], c.args[static_cast<std::size_t>(i)]);
        for (int i = command.nArgs; i < CConsoleCommand::kMaxArgs; ++i) EXPECT_STREQ(command.szArgs[i], "");
    }

    // Every word is cut to its buffer, the command word too.
    CConsoleCommand command;
    // Both words overrun their 255 usable bytes. The rest of the first must be skipped, or the
    // argument would begin with leftover 'c' characters.
    const std::string text = std::string(400, 'c') + " " + std::string(300, 'a');
    ParseConsoleCommand(text.c_str(), command);
    EXPECT_EQ(std::string(command.szCommand), std::string(255, 'c'));
    EXPECT_EQ(std::string(command.szArgs[0]), std::string(255, 'a'));
}

TEST(ConsoleCommand, MapNamesThatCouldLeaveTheMapsFolderAreRefused) {
    struct Case {
        const char* szName;
        bool bSafe;
    };
    // Two dots are refused only as the whole name: "a..b" passes, while "..\x" fails because of
    // its backslash.
    const Case cases[] = {
        {"Desert", true},     {"", true},      {"...", true},  {"a..b", true}, {"\xC1\xF6\xB5\xB5", true},
        {"..", false},        {"a\\b", false}, {"a/b", false}, {"C:", false},  {"..\\x", false},
        {"\\Windows", false}, {"x:y", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsSafeMapName(c.szName), c.bSafe) << c.szName;
}
