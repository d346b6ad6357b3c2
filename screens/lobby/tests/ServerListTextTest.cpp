// The server-list words as one table: which words make records, what a record holds, and how
// overlong, short and damaged texts stay within the record's fields.
#include "screens/lobby/ServerListText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One record as the parser should give it. nIndex counts the ADDSERVER words from 1, including
// those whose record is refused. Of the four integers after the address, nValue is the first and
// nLoad the last: "1 2 3 4" gives 1 and 4.
struct CExpectedServer {
    int nIndex;
    std::string name;
    std::string address;
    int nValue;
    int nLoad;
};

std::string TwelveServerRecords() {
    std::string text;
    for (int i = 1; i <= 12; ++i)
        text += "ADDSERVER t S" + std::to_string(i) + " 10.0.0." + std::to_string(i) + " " + std::to_string(i) +
                " 0 0 " + std::to_string(100 * i) + "\n";
    return text;
}

TEST(ServerListText, WordsMakeRecordsWithinTheirFields) {
    const std::string name300(300, 'n');
    const std::string address200(200, '1');
    // Alone before a space, this byte has no second half and must be dropped from the name;
    // followed by 0xA1 it forms one character, which a cut must keep or drop as a whole.
    const std::string lead = "\xB0";  // a lead byte of the double-byte code page
    const std::string hangul = "\xB0\xA1";
    std::vector<CExpectedServer> twelve;
    for (int i = 1; i <= 12; ++i)
        twelve.push_back({i, "S" + std::to_string(i), "10.0.0." + std::to_string(i), i, 100 * i});
    struct Case {
        const char* label;
        std::string text;
        std::vector<CExpectedServer> servers;
        // Indexes of the records left out for an address that does not fit. Records that merely
        // lack an address are not listed here.
        std::vector<int> refused;
    };
    // The first word that is not a valid integer ends the numbers, and those still unread stay 0:
    // "1 2 3 4x" gives value 1 and load 0, and "x 2 3 4" gives 0 for both. If that word is
    // ADDSERVER, it starts the next record. In the double-byte cut, 126 letters and a two-byte
    // character make 128 bytes; cutting at 127 would split the character, so 126 remain. The
    // zero-byte text needs its explicit length of 32, as a plain literal would end at the first
    // zero.
    const Case cases[] = {
        {"the comment mark hides only its own word", "; ADDSERVER tag Alpha 1.2.3.4 1 2 3 4",
         {{1, "Alpha", "1.2.3.4", 1, 4}}, {}},
        {"a mark joined to the word, and lower case",
         "//ADDSERVER t A 1.1.1.1 1 2 3 4\naddserver t B 2.2.2.2 1 2 3 4\n;ADDSERVER t C 3.3.3.3 1 2 3 4", {}, {}},
        {"two records, over lines and tabs", "ADDSERVER t One 1.1.1.1 5 0 0 100\n\tADDSERVER t Two\r\n2.2.2.2 6 0 0 1400",
         {{1, "One", "1.1.1.1", 5, 100}, {2, "Two", "2.2.2.2", 6, 1400}}, {}},
        {"empty", "", {}, {}},
        {"only comments", "; a list\n// with nothing in it\n;;\n", {}, {}},
        {"ADDSERVER as the last word", "; x\nADDSERVER", {}, {}},
        {"a record without its address", "ADDSERVER t Name", {}, {}},
        {"a 300-byte name is cut to 127", "ADDSERVER t " + name300 + " 1.2.3.4 1 2 3 4",
         {{1, std::string(127, 'n'), "1.2.3.4", 1, 4}}, {}},
        {"a 200-byte address refuses its record, which still counts",
         "ADDSERVER t Far " + address200 + " 1 2 3 4\nADDSERVER t Near 1.2.3.4 1 2 3 4",
         {{2, "Near", "1.2.3.4", 1, 4}}, {1}},
        {"a 66-byte address fits", "ADDSERVER t N " + std::string(66, 'a') + " 1 2 3 4",
         {{1, "N", std::string(66, 'a'), 1, 4}}, {}},
        {"a short record passes 0s and the next record still starts",
         "ADDSERVER t Short 1.1.1.1 7 ADDSERVER t Next 2.2.2.2 1 2 3 4",
         {{1, "Short", "1.1.1.1", 7, 0}, {2, "Next", "2.2.2.2", 1, 4}}, {}},
        {"a record cut at the end of the text", "ADDSERVER t End 1.1.1.1 9 8", {{1, "End", "1.1.1.1", 9, 0}}, {}},
        {"non-numeric and out-of-range numbers end the integers",
         "ADDSERVER t A 1.1.1.1 x 2 3 4\nADDSERVER t B 2.2.2.2 1 2 3 4x\nADDSERVER t C 3.3.3.3 99999999999 0 0 1\n"
         "ADDSERVER t D 4.4.4.4 +1 0 0 -5\nADDSERVER t E 5.5.5.5 +-1 0 0 1\nADDSERVER t F 6.6.6.6 - 0 0 1",
         {{1, "A", "1.1.1.1", 0, 0}, {2, "B", "2.2.2.2", 1, 0}, {3, "C", "3.3.3.3", 0, 0},
          {4, "D", "4.4.4.4", 1, -5}, {5, "E", "5.5.5.5", 0, 0}, {6, "F", "6.6.6.6", 0, 0}},
         {}},
        {"zero bytes separate words", std::string("ADDSERVER\0t\0Zero\0" "1.1.1.1\0" "1 2 3 4", 32),
         {{1, "Zero", "1.1.1.1", 1, 4}}, {}},
        {"twelve records are all read", TwelveServerRecords(), twelve, {}},
        {"a lone lead byte at the end of a name is dropped", "ADDSERVER t Ab" + lead + " 1.1.1.1 1 2 3 4",
         {{1, "Ab", "1.1.1.1", 1, 4}}, {}},
        {"the cut at 127 keeps a double-byte character whole",
         "ADDSERVER t " + std::string(126, 'a') + hangul + " 1.1.1.1 1 2 3 4",
         {{1, std::string(126, 'a'), "1.1.1.1", 1, 4}}, {}},
        {"a whole double-byte name stays", "ADDSERVER t " + hangul + hangul + " 1.1.1.1 1 2 3 4",
         {{1, hangul + hangul, "1.1.1.1", 1, 4}}, {}},
        {"the rest of an overlong word is never a word of its own",
         std::string(255, 'x') + "ADDSERVER t Hidden 1.1.1.1 1 2 3 4", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const CServerListText parsed = ParseServerList(c.text);
        // The sizes must match before the loop, which indexes parsed.records by the expected
        // count.
        ASSERT_EQ(parsed.records.size(), c.servers.size());
        for (size_t i = 0; i < c.servers.size(); ++i) {
            const CServerListRecord& r = parsed.records[i];
            const CExpectedServer& e = c.servers[i];
            EXPECT_EQ(r.nIndex, e.nIndex);
            EXPECT_EQ(std::string(r.szName), e.name);
            EXPECT_EQ(std::string(r.szAddress), e.address);
            EXPECT_EQ(r.nValue, e.nValue);
            EXPECT_EQ(r.nLoad, e.nLoad);
        }
        EXPECT_EQ(parsed.refusedIndexes, c.refused);
    }
}

TEST(ServerListText, NothingPastTheGivenBytesIsRead) {
    // The text ends inside the record; the bytes after it would complete the record.
    const std::string full = "ADDSERVER t Cut 1.1.1.1 1 2 3 4";
    // The view ends right before the address, leaving "ADDSERVER t Cut ". A parser that relied on
    // a terminating zero would read on into full and find a complete record.
    const std::string_view part(full.data(), full.find("1.1.1.1"));
    EXPECT_TRUE(ParseServerList(part).records.empty());
    // Dropping the last two bytes, " 4", leaves the integers 1 2 3. The record is kept with value
    // 1, and its load must be 0; a load of 4 would mean that the parser read beyond the view.
    const std::string_view numbers(full.data(), full.size() - 2);  // ends before the load
    const CServerListText parsed = ParseServerList(numbers);
    ASSERT_EQ(parsed.records.size(), 1u);
    EXPECT_EQ(parsed.records[0].nLoad, 0);
    EXPECT_EQ(parsed.records[0].nValue, 1);
}

}  // namespace
