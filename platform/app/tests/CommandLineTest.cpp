/*
 * Pins the quoting rules by which BuildCommandLine joins arguments into one line and
 * SplitCommandLine takes a line apart. The first two tests build a line from an argv array and
 * split it again, so the two functions must agree with each other. The last test splits literal
 * lines, which keeps the splitter tied to fixed rules and not just to its partner.
 */
#include <kv/cmdline/CommandLine.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

using platform::app::SplitCommandLine;

struct CLineCase {
    std::vector<const char*> args;  // without the program name
    const char* szExpected;
};

TEST(CommandLine, RebuildsWhatTheSystemWouldSplitBack) {
    const CLineCase cases[] = {
        {{}, ""},
        {{"0", "0"}, "0 0"},
        {{"1"}, "1"},
        {{"a b", "c"}, "\"a b\" c"},
        {{"tab\there"}, "\"tab\there\""},
        {{""}, "\"\""},
        {{"say \"hi\""}, "\"say \\\"hi\\\"\""},
        {{"C:\\dir\\"}, "C:\\dir\\"},
        {{"C:\\my dir\\"}, "\"C:\\my dir\\\\\""},
        {{"x\\\"y"}, "\"x\\\\\\\"y\""},
        {{"  two  blanks  ", "", "z"}, "\"  two  blanks  \" \"\" z"},
        {{"a\\\\b", "\\\"\\"}, "a\\\\b \"\\\\\\\"\\\\\""},
    };
    for (const CLineCase& row : cases) {
        std::vector<const char*> argv{"Korvane.exe"};
        argv.insert(argv.end(), row.args.begin(), row.args.end());
        const std::string line = platform::app::BuildCommandLine(static_cast<int>(argv.size()), argv.data());
        EXPECT_EQ(line, row.szExpected);
        if (row.args.size() == 1 && row.args[0][0] == '\0') continue;  // an empty argument stays one
        const std::vector<std::string> back = SplitCommandLine(line);
        // Stops the test on a wrong count, as the loop below indexes both lists by back.size().
        ASSERT_EQ(back.size(), row.args.size()) << line;
        for (std::size_t i = 0; i < back.size(); ++i) EXPECT_EQ(back[i], row.args[i]) << line;
    }
}

TEST(CommandLine, LongArgumentsRoundTrip) {
    const std::string plain(2000, 'k');
    std::string mixed;
    // Puts backslashes both before a quote, where they need escaping, and before a blank, where
    // they stay single.
    for (int i = 0; i < 400; ++i) mixed += i % 3 == 0 ? "\\\" " : "ab\\ ";
    for (const std::string& arg : {plain, mixed}) {
        const char* argv[] = {"Korvane.exe", arg.c_str(), ""};
        const std::string line = platform::app::BuildCommandLine(3, argv);
        const std::vector<std::string> back = SplitCommandLine(line);
        ASSERT_EQ(back.size(), 2u);
        EXPECT_EQ(back[0], arg);
        EXPECT_EQ(back[1], "");
    }
}

}  // namespace

namespace {

// Lines nobody built with BuildCommandLine: what a program receives from a hand-written one.
TEST(CommandLine, SplitsHandWrittenLinesByTheSystemRules) {
    // Four backslashes before a quote give two and the quote opens a quoted part; three give one
    // and a literal quote. Shell characters are plain text.
    const struct {
        const char* szLine;
        std::vector<std::string> expected;
    } rows[] = {
        {"System\\Korvane.exe 0 0", {"System\\Korvane.exe", "0", "0"}},
        {"  \t ", {}},
        {"a\"b c\"d  e", {"ab cd", "e"}},
        {"\"unterminated quote", {"unterminated quote"}},
        {"a\\\\\\\\\"b c\"", {"a\\\\b c"}},
        {"a\\\\\\\"b", {"a\\\"b"}},
        {"tail\\\\", {"tail\\\\"}},
        {"\"\" x \"\"", {"", "x", ""}},
        {"; rm -rf / | $(x)", {";", "rm", "-rf", "/", "|", "$(x)"}},
    };
    for (const auto& row : rows) EXPECT_EQ(SplitCommandLine(row.szLine), row.expected) << row.szLine;
}

}  // namespace
