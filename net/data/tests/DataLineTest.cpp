/*
 * Checks ReadDataLine against files on disk: the bytes of a case go into a temporary install tree,
 * the file is opened in binary mode, and a fixed number of calls gives the results and texts to
 * compare. A keyed case passes its text through Keyed first and hands the same key to the reader;
 * a plain case uses key 0.
 */
#include "net/data/DataLine.h"

#include <kv/crt/Stdio.h>
#include <kv/testing/TempInstallTree.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr BYTE kKey = 0x6B;

// The stored form of a keyed file: each character XOR the key as two upper-case hex digits.
std::string Keyed(const std::string& text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        // 'a' is 0x61, and 0x61 XOR 0x6B is 0x0A, stored as "0A". The unsigned types keep v >> 4
        // within 0 to 15, so it can index kHex.
        const unsigned char v = c ^ kKey;
        out += kHex[v >> 4];
        out += kHex[v & 15];
    }
    return out;
}

struct Buffer {
    char sz[kDataLineBytes];
};

// Every result of ReadDataLine over a file, up to and including the first 0 or -1 at its end.
struct Read {
    int nResult;
    std::string text;
};

std::vector<Read> ReadAll(const platform::testing::TempInstallTree& tree, const std::string& name,
                          const std::string& bytes, BYTE byKey, int nCalls) {
    EXPECT_TRUE(tree.WriteFile("Data/" + name, bytes));
    FILE* pFile = kv_fopen((tree.WindowsRoot() + "\\Data\\" + name).c_str(), "rb");
    EXPECT_NE(pFile, nullptr) << name;
    std::vector<Read> out;
    // EXPECT_NE does not stop the helper, so a failed open has to leave here; the empty list then
    // fails the caller's size check.
    if (!pFile) return out;
    auto buffer = std::make_unique<Buffer>();
    // Keeps calling after a 0, because an empty line gives 0 as well and the line behind it must
    // still be read.
    for (int i = 0; i < nCalls; ++i) {
        const int n = ReadDataLine(pFile, buffer->sz, byKey);
        out.push_back({n, n > 0 ? std::string(buffer->sz) : std::string()});
    }
    std::fclose(pFile);
    return out;
}

}  // namespace

TEST(DataLine, ReadsPlainAndKeyedTables) {
    platform::testing::TempInstallTree tree;
    const std::string line8191(8191, 'L');
    const std::string line8192(8192, 'L');
    struct Case {
        const char* szWhat;
        std::string bytes;
        BYTE byKey;
        std::vector<Read> expect;
    };
    // The end of a plain file reads as 0, that of a keyed file as -1. In the 8190 case the blank
    // is character 8191 and the first M is one too many.
    const std::vector<Case> cases = {
        {"keyed white space folds to one blank", Keyed("a\t\tb\r\n"), kKey, {{3, "a b"}, {-1, ""}}},
        {"plain last line without a line feed", "first\nlast", 0, {{5, "first"}, {4, "last"}, {0, ""}}},
        {"keyed last line without a line feed", Keyed("one\ntwo"), kKey, {{3, "one"}, {-1, ""}}},
        {"comment lines are skipped", "*note\n*more\nvalue  x \n", 0, {{7, "value x"}, {0, ""}}},
        {"a comment line at the end of a plain file", "v\n*last", 0, {{1, "v"}, {0, ""}}},
        {"8191 characters fit", line8191 + "\n", 0, {{8191, line8191}, {0, ""}}},
        {"8192 characters do not", line8192 + "\n", 0, {{-1, ""}}},
        {"8190 characters and a blank do not fit a ninth", std::string(8190, 'L') + " MM\n", 0, {{-1, ""}}},
        {"an empty line", "\nnext\n", 0, {{0, ""}, {4, "next"}}},
        {"leading white space is one blank", "  \t x\n", 0, {{2, " x"}}},
        {"an odd number of digits ends the keyed file", Keyed("ab") + "4", kKey, {{-1, ""}}},
        {"keyed comment line", Keyed("*skip\nkeep\n"), kKey, {{4, "keep"}, {-1, ""}}},
    };
    for (const Case& c : cases) {
        const std::vector<Read> got =
            ReadAll(tree, "t.bin", c.bytes, c.byKey, static_cast<int>(c.expect.size()));
        ASSERT_EQ(got.size(), c.expect.size()) << c.szWhat;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].nResult, c.expect[i].nResult) << c.szWhat << " call " << i;
            EXPECT_EQ(got[i].text, c.expect[i].text) << c.szWhat << " call " << i;
        }
    }
}

TEST(DataLine, BadDigitsNeverLeaveTheBuffer) {
    platform::testing::TempInstallTree tree;
    // Lower-case and non-hex digits decode by the same digit rule, one byte per pair:
    // "zz" 0x73, "7f" 0x9F, "!!" 0x01, "ab" 0xCB, "0a" 0x2A, each XOR the key.
    const std::vector<Read> got = ReadAll(tree, "bad.bin", "zz7f!!ab0a" + Keyed("\n"), kKey, 2);
    ASSERT_EQ(got.size(), 2u);
    // Ten digits make five bytes; the keyed line feed after them ends the line.
    EXPECT_EQ(got[0].nResult, 5);
    // 0x73 XOR 0x6B is 0x18, 0x9F gives 0xF4, 0x01 gives 'j', 0xCB gives 0xA0 and 0x2A gives 'A'.
    // The literal is split because \xA0 would otherwise take the A as a further hex digit.
    EXPECT_EQ(got[0].text, std::string("\x18\xF4j\xA0"
                                       "A"));
    EXPECT_EQ(got[1].nResult, -1);
}
