// kvdump zip FILE --extract DIR on an archive ZipWriter makes: the files land below DIR and each
// message of the extraction prints one line with its sizes.
#include <kv/fs/Path.h>
#include <kv/testing/FileBytes.h>
#include <kv/testing/TempInstallTree.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "patcher/testing/ZipWriter.h"
#include "tools/kvdump/ExtractZip.h"
#include "tools/kvdump/tests/DumpCapture.h"

namespace {

using namespace patcher::testing;

// Compares the whole output, so the order of the messages counts as well as their wording. Three
// entries cover a file that fits one progress step, one that needs two, and a name that climbs out
// of the folder.
TEST(KvDumpExtractZip, FilesLandInTheFolderAndEveryMessagePrintsALine) {
    platform::testing::TempInstallTree tree;
    // The test helpers take Windows paths while ExtractZip takes native ones, so the same archive
    // is named in both forms.
    const std::string archive = tree.WindowsRoot() + "\\patch.zip";
    ASSERT_TRUE(platform::testing::WriteBytes(
        archive, WriteZip({StoredZipEntry("System/a.txt", "hello"), DeflatedZipEntry("b.bin", std::string(70000, 'b')),
                           StoredZipEntry("../evil.txt", "evil")})));
    int nResult = -1;
    const std::string text = kvdump_test::CaptureDump(
        [&](FILE* pOut) {
            return kvdump::ExtractZip(tree.NativePath("patch.zip").c_str(), tree.NativePath("Out").c_str(),
                                      pOut);
        },
        nResult);

    // A single refused entry makes the result 1 even though the other two are extracted.
    EXPECT_EQ(nResult, 1) << "the refused entry counts as a failure";
    // Progress is a running total: the 70000 bytes arrive as 65535 and then the remaining 4465.
    // The refused entry prints no begin line, so it is turned down before any of its data is
    // reported.
    const std::string expected = "archive " + tree.NativePath("patch.zip") + ": 3 entries into " +
                                 tree.NativePath("Out") +
                                 "\n"
                                 "#0 System\\a.txt\n"
                                 "  begin 5 bytes\n"
                                 "  progress 5 / 5 bytes\n"
                                 "  done\n"
                                 "  extracted\n"
                                 "#1 b.bin\n"
                                 "  begin 70000 bytes\n"
                                 "  progress 65535 / 70000 bytes\n"
                                 "  progress 70000 / 70000 bytes\n"
                                 "  done\n"
                                 "  extracted\n"
                                 "#2 ..\\evil.txt\n"
                                 "  refused or failed\n";
    EXPECT_EQ(text, expected);
    std::string bytes;
    EXPECT_TRUE(platform::testing::ReadBytes(tree.WindowsRoot() + "\\Out\\System\\a.txt", bytes));
    EXPECT_EQ(bytes, "hello");
    EXPECT_TRUE(platform::testing::ReadBytes(tree.WindowsRoot() + "\\Out\\b.bin", bytes));
    EXPECT_EQ(bytes, std::string(70000, 'b'));
    // From Out, the name ..\evil.txt would land in the root of the tree, so that is where its
    // absence is checked.
    EXPECT_FALSE(platform::testing::ReadBytes(tree.WindowsRoot() + "\\evil.txt", bytes));
}

// Archives as other zip tools write them, each unpacked by kvdump: what it prints, and what lands
// below the folder with which permission bits.
struct ExtractedFile {
    std::string native;  // below the folder, '/' separators, code-page bytes
    std::string bytes;
    // 0 means the mode is not compared, as in the rows where extraction breaks off.
    unsigned int uMode;  // st_mode, type bits included
};

// One archive with everything expected of it. The lines are compared in full with the output,
// while the files are checked one by one, so a file that is not listed goes unnoticed.
struct ExtractRow {
    const char* szWhat;
    std::vector<ZipEntrySpec> entries;
    int nResult;
    std::string lines;  // what follows the archive's line
    std::vector<ExtractedFile> files;
};

// Makes a stored entry that carries a Unix mode. The mode holds the file type as well as the
// permission bits, in the layout of st_mode.
ZipEntrySpec UnixEntry(std::string name, std::string data, uint32_t uMode) {
    return WithZipEntry(StoredZipEntry(std::move(name), std::move(data)), [uMode](ZipEntrySpec& e) {
        e.bUnix = true;
        e.uUnixMode = uMode;
        // Masking with 0170000 leaves the file type. 040777 gives 0040000, a directory, which also
        // gets the DOS directory attribute 0x10; 0100666 gives 0100000 and keeps the attributes it
        // had.
        if ((uMode & 0170000) == 0040000) e.uDosAttributes = 0x10;
    });
}

// Sets the UTF-8 flag and leaves the name's bytes as they are, so a row can also pass bytes that
// are not valid UTF-8.
ZipEntrySpec Utf8Entry(std::string name, std::string data) {
    return WithZipEntry(StoredZipEntry(std::move(name), std::move(data)),
                        [](ZipEntrySpec& e) { e.bUtf8Name = true; });
}

// One entry's lines when it is written whole.
std::string Written(const std::string& index, const std::string& name, std::size_t nSize) {
    // The size appears three times because the whole entry arrives in one progress step. This
    // suits small entries; the 70000 bytes of the test above take two steps and need their own
    // text.
    const std::string size = std::to_string(nSize);
    return "#" + index + " " + name + "\n  begin " + size + " bytes\n  progress " + size + " / " + size +
           " bytes\n  done\n  extracted\n";
}

// Runs each row through ExtractZip in a tree of its own, then checks the result, the text and the
// files on disk. In the row of names, two entries are refused and after.txt is still written, so a
// bad entry does not stop the ones behind it.
TEST(KvDumpExtractZip, ArchivesOfOtherToolsLandAsTheyShould) {
    // These are 13 bytes, the number the damaged rows rely on. The hand-made stored block gives
    // its length as 0D 00 and the complement as F2 FF, and its first byte 00 leaves the
    // final-block bit clear. That string needs its explicit length of 5 because it starts with a
    // zero byte.
    const std::string hello = "hello, patch\n";
    // In the first row 81 41 and 81 61 are two different characters, though their second bytes are
    // the letters A and a. Folding case byte by byte would make them one name and lose a file. The
    // folder name is plain ASCII, so SUB does join the existing Sub, while the file inside keeps
    // the spelling of its own entry.
    const std::vector<ExtractRow> rows = {
        {"CP949 names apart only in a trail byte that is a letter",
         {StoredZipEntry("\x81\x41.txt", "upper"), StoredZipEntry("\x81\x61.txt", "lower"),
          StoredZipEntry("Sub/\x81\x41.txt", "deeper"), StoredZipEntry("SUB/\x81\x61.TXT", "other")},
         0,
         Written("0", "\x81\x41.txt", 5) + Written("1", "\x81\x61.txt", 5) +
             Written("2", "Sub\\\x81\x41.txt", 6) + Written("3", "SUB\\\x81\x61.TXT", 5),
         {{"\x81\x41.txt", "upper", 0100644},
          {"\x81\x61.txt", "lower", 0100644},
          {"Sub/\x81\x41.txt", "deeper", 0100644},
          {"Sub/\x81\x61.TXT", "other", 0100644}}},
        {"a deflate stream followed by bytes inside its compressed size",
         {WithZipEntry(DeflatedZipEntry("tail.dat", hello),
                       [&](ZipEntrySpec& e) { e.oPacked = DeflateRaw(hello) + "JUNK"; })},
         1,
         "  begin 13 bytes\n  progress 13 / 13 bytes\n  CZipException: code -101\n",
         {{"tail.dat", hello, 0}}},
        {"a deflate stream whose last block is missing",
         {WithZipEntry(DeflatedZipEntry("open.dat", hello),
                       [&](ZipEntrySpec& e) {
                           // One stored block of the 13 bytes, not marked final.
                           e.oPacked = std::string("\x00\x0D\x00\xF2\xFF", 5) + hello;
                       })},
         1,
         "  begin 13 bytes\n  progress 13 / 13 bytes\n  CZipException: code -101\n",
         {{"open.dat", hello, 0}}},
        {"a deflate stream that holds more than the entry's size",
         {WithZipEntry(DeflatedZipEntry("more.dat", hello + hello + hello),
                       [&](ZipEntrySpec& e) {
                           // The stream unpacks to 39 bytes while the entry claims 13. The file is
                           // expected to exist but stay empty, with no progress line, so the
                           // surplus is noticed before any output is written.
                           e.oUncomprSize = 13;
                           // The CRC matches the first 13 bytes, so a reader that stopped at the
                           // claimed size would find nothing wrong. The surplus output is what has
                           // to give the entry away.
                           e.oCrc = ZipCrc32(hello);
                       })},
         1,
         "  begin 13 bytes\n  CZipException: code -101\n",
         {{"more.dat", "", 0}}},
        {"Unix modes: no group or world write, no setuid, no link",
         {UnixEntry("shared.dat", "s", 0100666), UnixEntry("tool", "#!/bin/sh\n", 0104775),
          UnixEntry("link", "/etc/passwd", 0120777), UnixEntry("Open/", "", 040777),
          UnixEntry("ro.dat", "r", 0100444)},
         0,
         Written("0", "shared.dat", 1) + Written("1", "tool", 10) + Written("2", "link", 11) +
             "#3 Open\\\n  extracted\n" + Written("4", "ro.dat", 1),
         {{"shared.dat", "s", 0100644},
          {"tool", "#!/bin/sh\n", 0100755},
          {"link", "/etc/passwd", 0100644},
          {"Open", "", 040755},
          {"ro.dat", "r", 0100444}}},
        {"UTF-8 names by their flag, CP949 names without it",
         {Utf8Entry("\xED\x8C\xA8\xEC\xB9\x98/\xED\x95\x9C.txt", "utf8"),
          StoredZipEntry("\xC7\xD1.dat", "cp949"), Utf8Entry("caf\xC3\xA9.txt", "no CP949 form"),
          Utf8Entry("bad\xC6\xD0.txt", "no UTF-8"), StoredZipEntry("after.txt", "after")},
         1,
         Written("0", "\xC6\xD0\xC4\xA1\\\xC7\xD1.txt", 4) + Written("1", "\xC7\xD1.dat", 5) +
             "#2 caf?.txt\n  refused or failed\n#3 bad??.txt\n  refused or failed\n" +
             Written("4", "after.txt", 5),
         {{"\xC6\xD0\xC4\xA1/\xC7\xD1.txt", "utf8", 0100644},
          {"\xC7\xD1.dat", "cp949", 0100644},
          {"after.txt", "after", 0100644}}},
    };
    for (const ExtractRow& row : rows) {
        SCOPED_TRACE(row.szWhat);
        // A new tree for each row keeps the files of one archive from satisfying the checks of the
        // next.
        platform::testing::TempInstallTree tree;
        ASSERT_TRUE(platform::testing::WriteBytes(tree.WindowsRoot() + "\\patch.zip", WriteZip(row.entries)));
        int nResult = -1;
        const std::string text = kvdump_test::CaptureDump(
            [&](FILE* pOut) {
                return kvdump::ExtractZip(tree.NativePath("patch.zip").c_str(),
                                          tree.NativePath("Out").c_str(), pOut);
            },
            nResult);
        EXPECT_EQ(nResult, row.nResult);
        // The count in the first line is taken from the row's entries, so refused entries are
        // counted too.
        EXPECT_EQ(text, "archive " + tree.NativePath("patch.zip") + ": " +
                            std::to_string(row.entries.size()) + " entries into " + tree.NativePath("Out") +
                            "\n" + row.lines);
        for (const ExtractedFile& file : row.files) {
            // The names are code-page bytes with forward slashes, joined below Out as they will
            // stand on disk.
            const std::string native = tree.NativePath("Out/" + file.native);
            struct stat st {};
            // lstat looks at the name itself. With stat, a symbolic link would be followed and
            // could pass for a regular file. The assertion ends the test on failure because st is
            // read next.
            ASSERT_EQ(::lstat(native.c_str(), &st), 0) << file.native;
            if (file.uMode != 0) {
                // Compares type and permissions together. The entry marked 0120777 must come out
                // as 0100644, a regular file that holds the link's target as its text. Likewise
                // 0104775 becomes 0100755, and 0100444 stays as it is.
                EXPECT_EQ(st.st_mode, file.uMode) << file.native;
            }
            // A directory has no bytes to compare, so for Open the mode check is the last one.
            if (!S_ISDIR(st.st_mode)) {
                std::string bytes;
                // ReadBytes takes a Windows path, so the native one is converted back.
                EXPECT_TRUE(platform::testing::ReadBytes(platform::fs::NativeToWindows(native), bytes))
                    << file.native;
                EXPECT_EQ(bytes, file.bytes) << file.native;
            }
        }
    }
}

}  // namespace
