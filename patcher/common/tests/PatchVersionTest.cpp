// The version file: what the reader takes from texts written by us, by the server and by
// strangers, what the writer puts on disk, and the 16-bit values.
#include "PatchTestFiles.h"

#include "patcher/common/PatchVersion.h"

#include <kv/fs/CurrentDir.h>
#include <kv/testing/FileBytes.h>
#include <kv/testing/TempInstallTree.h>

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

using patcher_text_test::CPatchMemFile;
using CVersionNumbers = std::array<uint16_t, 6>;

// The array keeps the order of the lines in the file, so one comparison covers the whole record
// and index i stands for the i-th value line. VersionText and the case tables below rely on the
// same order.
CVersionNumbers VersionNumbers(const CPatchVersion& v) {
    return {v.m_nFormat, v.m_nLauncher, v.m_nUpdater, v.m_nClient, v.m_nSub, v.m_nOption};
}

// A record filled with 9s, so that the fields a text does not reach show.
CPatchVersion NinesVersion() {
    CPatchVersion v;
    // The start value tells two outcomes apart in the cases below: a 9 left over means that no
    // line reached the field, while a 0 means that a line took the position without a usable
    // number.
    v.m_nFormat = v.m_nLauncher = v.m_nUpdater = v.m_nClient = v.m_nSub = v.m_nOption = 9;
    return v;
}

// The ten lines as the writer makes them, for the given six values.
std::string VersionText(const CVersionNumbers& n, const char* szEnd = "\r\n") {
    // The names must stand in the order of VersionNumbers, because the loop pairs names[i] with
    // n[i]. The spelling INFOMATION is what the writer puts on disk, as the byte comparison in the
    // writing test shows, so it has to stay as it is.
    const char* names[] = {"Format", "Launcher", "Updater", "Client", "Sub", "Option"};
    std::string s = std::string("<!--") + szEnd + "[PATCH INFOMATION]" + szEnd;
    for (int i = 0; i < 6; ++i) s += std::string("\t") + names[i] + "\t=\t" + std::to_string(n[i]) + szEnd;
    return s + "[/PATCH INFOMATION]" + szEnd + "//-->" + szEnd;
}

const CVersionNumbers kRoundTrip = {1, 2, 3, 45, 0, 40};

// Makes a folder the calling thread's current one for the life of the object.
class CVersionDirScope {
public:
    explicit CVersionDirScope(const std::string& winPath) {
        // On success the call returns the length without the terminator; when the buffer is too
        // small it returns the size needed, and on failure 0. The destructor goes back only when
        // the value lies between those, which means m_szSaved holds a whole path.
        m_nSaved = GetCurrentDirectoryA(sizeof m_szSaved, m_szSaved);
        EXPECT_TRUE(SetCurrentDirectoryA(winPath.c_str()));
    }
    ~CVersionDirScope() {
        if (m_nSaved > 0 && m_nSaved < sizeof m_szSaved) (void)SetCurrentDirectoryA(m_szSaved);
    }
    // A copy would change the folder back a second time, perhaps while another scope is in force.
    // Scopes nest: the one made last ends first and restores the folder its predecessor set.
    CVersionDirScope(const CVersionDirScope&) = delete;
    CVersionDirScope& operator=(const CVersionDirScope&) = delete;

private:
    char m_szSaved[1024] = {};
    DWORD m_nSaved = 0;
};

// The name is relative, as WriteVersionFile takes no path either, so a CVersionDirScope must be
// alive around both calls for them to meet in the same folder.
std::string VersionFileOnDisk() {
    std::string bytes;
    EXPECT_TRUE(platform::testing::ReadBytes("version.cfg", bytes));
    return bytes;
}

TEST(PatchVersionFile, ReadsByPositionAndStopsWhereTheTextSays) {
    const std::string head = "<!--\r\n[PATCH INFOMATION]\r\n";
    const std::string tail = "[/PATCH INFOMATION]\r\n//-->\r\n";
    // The result and the numbers are checked apart because a reading that returns 0 may already
    // have filled fields: the doctype case has all six values and still gives 0. A caller has to
    // look at the result before using the record.
    struct Case {
        const char* name;
        std::string text;
        int result;
        CVersionNumbers numbers;
    };
    // Lines count by position, not by name. In the indented comment case that line takes the first
    // position with value 0, the values 1 to 5 move down one field, and the line with 6 is left
    // over. Values keep their low 16 bits: 70000 - 65536 = 4464, and -1 becomes 65535. The case
    // with binary bytes gives its length, 7, so that the NUL inside the literal is kept.
    const Case cases[] = {
        {"as written", VersionText(kRoundTrip), 1, kRoundTrip},
        {"LF line ends", VersionText(kRoundTrip, "\n"), 1, kRoundTrip},
        {"CR-only line ends are one line", VersionText(kRoundTrip, "\r"), 0, {9, 9, 9, 9, 9, 9}},
        {"reordered: by position",
         head + "Client=45\nFormat=1\nLauncher=2\nUpdater=3\nSub=0\nOption=40\n" + tail,
         1,
         {45, 1, 2, 3, 0, 40}},
        {"star comment skipped",
         head + "*comment\nF=1\nL=2\nU=3\nC=4\nS=5\nO=6\n" + tail,
         1,
         {1, 2, 3, 4, 5, 6}},
        {"indented star comment takes a position",
         head + "\t*comment\nF=1\nL=2\nU=3\nC=4\nS=5\nO=6\n" + tail,
         1,
         {0, 1, 2, 3, 4, 5}},
        {"blank line ends the reading",
         head + "F=1\nL=2\nU=3\n\nC=4\nS=5\nO=6\n" + tail,
         0,
         {1, 2, 3, 9, 9, 9}},
        {"doctype after six values",
         head + "F=1\nL=2\nU=3\nC=4\nS=5\nO=6\n<!DOCTYPE html>\n" + tail,
         0,
         {1, 2, 3, 4, 5, 6}},
        {"an HTML page", "<!DOCTYPE html>\n<html><body>404</body></html>\n", 0, {9, 9, 9, 9, 9, 9}},
        {"block 1 is ignored", head + "F=1\nL=2\n</a>\nU=3\nC=4\nS=5\nO=6\n" + tail, 0, {1, 2, 9, 9, 9, 9}},
        {"blanks around a value",
         head + "F=1\nL=2\nU=3\nClient = \t7 \t\nS=5\nO=6\n" + tail,
         1,
         {1, 2, 3, 7, 5, 6}},
        {"missing '=': value 0, position taken",
         head + "F=1\nLauncher 2\nU=3\nC=4\nS=5\nO=6\n" + tail,
         1,
         {1, 0, 3, 4, 5, 6}},
        {"16-bit values",
         head + "F=70000\nL=-1\nU=65535\nC=65536\nS=abc\nO=12abc\n" + tail,
         1,
         {4464, 65535, 65535, 0, 0, 12}},
        {"4096-character line",
         head + "F=1\n" + std::string(4096, 'x') + "\nU=3\nC=4\nS=5\nO=6\n" + tail,
         0,
         {1, 9, 9, 9, 9, 9}},
        {"51 '=' on a line",
         head + "F=1\nL=" + std::string(51, '=') + "\nU=3\nC=4\nS=5\nO=6\n" + tail,
         1,
         {1, 0, 3, 4, 5, 6}},
        {"a 600-character value is cut",
         head + "F=" + std::string(600, '7') + "\nL=2\nU=3\nC=4\nS=5\nO=6\n",
         1,
         {65535, 2, 3, 4, 5, 6}},
        {"NUL and binary bytes",
         std::string("F=1\0\x01\xff\n", 7) + "\x80\x81=2\nU=3\nC=4\nS=5\nO=6\n",
         1,
         {1, 2, 3, 4, 5, 6}},
        {"no closing line", head + "F=1\nL=2\nU=3\nC=4\nS=5\nO=6\n", 1, {1, 2, 3, 4, 5, 6}},
        {"empty", "", 0, {9, 9, 9, 9, 9, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPatchMemFile file(c.text);
        ASSERT_NE(file.Get(), nullptr);
        // Each case starts from a fresh record, otherwise values from the case before could pass
        // for untouched fields.
        CPatchVersion v = NinesVersion();
        EXPECT_EQ(ReadVersionFile(file.Get(), v, 0), c.result);
        EXPECT_EQ(VersionNumbers(v), c.numbers);
    }
    CPatchVersion v = NinesVersion();
    // A null file counts as a failed reading and leaves the record alone; Clear, by contrast, sets
    // the fields to 0.
    EXPECT_EQ(ReadVersionFile(nullptr, v, 0), 0);
    EXPECT_EQ(VersionNumbers(v), (CVersionNumbers{9, 9, 9, 9, 9, 9}));
    v.Clear();
    EXPECT_EQ(VersionNumbers(v), (CVersionNumbers{0, 0, 0, 0, 0, 0}));
}

TEST(PatchVersionFile, ValuesAreReadAsAtoiWithoutItsOverflow) {
    struct Case {
        const char* text;
        uint16_t value;
    };
    // Values that fit a wide integer wrap to 16 bits, so 65536 and -65536 both give 0. Values
    // beyond that do not wrap: 18446744073709551617 is 2^64 + 1 and would come out as 1 if the
    // digits were summed with 64-bit wrapping, but 65535 is expected.
    const Case cases[] = {
        {"0", 0},
        {"40", 40},
        {"65535", 65535},
        {"65536", 0},
        {"70000", 4464},
        {"-1", 65535},
        {"+7", 7},
        {" 12", 12},
        {"12 34", 12},
        {"", 0},
        {"x1", 0},
        {"-", 0},
        {"-65536", 0},
        {"99999999999999999999999", 65535},
        {"18446744073709551617", 65535},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseVersionValue(c.text), c.value) << '"' << c.text << '"';
    EXPECT_EQ(ParseVersionValue(nullptr), 0);
}

TEST(PatchVersionFile, WritesTheTenLinesWithCrLfAndReadsThemBack) {
    platform::testing::TempInstallTree tree;
    CVersionDirScope inRoot(tree.WindowsRoot());
    CPatchVersion written;
    written.m_nFormat = 1;
    written.m_nLauncher = 2;
    written.m_nUpdater = 3;
    written.m_nClient = 45;
    written.m_nSub = 0;
    written.m_nOption = 40;
    ASSERT_EQ(WriteVersionFile(written), 1);
    const std::string bytes = VersionFileOnDisk();
    // The bytes are compared as they lie on disk, because the reader also accepts LF line ends and
    // reading back alone would not notice a lost CR.
    EXPECT_EQ(bytes,
              "<!--\r\n[PATCH INFOMATION]\r\n\tFormat\t=\t1\r\n\tLauncher\t=\t2\r\n\tUpdater\t=\t3\r\n"
              "\tClient\t=\t45\r\n\tSub\t=\t0\r\n\tOption\t=\t40\r\n[/PATCH INFOMATION]\r\n//-->\r\n");
    CPatchMemFile file(bytes);
    CPatchVersion read = NinesVersion();
    EXPECT_EQ(ReadVersionFile(file.Get(), read, 0), 1);
    EXPECT_EQ(VersionNumbers(read), kRoundTrip);

    // A second write truncates; the largest values round-trip too.
    CPatchVersion largest = NinesVersion();
    largest.m_nClient = 65535;
    ASSERT_EQ(WriteVersionFile(largest), 1);
    CPatchMemFile again(VersionFileOnDisk());
    // The record still holds 1, 2, 3, 45, 0, 40 from the first reading, so the 9s and 65535 can
    // only come from the second file.
    EXPECT_EQ(ReadVersionFile(again.Get(), read, 0), 1);
    EXPECT_EQ(VersionNumbers(read), (CVersionNumbers{9, 9, 9, 65535, 9, 9}));

    // A folder in the file's place: the file cannot be opened.
    ASSERT_TRUE(tree.WriteFile("System/version.cfg/inside", "x"));
    CVersionDirScope inSystem(tree.WindowsRoot() + "\\System");
    EXPECT_EQ(WriteVersionFile(written), 0);
}

}  // namespace
