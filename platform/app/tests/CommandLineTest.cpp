#include <kv/app/WinMain.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Splits a command line the way the system's argument splitter does (the rules the quoting must
// survive), so every row checks a round trip as well as the exact text.
std::vector<std::string> SplitLikeTheSystem(const std::string& line) {
    std::vector<std::string> args;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i >= line.size()) break;
        std::string arg;
        bool bQuoted = false;
        for (; i < line.size(); ++i) {
            if (!bQuoted && (line[i] == ' ' || line[i] == '\t')) break;
            if (line[i] == '\\') {
                std::size_t n = 0;
                while (i < line.size() && line[i] == '\\') ++n, ++i;
                if (i < line.size() && line[i] == '"') {
                    arg.append(n / 2, '\\');
                    if (n % 2) {
                        arg += '"';
                        continue;
                    }
                    bQuoted = !bQuoted;
                    continue;
                }
                arg.append(n, '\\');
                --i;
                continue;
            }
            if (line[i] == '"') {
                bQuoted = !bQuoted;
                continue;
            }
            arg += line[i];
        }
        args.push_back(arg);
    }
    return args;
}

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
        const std::vector<std::string> back = SplitLikeTheSystem(line);
        ASSERT_EQ(back.size(), row.args.size()) << line;
        for (std::size_t i = 0; i < back.size(); ++i) EXPECT_EQ(back[i], row.args[i]) << line;
    }
}

TEST(CommandLine, LongArgumentsRoundTrip) {
    const std::string plain(2000, 'k');
    std::string mixed;
    for (int i = 0; i < 400; ++i) mixed += i % 3 == 0 ? "\\\" " : "ab\\ ";
    for (const std::string& arg : {plain, mixed}) {
        const char* argv[] = {"Korvane.exe", arg.c_str(), ""};
        const std::string line = platform::app::BuildCommandLine(3, argv);
        const std::vector<std::string> back = SplitLikeTheSystem(line);
        ASSERT_EQ(back.size(), 2u);
        EXPECT_EQ(back[0], arg);
        EXPECT_EQ(back[1], "");
    }
}

}  // namespace
