/*
 * Checks the zip reader against archives that the tests build in memory and write to a temporary
 * folder. Most tests hand the path to RunZipReader, which goes through open, read and close in the
 * patch procedures' order and turns results and exceptions into one ZipRun record to compare. The
 * others call the reader directly, to reach call orders and return values that the helper does
 * not. Several tests keep one reader for many archives, so they also prove that Close leaves it
 * ready for the next Open.
 */
#include "patcher/common/ZipReader.h"

#include "patcher/common/tests/ZipTestSupport.h"
#include "patcher/testing/ZipCraftedArchives.h"
#include "patcher/testing/ZipWriter.h"

#include <kv/testing/MemoryLimit.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace patcher_zip_test;
using namespace patcher::testing;

// 13 bytes, few enough for one read into the buffers used below and long enough to be read in
// part.
const std::string kHello = "hello, patch\n";

TEST(ZipReader, CraftedArchivesGiveTheirResultsAndCodes) {
    ZipFiles files;
    CZipReader reader;
    for (const ZipCraftedArchive& c : CraftedZipArchives()) {
        // The same path is rewritten for each archive, which works because RunZipReader closes the
        // reader before it returns.
        const std::string path = files.Put("case.zip", c.bytes);
        const ZipRun run = RunZipReader(reader, path);
        EXPECT_EQ(run.strThrownIn, c.szThrownIn) << c.szWhat;
        EXPECT_EQ(run.iCode, c.iCode) << c.szWhat;
        // A run that throws nothing leaves iCause at 0, but MapZipErrorCode(0) gives 1, so success
        // has to be kept apart from the mapping.
        EXPECT_EQ(run.iCause, c.iCode ? MapZipErrorCode(c.iCode) : 0) << c.szWhat;
        // A crafted archive must fail through CZipException; -1 shows that no file exception came
        // instead.
        EXPECT_EQ(run.iFileCause, -1) << c.szWhat;
        if (c.iCode) {
            EXPECT_EQ(run.strPathThrown, path) << c.szWhat;
        }
        // A negative count or an empty list in the table means that the value is not compared for
        // this archive, not that it must be empty.
        if (c.iCount >= 0) {
            EXPECT_EQ(run.iCount, c.iCount) << c.szWhat;
        }
        if (!c.opened.empty()) {
            EXPECT_EQ(run.opened, c.opened) << c.szWhat;
        }
        if (!c.data.empty()) {
            EXPECT_EQ(run.data, c.data) << c.szWhat;
        }
        if (!c.closed.empty()) {
            EXPECT_EQ(run.closed, c.closed) << c.szWhat;
        }
    }
}

TEST(ZipReader, ErrorCodesMapToCauses) {
    // The last five rows all give cause 1, the common result for codes without a cause of their
    // own: 0, 3 and negative codes beside the known ones, such as -7 and -110.
    const struct {
        int iCode, iCause;
    } cases[] = {{1, 2},     {2, 3},     {-1, 4},    {-3, 6},    {-5, 8},    {-6, 9},
                 {-101, 10}, {-102, 11}, {-103, 12}, {-104, 13}, {-108, 17}, {-109, 18},
                 {0, 1},     {-7, 1},    {-100, 1},  {-110, 1},  {3, 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(MapZipErrorCode(c.iCode), c.iCause) << c.iCode;
        // Several codes share cause 1, so it cannot be turned back into one code; the other causes
        // must map both ways.
        if (c.iCause != 1) {
            EXPECT_EQ(ZipErrorCodeOfCause(c.iCause), c.iCode) << c.iCode;
        }
    }
    try {
        ThrowZipError(-102, "Z:\\p.zip");
    } catch (CZipException* e) {
        // The exception carries the cause and not the code: -102 became 11, as in the table above.
        EXPECT_EQ(e->m_iCause, 11);
        EXPECT_EQ(std::string(e->m_szFileName), "Z:\\p.zip");
        EXPECT_STREQ(e->GetRuntimeClass()->m_lpszClassName, "CZipException");
        char szText[16] = "x";
        EXPECT_FALSE(e->GetErrorMessage(szText, sizeof szText)) << "no message text of its own";
        // MFC exceptions are thrown as pointers, so the handler that ends one has to delete it.
        e->Delete();
    }
}

// Every prefix of a good archive: each is refused with one of the reader's codes or read whole,
// and nothing is read past (the sanitizer build) or left open.
TEST(ZipReader, AnArchiveCutAtAnyByteIsRefusedCleanly) {
    ZipFiles files;
    // The three entries put cuts into stored data, deflated data and a data descriptor, and the
    // archive comment adds cuts after the fixed part of the end record.
    const std::string bytes = WriteZip(
        {StoredZipEntry("a/one.txt", kHello), DeflatedZipEntry("two.bin", ZipTestContent(700)),
         WithZipEntry(DeflatedZipEntry("three", kHello), [](ZipEntrySpec& e) { e.bDescriptor = true; })},
        WithZipArchive([](ZipArchiveSpec& a) { a.comment = "the comment"; }));
    const std::set<int> allowed = {kZipDamaged, kZipNoEndRecord, kZipBufError, kZipDataError, kZipBadCrc};
    CZipReader reader;
    // Runs from the empty file up to one byte short of the whole archive, with the same reader
    // each time, so a state left over from one cut would show in the next.
    for (std::size_t nCut = 0; nCut < bytes.size(); ++nCut) {
        const ZipRun run = RunZipReader(reader, files.Put("cut.zip", bytes.substr(0, nCut)));
        EXPECT_EQ(run.iFileCause, -1) << nCut;
        // A cut that does no harm to the reading may pass without a throw; only a refusal has its
        // code checked.
        if (!run.strThrownIn.empty()) {
            EXPECT_EQ(allowed.count(run.iCode), 1u) << nCut << ": " << run.iCode;
        }
    }
}

TEST(ZipReader, RoundTripsStoredAndDeflatedEntriesWithEveryBufferSize) {
    ZipFiles files;
    std::vector<ZipEntrySpec> entries;
    std::vector<std::string> contents;
    // Covers the empty entry, a single byte, both sides of 16384 and a size well above every
    // buffer used below.
    for (const std::size_t nSize : {0u, 1u, 16383u, 16384u, 16385u, 300000u}) {
        for (const uint16_t uMethod : {uint16_t{0}, uint16_t{8}}) {
            // The second argument differs for every entry, for example 1 and 9 for the two empty
            // ones and 3 and 11 for the one-byte pair.
            contents.push_back(ZipTestContent(nSize, static_cast<uint32_t>(nSize * 2 + uMethod + 1)));
            ZipEntrySpec e =
                StoredZipEntry("e" + std::to_string(nSize) + "_" + std::to_string(uMethod), contents.back());
            // In the zip format method 0 is stored and 8 is deflate, so changing this field on a
            // stored entry lets one loop make both kinds.
            e.uMethod = uMethod;
            entries.push_back(e);
        }
    }
    const std::string path = files.Put("round.zip", WriteZip(entries));
    CZipReader reader;
    // RunZipReader stops at the first read shorter than the buffer. With 1000 bytes, the
    // 300000-byte entry gives 300 full reads and then a 0; with 65535 it gives four full reads and
    // a fifth of 37860.
    for (const uint32_t nBuffer : {1u, 1000u, 65535u}) {
        const ZipRun run = RunZipReader(reader, path, nBuffer);
        // Stops here on a throw, since the lists compared below would then be incomplete.
        ASSERT_EQ(run.strThrownIn, "") << nBuffer << ": " << run.iCode;
        EXPECT_EQ(run.data, contents) << nBuffer;
        EXPECT_EQ(run.closed, std::vector<int>(contents.size(), 1)) << nBuffer << ": the CRC passes";
        // The helper makes one more read after the short one, and each of the 12 entries must
        // answer it with 0.
        EXPECT_EQ(run.nZeroReads, contents.size()) << nBuffer << ": 0 once the end is passed";
    }
}

TEST(ZipReader, ReadingPastTheEndGivesFewerBytesThenZero) {
    ZipFiles files;
    const std::string path =
        files.Put("a.zip", WriteZip({DeflatedZipEntry("a", kHello), StoredZipEntry("b", kHello)}));
    CZipReader reader;
    ASSERT_TRUE(reader.Open(path.c_str()));
    char buf[100];
    for (uint16_t i = 0; i < 2; ++i) {
        ASSERT_TRUE(reader.OpenFile(i));
        // The buffer holds 100 bytes and the entry 13, so the first read returns 13 and is already
        // the last one with data.
        EXPECT_EQ(reader.ReadFile(buf, sizeof buf), kHello.size());
        EXPECT_EQ(reader.ReadFile(buf, sizeof buf), 0u);
        // With nothing left to copy, even a null buffer must give 0.
        EXPECT_EQ(reader.ReadFile(nullptr, sizeof buf), 0u);
        EXPECT_EQ(reader.CloseFile(), 1);
    }
    // Both entries are closed by now, so reading and closing must report that through 0 and not
    // through an exception.
    EXPECT_EQ(reader.ReadFile(buf, sizeof buf), 0u) << "no entry open";
    EXPECT_EQ(reader.CloseFile(), 0) << "no entry open";
    ASSERT_TRUE(reader.OpenFile(0));
    EXPECT_EQ(reader.ReadFile(buf, 4), 4u);
    // The refused call must leave entry 0 open, which the -1 from the next CloseFile confirms.
    EXPECT_FALSE(reader.OpenFile(1)) << "one entry at a time";
    // After 4 of 13 bytes the result is -1, distinct from 1 for an entry read whole with a good
    // CRC and 0 for no open entry.
    EXPECT_EQ(reader.CloseFile(), -1) << "not all of it was read";
    // Entry 0 was closed just before, so only the index can cause this refusal: the archive has
    // entries 0 and 1.
    EXPECT_FALSE(reader.OpenFile(2)) << "past the count";
    reader.Close();
}

TEST(ZipReader, OpenWhileOpenReturnsFalseAndKeepsTheArchive) {
    ZipFiles files;
    const std::string first =
        files.Put("first.zip", WriteZip({StoredZipEntry("one", "1"), StoredZipEntry("two", "2")}));
    const std::string second = files.Put("second.zip", WriteZip({StoredZipEntry("only", "x")}));
    CZipReader reader;
    ASSERT_TRUE(reader.Open(first.c_str()));
    EXPECT_FALSE(reader.Open(second.c_str()));
    // The second archive has a single entry, so a count of 2 proves that the first one is still in
    // place.
    EXPECT_EQ(reader.GetCount(), 2);
    CZipEntryHeader header;
    ASSERT_TRUE(reader.GetFileInfo(header, 1));
    EXPECT_EQ(std::string(header.GetFileName()), "two");
    EXPECT_FALSE(reader.GetFileInfo(header, 2));
    reader.Close();
    EXPECT_EQ(reader.GetCount(), 0);
    EXPECT_FALSE(reader.GetFileInfo(header, 0)) << "closed";
    // After Close the same reader must accept the archive it refused while open.
    const ZipRun run = RunZipReader(reader, second);
    EXPECT_EQ(run.data, std::vector<std::string>{"x"});
}

TEST(ZipReader, AMissingArchiveThrowsTheFileExceptionAndTheReaderStaysUsable) {
    ZipFiles files;
    CZipReader reader;
    // The file is never written, so the failure comes from the file layer: a CFileException with
    // its own cause, not a zip code.
    const ZipRun missing = RunZipReader(reader, files.Root() + "\\Data\\missing.zip");
    EXPECT_EQ(missing.strThrownIn, "Open");
    EXPECT_EQ(missing.iFileCause, CFileException::fileNotFound);
    const ZipRun run = RunZipReader(reader, files.Put("ok.zip", WriteZip({StoredZipEntry("a", kHello)})));
    EXPECT_EQ(run.data, std::vector<std::string>{kHello});
}

// Close, and the destructor, finish an entry left open by a throw or an early stop without a
// second throw (which would end the program from inside a handler), and the reader goes on.
TEST(ZipReader, CloseAfterAFailureNeverThrowsAndTheNextArchiveOpens) {
    ZipFiles files;
    const std::string badCrc =
        files.Put("crc.zip", WriteZip({WithZipEntry(DeflatedZipEntry("c", ZipTestContent(40000)),
                                                    [](ZipEntrySpec& e) { e.oCrc = 1; })}));
    const std::string badDescriptor = files.Put(
        "desc.zip", WriteZip({WithZipEntry(DeflatedZipEntry("d", ZipTestContent(40000)), [](ZipEntrySpec& e) {
            e.bDescriptor = true;
            e.oDescriptorComprSize = 3;
        })}));
    const std::string good = files.Put("good.zip", WriteZip({DeflatedZipEntry("g", ZipTestContent(40000))}));
    const struct {
        const char* szWhat;
        std::string path;
        int iCode;  // thrown by CloseFile, 0 for an early stop
    } cases[] = {{"a thrown -102", badCrc, kZipBadCrc},
                 {"a thrown -101 from the descriptor", badDescriptor, kZipDamaged},
                 {"an early stop mid-entry", good, 0}};
    // Each case is ended in both ways, first by Close and then by the destructor.
    for (const bool bDestroy : {false, true}) {
        for (const auto& c : cases) {
            auto pReader = std::make_unique<CZipReader>();
            ASSERT_TRUE(pReader->Open(c.path.c_str())) << c.szWhat;
            ASSERT_TRUE(pReader->OpenFile(0)) << c.szWhat;
            char buf[1000];
            if (c.iCode == 0) {
                // Takes 1000 of 40000 bytes and leaves the entry open, with no exception before
                // the cleanup.
                EXPECT_EQ(pReader->ReadFile(buf, sizeof buf), sizeof buf) << c.szWhat;
            } else {
                // Reads to the end, 40 full buffers and then a 0, because CloseFile answers -1 for
                // an entry only partly read and the expected throw would not come.
                while (pReader->ReadFile(buf, sizeof buf) == sizeof buf) {
                }
                int iCode = 0;
                try {
                    (void)pReader->CloseFile();
                } catch (CZipException* e) {
                    iCode = ZipErrorCodeOfCause(e->m_iCause);
                    e->Delete();
                }
                EXPECT_EQ(iCode, c.iCode) << c.szWhat;
            }
            // Checked by the compiler without running the call, so the reader is still open after
            // this line.
            static_assert(noexcept(pReader->Close()));
            if (bDestroy) {
                pReader.reset();  // the destructor finishes the entry
                // A fresh reader is needed because the run below uses pReader in both cases.
                pReader = std::make_unique<CZipReader>();
            } else {
                pReader->Close();
            }
            // RunZipReader expects Open to succeed, so a reader still holding the failed archive
            // would be caught here.
            const ZipRun run = RunZipReader(*pReader, good);
            EXPECT_EQ(run.strThrownIn, "") << c.szWhat;
            EXPECT_EQ(run.closed, std::vector<int>{1}) << c.szWhat;
        }
    }
}

TEST(ZipReader, NamesComeBackWithBackslashesAndTheirBytes) {
    ZipFiles files;
    const std::string kKorean = "\xC6\xD0\xC4\xA1/\xB0\xA1.txt";  // CP949 bytes with a separator
    // The length is given because the constructor would otherwise stop at the NUL and keep only
    // "ab".
    const std::string kWithNul("ab\0cd", 5);
    const std::string path = files.Put(
        "names.zip",
        WriteZip({StoredZipEntry("a/b/c.txt", "1"), StoredZipEntry(kKorean, "2"),
                  StoredZipEntry(kWithNul, "3"),
                  WithZipEntry(StoredZipEntry("dir/", ""), [](ZipEntrySpec& e) { e.uDosAttributes = 0x10; }),
                  WithZipEntry(StoredZipEntry("unix/", ""),
                               [](ZipEntrySpec& e) {
                                   e.bUnix = true;
                                   // Octal Unix mode of a folder with permissions 755. It belongs
                                   // in the upper 16 bits of the external attributes, while the
                                   // DOS attributes keep the low bits.
                                   e.uUnixMode = 040755;
                                   e.uDosAttributes = 0x10;
                               }),
                  WithZipEntry(StoredZipEntry("unix.txt", "4"), [](ZipEntrySpec& e) {
                      e.bUnix = true;
                      // No mode is set here, so the 0100644 expected below is the one that
                      // ZipEntrySpec starts with.
                      e.uDosAttributes = 0;
                  })}));
    CZipReader reader;
    ASSERT_TRUE(reader.Open(path.c_str()));
    const struct {
        const char* szWhat;
        std::string name;
        bool bDirectory;
        // For the Unix folder this is 0x41ED0010: mode 040755 is 0x41ED in the upper half, and
        // 0x10 is the DOS directory bit.
        uint32_t uAttributes;
        // The high byte names the system, 3 for Unix and 0 for DOS, and the low byte the version,
        // 20 for 2.0.
        uint16_t uMadeBy;
    } cases[] = {
        {"separators", "a\\b\\c.txt", false, 0x20, 20},
        {"CP949 bytes", "\xC6\xD0\xC4\xA1\\\xB0\xA1.txt", false, 0x20, 20},
        {"an embedded NUL", kWithNul, false, 0x20, 20},
        {"a DOS folder", "dir\\", true, 0x10, 20},
        {"a Unix folder", "unix\\", true, (040755u << 16) | 0x10, (3 << 8) | 20},
        {"a Unix file", "unix.txt", false, 0100644u << 16, (3 << 8) | 20},
    };
    // The index picks both the expected row and the archive entry, so the two lists must stay in
    // the same order.
    for (uint16_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        CZipEntryHeader header;
        ASSERT_TRUE(reader.GetFileInfo(header, i)) << c.szWhat;
        // Sizes are compared as well as bytes, so a name cut at its NUL, 2 bytes and not 5, cannot
        // pass.
        EXPECT_EQ(header.m_pszFileName.GetSize(), c.name.size()) << c.szWhat;
        EXPECT_EQ(std::string(header.m_pszFileName.GetBuffer(), header.m_pszFileName.GetSize()), c.name)
            << c.szWhat;
        const CString name = header.GetFileName();
        EXPECT_EQ(std::string(name.GetString(), static_cast<std::size_t>(name.GetLength())), c.name)
            << c.szWhat;
        EXPECT_EQ(reader.IsEntryDirectory(i), c.bDirectory) << c.szWhat;
        EXPECT_EQ(header.m_uExternalAttr, c.uAttributes) << c.szWhat;
        EXPECT_EQ(header.m_uVersionMadeBy, c.uMadeBy) << c.szWhat;
    }
    // An index past the six entries must give false and not throw.
    EXPECT_FALSE(reader.IsEntryDirectory(100));
}

TEST(ZipReader, EntryTimesAreLocalTimes) {
    CZipEntryHeader header;
    // A DOS date holds the years since 1980 from bit 9, the month from bit 5 and the day below:
    // 44, 2 and 29 make 0x585D. The leap day also tests the calendar.
    header.m_uModDate = static_cast<uint16_t>(((2024 - 1980) << 9) | (2 << 5) | 29);
    // A DOS time holds the hour from bit 11, the minute from bit 5 and the seconds halved: 13, 45
    // and 15 make 0x6DAF, and 15 comes back as 30 seconds.
    header.m_uModTime = static_cast<uint16_t>((13 << 11) | (45 << 5) | 15);
    const std::time_t t = header.GetTime();
    std::tm local{};
    // Converting back in the machine's own zone makes the check independent of which zone that is.
    ASSERT_NE(localtime_r(&t, &local), nullptr);
    // tm_year counts from 1900 and tm_mon from 0, so 124 and 1 mean February 2024.
    EXPECT_EQ(local.tm_year, 124);
    EXPECT_EQ(local.tm_mon, 1);
    EXPECT_EQ(local.tm_mday, 29);
    EXPECT_EQ(local.tm_hour, 13);
    EXPECT_EQ(local.tm_min, 45);
    EXPECT_EQ(local.tm_sec, 30);
    header.m_uModDate = 0;  // month 0, day 0
    EXPECT_EQ(header.GetTime(), -1);
}

// name.000 holds the local header and the first part of the data; name.zip the rest of the data,
// the directory and the end record of disk 1. Reading passes from one volume into the next.
TEST(ZipReader, SplitArchivesAreReadAsNumberedFiles) {
    ZipFiles files;
    const std::string content = ZipTestContent(3000);
    ZipLayout layout;
    const std::string whole = WriteZip({DeflatedZipEntry("split.bin", content)}, {}, &layout);
    // Cuts 100 bytes into the entry's data, so one ReadFile has to join bytes from both volumes.
    const std::size_t nCut = layout.dataOffsets[0] + 100;
    std::string central = whole.substr(layout.uDirOffset, layout.uDirSize);
    // The directory offset counts from the start of the last volume, hence the subtraction: with a
    // cut at 140, a directory at 500 in the whole archive would be at 360 here.
    const std::string last =
        whole.substr(nCut, layout.uDirOffset - nCut) + central +
        ZipEndRecord(1, layout.uDirSize, static_cast<uint32_t>(layout.uDirOffset - nCut), "", 1, 1);
    (void)files.Put("set.000", whole.substr(0, nCut));
    // The caller names only the last volume; the reader finds set.000 beside it from the name.
    const std::string path = files.Put("set.zip", last);
    CZipReader reader;
    ZipRun run = RunZipReader(reader, path);
    EXPECT_EQ(run.strThrownIn, "");
    EXPECT_EQ(run.data, std::vector<std::string>{content});
    EXPECT_EQ(run.closed, std::vector<int>{1});

    (void)files.Put("set.000", "");
    run = RunZipReader(reader, path);
    // Open still succeeds because the directory and the end record are in set.zip; the first
    // volume is needed only for the local header.
    EXPECT_EQ(run.strThrownIn, "OpenFile") << "an empty first volume";
    EXPECT_EQ(run.iCode, kZipDamaged);

    // The same bytes under a name that has no numbered file beside it.
    const std::string lonely = files.Put("lonely.zip", last);
    run = RunZipReader(reader, lonely);
    EXPECT_EQ(run.strThrownIn, "OpenFile") << "a missing first volume";
    EXPECT_EQ(run.iFileCause, CFileException::fileNotFound);
    // The exception must name the volume that is missing, not the archive that was opened.
    EXPECT_NE(run.strPathThrown.find("lonely.000"), std::string::npos) << run.strPathThrown;
}

// The count is checked against the directory's size before the table is sized: a process that
// cannot take the memory for 65535 entries still refuses the archive with -101.
TEST(ZipReaderDeathTest, ACountTheDirectoryCannotHoldIsRefusedBeforeAllocating) {
    if (!platform::testing::CanLimitAddressSpace()) GTEST_SKIP() << "no address-space cap in this build";
    ZipFiles files;
    // The directory holds one entry but the record claims 65535, which would need about 3 MB at
    // the format's minimum of 46 bytes each.
    std::string bytes = WriteZip({StoredZipEntry("a.txt", kHello)},
                                 WithZipArchive([](ZipArchiveSpec& a) { a.oCount = 65535; }));
    const std::string path = files.Put("count.zip", bytes);
    // This style starts the test program again for the child instead of only forking, so the child
    // repeats the setup above and has its own archive.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The exit code tells the outcomes apart: 0 for the expected refusal, 1 for another code or
    // none, 2 for any other exception and 3 when the limit could not be set.
    EXPECT_EXIT(
        {
            CZipReader reader;
            // Less than a table of 65535 entry pointers (512 KiB), let alone the entries.
            if (!platform::testing::LimitAddressSpace(256u << 10)) std::_Exit(3);
            int iCode = 0;
            try {
                (void)reader.Open(path.c_str());
            } catch (CZipException* e) {
                iCode = ZipErrorCodeOfCause(e->m_iCause);
                e->Delete();
            } catch (...) {
                // A failed allocation would end here as std::bad_alloc.
                std::_Exit(2);
            }
            std::_Exit(iCode == kZipDamaged ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
