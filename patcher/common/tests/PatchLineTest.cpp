// The patch programs' line reader and splitter: blank folding, comment lines, the line limit,
// keyed lines, and fields cut at the separator with their bounds.
#include "PatchTestFiles.h"

#include "patcher/common/PatchDataLine.h"
#include "patcher/common/PatchText.h"
#include "patcher/common/PatchTokenizer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using patcher_text_test::CPatchMemFile;

// Every ReadDataLine result until the first 0 or -1 (included), with the text of each line read.
struct CPatchLineRead {
    std::vector<int> results;
    std::vector<std::string> lines;
};

// Reads line after line as a caller would and stops at the first 0 or -1. The limit of 100 calls
// keeps a reader that never reports the end from hanging the test.
CPatchLineRead ReadPatchLines(const std::string& bytes, BYTE byKey = 0) {
    CPatchMemFile file(bytes);
    CPatchLineRead read;
    // The cast gives the heap buffer the array type, size included, that ReadDataLine is called
    // with.
    auto szLine = std::make_unique<char[]>(patcher::kPatchLineBytes);
    auto& line = *reinterpret_cast<char(*)[patcher::kPatchLineBytes]>(szLine.get());
    for (int i = 0; i < 100; ++i) {
        // Filling the buffer with Z leaves no null byte behind, so the strlen check below passes
        // only if the reader ended the line itself.
        std::memset(line, 'Z', sizeof line);
        const int n = patcher::ReadDataLine(file.Get(), line, byKey);
        read.results.push_back(n);
        if (n > 0) {
            EXPECT_EQ(std::strlen(line), static_cast<size_t>(n));
            read.lines.emplace_back(line);
        }
        if (n <= 0) break;
    }
    return read;
}

// Writes each byte, XORed with the key, as two upper-case hex digits, high half first. With key
// 0x6B the letter a (0x61) becomes 0x0A and is written as "0A".
std::string PatchKeyed(const std::string& text, BYTE byKey) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        out += kHex[(c ^ byKey) >> 4];
        out += kHex[(c ^ byKey) & 15];
    }
    return out;
}

// An empty or blank-only line gives 0 just as the end of the file does, so in those cases the b
// that follows is never read. A line of 4095 characters is the longest accepted; in the last but
// one case 4094 letters, one folded blank and M make 4096.
TEST(PatchDataLine, FoldsBlanksSkipsCommentsAndKeepsTheLimit) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<int> results;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"runs fold to one blank", "a \t\v\f\r b\n", {3, 0}, {"a b"}},
        {"leading run gives one blank", "\t\tFormat\t=\t1\r\n", {11, 0}, {" Format = 1"}},
        {"trailing run leaves nothing", "x  \r\n", {1, 0}, {"x"}},
        {"CR LF and LF both end lines", "one\r\ntwo\nthree", {3, 3, 5, 0}, {"one", "two", "three"}},
        {"CR alone is a blank", "a\rb\rc\n", {5, 0}, {"a b c"}},
        {"empty line ends with 0", "a\n\nb\n", {1, 0}, {"a"}},
        {"blank-only line gives 0", "a\n \t \r\nb\n", {1, 0}, {"a"}},
        {"star lines are skipped", "*note\n* more\nvalue\n", {5, 0}, {"value"}},
        {"star at the end of the file", "v\n*last", {1, 0}, {"v"}},
        {"indented star is text", "\t*note\n", {6, 0}, {" *note"}},
        {"empty file", "", {0}, {}},
        {"4095 characters fit",
         std::string(4095, 'L') + "\nx\n",
         {4095, 1, 0},
         {std::string(4095, 'L'), "x"}},
        {"4096 characters do not", std::string(4096, 'L') + "\n", {-1}, {}},
        {"a blank that would be the 4096th", std::string(4094, 'L') + "  M\n", {-1}, {}},
        {"5000 characters", std::string(5000, 'q'), {-1}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CPatchLineRead read = ReadPatchLines(c.bytes);
        EXPECT_EQ(read.results, c.results);
        EXPECT_EQ(read.lines, c.lines);
    }
}

TEST(PatchDataLine, KeyedLinesAreDecodedBeforeTheSameRules) {
    const BYTE kKey = 0x6B;
    // The star, the tabs and the line ends are hidden in the hex digits, so skipping and folding
    // can work only on decoded bytes. The comment line goes, "a b" gives 3 and "last" gives 4.
    const CPatchLineRead read = ReadPatchLines(PatchKeyed("*c\na\t\tb\r\nlast", kKey), kKey);
    EXPECT_EQ(read.results, (std::vector<int>{3, 4, 0}));
    EXPECT_EQ(read.lines, (std::vector<std::string>{"a b", "last"}));
    // A digit pair cut off or not hexadecimal ends the file.
    EXPECT_EQ(ReadPatchLines(PatchKeyed("ab", kKey) + "4", kKey).lines, (std::vector<std::string>{"ab"}));
    // The pair "zz" ends the file: "ab" is still returned, and the valid pairs for "cd" after it
    // are not read.
    EXPECT_EQ(ReadPatchLines(PatchKeyed("ab", kKey) + "zz" + PatchKeyed("cd\n", kKey), kKey).lines,
              (std::vector<std::string>{"ab"}));
}

TEST(PatchDataLine, NullFileGivesZero) {
    char line[patcher::kPatchLineBytes];
    EXPECT_EQ(patcher::ReadDataLine(nullptr, line, 0), 0);
}

TEST(PatchTrimSpaces, RemovesOnlyOuterBlanks) {
    struct Case {
        const char* in;
        const char* out;
    };
    // Only spaces are trimmed: in the last case the space goes and the leading tab stays.
    const Case cases[] = {{"  7  ", "7"}, {"a b", "a b"}, {"   ", ""}, {"", ""}, {"\t7 ", "\t7"}};
    for (const Case& c : cases) {
        char sz[16];
        ASSERT_TRUE(patcher::CopyPatchText(sz, c.in));
        EXPECT_STREQ(patcher::TrimSpaces(sz), c.out) << '"' << c.in << '"';
        // The trimmed text must also stand at the start of the buffer, so trimming works in place
        // and does not just return a pointer past the blanks.
        EXPECT_STREQ(sz, c.out);
    }
    EXPECT_EQ(patcher::TrimSpaces(nullptr), nullptr);
}

TEST(PatchTokenizer, SplitsAtTheSeparatorWithTabsAndBounds) {
    auto tokenizer = std::make_unique<patcher::CTokenizer>();
    struct Case {
        const char* name;
        const char* separator;
        std::string text;
        std::vector<std::string> fields;
    };
    // The characters beyond 511 are dropped, not carried over, so the next field is still "v".
    const std::string longField(600, 'x');
    std::string fiftyOne;
    // Builds "0=1=" and so on up to "50=", 51 values of which only 0 to 49 may come back.
    for (int i = 0; i < 51; ++i) fiftyOne += std::to_string(i) + "=";
    std::vector<std::string> firstFifty;
    for (int i = 0; i < 50; ++i) firstFifty.push_back(std::to_string(i));
    const Case cases[] = {
        {"value line", "=", " Format = 1", {" Format ", " 1"}},
        {"no separator", "=", "Format", {"Format"}},
        {"empty field between", "=", "a==b", {"a", "", "b"}},
        {"separator at the end", "=", "a=", {"a"}},
        {"a tab matches the separator", "=", "a\tb", {"a", "b"}},
        {"two-character separator", "::", "a::b:c", {"a", "b:c"}},
        {"tab matches any position", "::", "a:\tb", {"a", "b"}},
        {"600-character field cut at 511", "=", longField + "=v", {std::string(511, 'x'), "v"}},
        {"51 separators fill 50 fields", "=", fiftyOne, firstFifty},
        {"empty separator: one field", "", "a=b", {"a=b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(tokenizer->SetSeparator(c.separator));
        const int n = tokenizer->Split(c.text.c_str());
        std::vector<std::string> fields;
        for (int i = 0; i < n; ++i) fields.emplace_back(tokenizer->GetField(i));
        EXPECT_EQ(fields, c.fields);
        // The index just past the last field must give null, not the text of an earlier split.
        EXPECT_EQ(tokenizer->GetField(n), nullptr);
    }
    EXPECT_EQ(tokenizer->Split(""), 0);
}

TEST(PatchTokenizer, NextTokenReturnsTheRestAndRecordsOffsets) {
    auto tokenizer = std::make_unique<patcher::CTokenizer>();
    // Empty and null text both return null and must leave this buffer as it was.
    char field[patcher::kPatchFieldBytes] = "unchanged";
    EXPECT_EQ(tokenizer->NextToken(field, "", "="), nullptr);
    EXPECT_EQ(tokenizer->NextToken(field, nullptr, "="), nullptr);
    EXPECT_STREQ(field, "unchanged");
    const char* text = "key=value";
    // The result points past the three characters of "key" and the separator. The second call
    // finds no separator and so stops on the terminating null at offset 9.
    EXPECT_EQ(tokenizer->NextToken(field, text, "="), text + 4);
    EXPECT_STREQ(field, "key");
    const char* rest = tokenizer->NextToken(field, text + 4, "=");
    EXPECT_EQ(rest, text + 9);
    EXPECT_EQ(*rest, '\0');
    EXPECT_STREQ(field, "value");

    ASSERT_TRUE(tokenizer->SetSeparator("=="));
    // Both refused calls must leave "==" in force, which the split below depends on.
    EXPECT_FALSE(tokenizer->SetSeparator("=====")) << "five characters are too many";
    EXPECT_FALSE(tokenizer->SetSeparator(nullptr));
    // The offsets count from the start of the text: "ab" and the separator put c at 4, and c with
    // its separator puts "def" at 7.
    ASSERT_EQ(tokenizer->Split("ab==c==def"), 3);
    EXPECT_EQ(tokenizer->GetFieldOffset(0), 0);
    EXPECT_EQ(tokenizer->GetFieldOffset(1), 4);
    EXPECT_EQ(tokenizer->GetFieldOffset(2), 7);
    EXPECT_STREQ(tokenizer->GetField(2), "def") << "the kept separator is still \"==\"";
}

}  // namespace
