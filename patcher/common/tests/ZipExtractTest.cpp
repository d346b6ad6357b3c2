// Extraction into a folder: the messages per entry, the abort flag, the names that must never
// leave the folder, and the times, attributes and permission bits of what is written.
#include "patcher/common/PatchMessages.h"
#include "patcher/common/ZipEntryPath.h"
#include "patcher/common/ZipException.h"
#include "patcher/common/ZipExtractPaths.h"
#include "patcher/common/ZipReader.h"
#include "patcher/testing/ZipWriter.h"

#include <kv/fs/CurrentDir.h>
#include <kv/fs/FileOps.h>
#include <kv/fs/Path.h>
#include <kv/testing/FileBytes.h>
#include <kv/testing/NarrowPipe.h>
#include <kv/testing/TempInstallTree.h>
#include <kv/win32/Message.h>
#include <kv/win32/Window.h>

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using patcher::testing::DeflatedZipEntry;
using patcher::testing::StoredZipEntry;
using patcher::testing::WithZipEntry;
using patcher::testing::ZipEntrySpec;

// One recorded post, reduced to what the tests compare: the message and its wParam, which carries
// the byte count of BEGIN and PROGRESS. The defaulted comparison lets whole sequences be compared
// as vectors.
struct ExtractMsg {
    UINT uMsg;
    WPARAM wParam;
    bool operator==(const ExtractMsg&) const = default;
};

// GoogleTest finds this operator through the argument's namespace and prints a failed sequence as,
// for example, BEGIN(4), ABORT(0) instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const ExtractMsg& m) {
    const char* szName = m.uMsg == WM_EXTRACT_BEGIN      ? "BEGIN"
                         : m.uMsg == WM_EXTRACT_PROGRESS ? "PROGRESS"
                         : m.uMsg == WM_EXTRACT_DONE     ? "DONE"
                         : m.uMsg == WM_EXTRACT_ABORT    ? "ABORT"
                                                         : "?";
    return os << szName << "(" << m.wParam << ")";
}

LRESULT ExtractTestProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(hWnd, uMsg, wParam, lParam);
}

// A folder "Game" to extract into inside a throw-away tree, a window that records what is posted
// to it, and the archive written beside the folder.
class ZipExtract : public ::testing::Test {
protected:
    // Makes the window and the empty target folder. The result of registering the class is ignored
    // because a failure shows as a null window. m_game is the Windows form of the folder that
    // mkdir makes through its native path; the tests need both forms.
    void SetUp() override {
        WNDCLASSA wc{};
        wc.lpfnWndProc = &ExtractTestProc;
        wc.lpszClassName = "KvZipExtractTestWindow";
        (void)RegisterClassA(&wc);
        m_hWnd = CreateWindowExA(0, "KvZipExtractTestWindow", "extract", WS_POPUP, 0, 0, 8, 8, nullptr,
                                 nullptr, nullptr, nullptr);
        ASSERT_NE(m_hWnd, nullptr);
        ASSERT_EQ(::mkdir(Native("Game").c_str(), 0755), 0);
        m_game = m_tree.WindowsRoot() + "\\Game";
    }
    // The window goes first, because a class cannot be unregistered while a window of it exists.
    // Closing the reader also finishes an entry that an aborted extraction left open.
    void TearDown() override {
        if (IsWindow(m_hWnd)) DestroyWindow(m_hWnd);
        UnregisterClassA("KvZipExtractTestWindow", nullptr);
        m_reader.Close();
    }
    std::string Native(const std::string& relative) const { return m_tree.NativePath(relative); }
    void OpenArchive(const std::vector<ZipEntrySpec>& entries) {
        const std::string path = m_tree.WindowsRoot() + "\\patch.zip";
        ASSERT_TRUE(platform::testing::WriteBytes(path, patcher::testing::WriteZip(entries)));
        ASSERT_TRUE(m_reader.Open(path.c_str(), 0, 0));
    }
    // What was posted to the window since the last call.
    std::vector<ExtractMsg> Posted() {
        // PM_REMOVE empties the queue in posting order, so a call after each extraction returns
        // that extraction's messages alone.
        std::vector<ExtractMsg> got;
        MSG msg;
        while (PeekMessageA(&msg, m_hWnd, 0, 0, PM_REMOVE)) got.push_back({msg.message, msg.wParam});
        return got;
    }
    // A missing file gives a marker text, so it cannot be mistaken for an empty file, which gives
    // an empty string.
    std::string FileBytes(const std::string& relative) const {
        std::string bytes;
        return platform::testing::ReadBytes(m_tree.WindowsRoot() + "\\" + relative, bytes) ? bytes
                                                                                           : "<missing>";
    }
    bool Exists(const std::string& relative) const {
        struct stat st;
        return ::lstat(Native(relative).c_str(), &st) == 0;
    }
    // Returns type and permission bits together, such as 0100644 for a plain file, or 0 when the
    // name is missing. A link is reported as a link, not as its target.
    unsigned int Mode(const std::string& relative) const {
        struct stat st {};
        return ::lstat(Native(relative).c_str(), &st) == 0 ? static_cast<unsigned int>(st.st_mode) : 0;
    }
    // Every name below the tree except the folder extracted into, and the archive.
    std::set<std::string> ListOutside() const {
        std::set<std::string> names;
        ListInto(m_tree.NativeRoot(), "", names);
        return names;
    }
    // Collects names recursively with / between the parts. Game is left out only at the top level,
    // where the prefix is empty. A folder that cannot be opened adds nothing. Links are listed but
    // not entered, since their type is not DT_DIR.
    void ListInto(const std::string& native, const std::string& prefix, std::set<std::string>& names) const {
        DIR* pDir = ::opendir(native.c_str());
        if (!pDir) return;
        while (const dirent* e = ::readdir(pDir)) {
            const std::string name = e->d_name;
            if (name == "." || name == ".." || (prefix.empty() && name == "Game")) continue;
            names.insert(prefix + name);
            if (e->d_type == DT_DIR) ListInto(native + "/" + name, prefix + name + "/", names);
        }
        ::closedir(pDir);
    }

    platform::testing::TempInstallTree m_tree;
    CZipReader m_reader;
    HWND m_hWnd = nullptr;
    std::string m_game;
};

// The i / 251 term keeps the bytes from repeating every 256: byte 0 is 0, while byte 256 is 256 *
// 131 + 1, or 1 after the mask. A piece written twice or out of place therefore shows up in a
// comparison.
std::string ExtractPattern(std::size_t n) {
    std::string bytes(n, '\0');
    for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<char>((i * 131 + i / 251) & 0xFF);
    return bytes;
}

constexpr WPARAM kExtractPiece = 65535;

// BEGIN carries the full size and PROGRESS the running total, so 70000 bytes in pieces of 65535
// report 65535 and then 70000, and exactly two pieces give no extra report. An empty file has no
// PROGRESS, a folder no message. A leading backslash or drive is dropped from the target, while
// m_szCurrentFile keeps it.
TEST_F(ZipExtract, EachEntryPostsItsSequenceAndLandsAtItsPath) {
    const std::string twice = ExtractPattern(2 * kExtractPiece);
    const std::string odd = ExtractPattern(70000);
    OpenArchive(
        {StoredZipEntry("empty.dat", ""), StoredZipEntry("twice.bin", twice),
         DeflatedZipEntry("a/b/c.txt", odd),
         WithZipEntry(StoredZipEntry("Maps/Level1/", ""), [](ZipEntrySpec& e) { e.uDosAttributes = 0x10; }),
         StoredZipEntry("\\x\\y.dat", "root"), StoredZipEntry("C:\\x\\z.dat", "drive")});
    const struct {
        uint16_t uIndex;
        const char* szPath;  // below Game
        std::vector<ExtractMsg> messages;
        const char* szCurrent;
    } kRows[] = {
        {0, "empty.dat", {{WM_EXTRACT_BEGIN, 0}, {WM_EXTRACT_DONE, 0}}, "empty.dat"},
        {1,
         "twice.bin",
         {{WM_EXTRACT_BEGIN, 2 * kExtractPiece},
          {WM_EXTRACT_PROGRESS, kExtractPiece},
          {WM_EXTRACT_PROGRESS, 2 * kExtractPiece},
          {WM_EXTRACT_DONE, 0}},
         "twice.bin"},
        {2,
         "a/b/c.txt",
         {{WM_EXTRACT_BEGIN, 70000},
          {WM_EXTRACT_PROGRESS, kExtractPiece},
          {WM_EXTRACT_PROGRESS, 70000},
          {WM_EXTRACT_DONE, 0}},
         "a\\b\\c.txt"},
        {3, "Maps/Level1", {}, "Maps\\Level1\\"},
        {4, "x/y.dat", {{WM_EXTRACT_BEGIN, 4}, {WM_EXTRACT_PROGRESS, 4}, {WM_EXTRACT_DONE, 0}}, "\\x\\y.dat"},
        {5,
         "x/z.dat",
         {{WM_EXTRACT_BEGIN, 5}, {WM_EXTRACT_PROGRESS, 5}, {WM_EXTRACT_DONE, 0}},
         "C:\\x\\z.dat"},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.szPath);
        EXPECT_TRUE(m_reader.ExtractFile(row.uIndex, m_game.c_str(), m_hWnd, true, nullptr, 65535));
        EXPECT_EQ(Posted(), row.messages);
        EXPECT_STREQ(m_reader.m_szCurrentFile, row.szCurrent);
    }
    EXPECT_EQ(FileBytes("Game\\empty.dat"), "");
    EXPECT_EQ(FileBytes("Game\\twice.bin"), twice);
    EXPECT_EQ(FileBytes("Game\\a\\b\\c.txt"), odd);
    EXPECT_TRUE(S_ISDIR(Mode("Game/Maps/Level1")));
    EXPECT_EQ(FileBytes("Game\\x\\z.dat"), "drive");

    // Without the full path only the file name counts; a new name takes the entry's place.
    EXPECT_TRUE(m_reader.ExtractFile(2, m_game.c_str(), nullptr, false, nullptr, 65535));
    // Entry 2 is stored as a/b/c.txt, yet lands directly in Game once the full path is turned off.
    EXPECT_EQ(FileBytes("Game\\c.txt"), odd);
    EXPECT_TRUE(m_reader.ExtractFile(4, m_game.c_str(), nullptr, true, "renamed\\r.dat", 65535));
    EXPECT_EQ(FileBytes("Game\\renamed\\r.dat"), "root");
    EXPECT_STREQ(m_reader.m_szCurrentFile, "\\x\\y.dat");
    // An index past the end touches nothing.
    EXPECT_FALSE(m_reader.ExtractFile(6, m_game.c_str(), m_hWnd, true, nullptr, 65535));
    EXPECT_EQ(Posted(), std::vector<ExtractMsg>{});
}

// A null window posts nothing: the layer would take it for the caller's own queue.
TEST_F(ZipExtract, NullWindowPostsNothingAnywhere) {
    OpenArchive({StoredZipEntry("one.dat", ExtractPattern(1000))});
    EXPECT_TRUE(m_reader.ExtractFile(0, m_game.c_str(), nullptr, true, nullptr, 100));
    MSG msg;
    // With a null window PeekMessage returns any message of this thread, so posts to the thread
    // queue are caught as well as posts to a window.
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) << "message " << msg.message;
    EXPECT_EQ(FileBytes("Game\\one.dat"), ExtractPattern(1000));
}

// The target is a pipe of one page, so the worker stays inside its first write until this thread
// has seen bytes arrive, raised the flag and drained the pipe: the flag is set exactly between the
// first piece and the check after it. Returns the bytes the target received.
std::string ExtractThroughPipe(CZipReader& reader, uint16_t uIndex, const std::string& game, HWND hWnd,
                               const std::string& nativeTarget, bool& bResult) {
    platform::testing::CNarrowPipe pipe(nativeTarget);
    EXPECT_TRUE(pipe.IsReady());
    // The worker writes bResult and uses the caller's objects by reference, so the join below must
    // come before anything reads the result or the function returns.
    std::thread worker(
        [&] { bResult = reader.ExtractFile(uIndex, game.c_str(), hWnd, true, nullptr, 65535); });
    std::string got = pipe.ReadFirstByte(20000);
    EXPECT_EQ(got.size(), 1u) << "no byte reached the target";
    // The flag must be raised before the pipe is drained. Draining first would release the worker,
    // which could pass the check and write another piece.
    reader.m_bAbort = true;
    got += pipe.ReadToEnd();
    worker.join();
    return got;
}

// The abort flag is looked at between pieces. 200000 bytes need four pieces of up to 65535, so a
// flag raised during the first stops the entry after 65535 bytes; 10000 bytes are one piece, so
// nothing is left to stop.
TEST_F(ZipExtract, AbortStopsAfterThePieceInHandAndTheLastPieceCompletes) {
    const std::string big = ExtractPattern(200000);
    OpenArchive({StoredZipEntry("big.bin", big), StoredZipEntry("last.bin", ExtractPattern(10000)),
                 StoredZipEntry("late.bin", "late")});
    bool bResult = true;
    const std::string got = ExtractThroughPipe(m_reader, 0, m_game, m_hWnd, Native("Game/big.bin"), bResult);
    EXPECT_FALSE(bResult);
    EXPECT_EQ(got, big.substr(0, kExtractPiece));
    EXPECT_EQ(Posted(),
              (std::vector<ExtractMsg>{
                  {WM_EXTRACT_BEGIN, 200000}, {WM_EXTRACT_PROGRESS, kExtractPiece}, {WM_EXTRACT_ABORT, 0}}));
    m_reader.Close();  // the aborted entry is still open: Close finishes it

    // The flag raised while the only piece is written: the entry completes.
    CZipReader second;
    // A second reader is needed because m_bAbort stays set on the first.
    ASSERT_TRUE(second.Open((m_tree.WindowsRoot() + "\\patch.zip").c_str(), 0, 0));
    // 10000 bytes are more than a page of 4096, so even this single write blocks until the pipe is
    // drained.
    const std::string last = ExtractThroughPipe(second, 1, m_game, m_hWnd, Native("Game/last.bin"), bResult);
    EXPECT_TRUE(bResult);
    EXPECT_EQ(last, ExtractPattern(10000));
    EXPECT_EQ(Posted(), (std::vector<ExtractMsg>{
                            {WM_EXTRACT_BEGIN, 10000}, {WM_EXTRACT_PROGRESS, 10000}, {WM_EXTRACT_DONE, 0}}));

    // Once set, the flag stops every later extraction at its first check: an empty target.
    EXPECT_FALSE(second.ExtractFile(2, m_game.c_str(), m_hWnd, true, nullptr, 65535));
    EXPECT_EQ(Posted(), (std::vector<ExtractMsg>{{WM_EXTRACT_BEGIN, 4}, {WM_EXTRACT_ABORT, 0}}));
    // The target is created before the flag is first checked, so an entry stopped at once still
    // leaves an empty file.
    EXPECT_TRUE(Exists("Game/late.bin"));
    EXPECT_EQ(FileBytes("Game\\late.bin"), "");
    second.Close();
}

// The stored checksum is forced to 1. It can be compared only after the last byte is unpacked, so
// by the time of the throw the whole file is on disk and its progress posted, but neither DONE nor
// ABORT follows.
TEST_F(ZipExtract, CrcMismatchWritesEverythingThenThrows) {
    OpenArchive({WithZipEntry(DeflatedZipEntry("bad.bin", ExtractPattern(5000)),
                              [](ZipEntrySpec& e) { e.oCrc = 1; })});
    int iCode = 0;
    try {
        (void)m_reader.ExtractFile(0, m_game.c_str(), m_hWnd, true, nullptr, 65535);
    } catch (CZipException* e) {
        iCode = ZipErrorCodeOfCause(e->m_iCause);
        // MFC exceptions are thrown as pointers, and the handler that ends one must release it
        // with Delete.
        e->Delete();
    }
    EXPECT_EQ(iCode, -102);
    EXPECT_EQ(FileBytes("Game\\bad.bin"), ExtractPattern(5000));
    EXPECT_EQ(Posted(), (std::vector<ExtractMsg>{{WM_EXTRACT_BEGIN, 5000}, {WM_EXTRACT_PROGRESS, 5000}}));
}

// Runs the extraction; "true", "false" or "file exception <cause>".
std::string ExtractOutcome(CZipReader& reader, uint16_t uIndex, const std::string& game) {
    // Only file exceptions become text; a CZipException would pass through and fail the test. The
    // cause is copied into the string before Delete, which may free the object.
    try {
        return reader.ExtractFile(uIndex, game.c_str(), nullptr, true, nullptr, 65535) ? "true" : "false";
    } catch (CFileException* e) {
        const std::string out = "file exception " + std::to_string(e->m_cause);
        e->Delete();
        return out;
    }
}

// The names cover climbing out with .. at the start and after a folder, a drive with a relative
// path, names that leave no file name at all, and one that is too long. Each attempt may end in
// false or in a file exception, but the files around Game must stay as they were.
TEST_F(ZipExtract, HostileNamesNeverWriteOutsideTheFolder) {
    const std::string longName(2000, 'n');
    const std::vector<std::string> names = {"..\\..\\evil", "a\\..\\..\\evil", "..",     "\\..\\x",
                                            "C:..\\x",      longName,          "\\\\\\", ".",
                                            "../evil",      "a/../../../evil/"};
    std::vector<ZipEntrySpec> entries;
    for (const std::string& name : names) entries.push_back(StoredZipEntry(name, "evil"));
    OpenArchive(entries);
    const std::set<std::string> before = ListOutside();
    for (std::size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i].substr(0, 40));
        const std::string outcome = ExtractOutcome(m_reader, static_cast<uint16_t>(i), m_game);
        EXPECT_TRUE(outcome == "false" || outcome.rfind("file exception", 0) == 0) << outcome;
        EXPECT_EQ(ListOutside(), before);
        std::string stored = names[i].substr(0, 1023);  // the long name is cut to the buffer
        // The reader reports names with backslashes, so ../evil is expected as ..\evil. A refusal
        // does not stop the name from being recorded.
        for (char& c : stored)
            if (c == '/') c = '\\';
        EXPECT_EQ(std::string(m_reader.m_szCurrentFile), stored);
    }
    m_reader.Close();
    DIR* pDir = ::opendir(Native("Game").c_str());
    int nLeft = 0;
    while (const dirent* e = ::readdir(pDir))
        nLeft += std::string(e->d_name) != "." && std::string(e->d_name) != "..";
    ::closedir(pDir);
    EXPECT_EQ(nLeft, 0) << "a refused entry touched the folder";
}

// A link planted in the installation that leads out of it is never written through, whatever the
// entry makes there: a file, a folder, or a file replaced because of its attributes.
TEST_F(ZipExtract, PlantedLinkOutOfTheFolderIsNeverFollowed) {
    ASSERT_EQ(::mkdir(Native("Outside").c_str(), 0755), 0);
    ASSERT_TRUE(m_tree.WriteFile("Outside/keep.dat", "keep"));
    ASSERT_EQ(::symlink(Native("Outside").c_str(), Native("Game/Data").c_str()), 0);
    ASSERT_EQ(::symlink(Native("Outside/keep.dat").c_str(), Native("Game/keep.dat").c_str()), 0);
    OpenArchive(
        {StoredZipEntry("Data\\new.dat", "evil"), StoredZipEntry("data\\Sub\\new.dat", "evil"),
         WithZipEntry(StoredZipEntry("Data\\Dir\\", ""), [](ZipEntrySpec& e) { e.uDosAttributes = 0x10; }),
         StoredZipEntry("Data\\keep.dat", "evil"), StoredZipEntry("keep.dat", "evil"),
         WithZipEntry(StoredZipEntry("keep.dat", "evil"), [](ZipEntrySpec& e) { e.uDosAttributes = 0x21; })});
    const std::set<std::string> before = ListOutside();
    // Entries 0 to 3 go through the linked folder Data, with entry 1 naming it in another case; 4
    // and 5 name the linked file. Entry 5 has attributes 0x21, read-only and archive, which take
    // the path that replaces an existing file.
    for (uint16_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ExtractOutcome(m_reader, i, m_game), "false");
        EXPECT_EQ(ListOutside(), before);
    }
    EXPECT_EQ(FileBytes("Outside\\keep.dat"), "keep");
    // A followed link would have carried entry 5's read-only attribute to the file outside.
    EXPECT_EQ(Mode("Outside/keep.dat") & 0777, 0644u);
    EXPECT_TRUE(S_ISLNK(Mode("Game/keep.dat")));
}

// Names match without regard to case, so folder and FOLDER both meet the existing Folder. Cause 5
// is MFC's accessDenied. Entry 1 has the read-only attribute, under which an existing file is
// replaced, but a folder must stay.
TEST_F(ZipExtract, FilesAndFoldersInEachOthersPlace) {
    ASSERT_EQ(::mkdir(Native("Game/Folder").c_str(), 0755), 0);
    ASSERT_TRUE(m_tree.WriteFile("Game/Plain.dat", "plain"));
    OpenArchive(
        {StoredZipEntry("folder", "x"),
         WithZipEntry(StoredZipEntry("FOLDER", "x"), [](ZipEntrySpec& e) { e.uDosAttributes = 0x21; }),
         WithZipEntry(StoredZipEntry("Plain.dat\\", ""), [](ZipEntrySpec& e) { e.uDosAttributes = 0x10; }),
         StoredZipEntry("Plain.dat\\inner.dat", "x")});
    EXPECT_EQ(ExtractOutcome(m_reader, 0, m_game), "file exception 5");
    m_reader.Close();
    ASSERT_TRUE(m_reader.Open((m_tree.WindowsRoot() + "\\patch.zip").c_str(), 0, 0));
    EXPECT_EQ(ExtractOutcome(m_reader, 1, m_game), "file exception 5");
    m_reader.Close();
    ASSERT_TRUE(m_reader.Open((m_tree.WindowsRoot() + "\\patch.zip").c_str(), 0, 0));
    EXPECT_EQ(ExtractOutcome(m_reader, 2, m_game), "true");  // the folder's results are not used
    EXPECT_NE(ExtractOutcome(m_reader, 3, m_game).rfind("file exception", 0), std::string::npos);
    EXPECT_TRUE(S_ISDIR(Mode("Game/Folder")));
    EXPECT_EQ(FileBytes("Game\\Plain.dat"), "plain");
}

// Converts a local calendar time, because DOS stamps in a ZIP carry no time zone. tm counts years
// from 1900 and months from 0; tm_isdst of -1 lets mktime work out daylight saving for the date.
std::time_t ExtractLocalTime(int iYear, int iMonth, int iDay, int iHour, int iMinute, int iSecond) {
    std::tm tm{};
    tm.tm_year = iYear - 1900;
    tm.tm_mon = iMonth - 1;
    tm.tm_mday = iDay;
    tm.tm_hour = iHour;
    tm.tm_min = iMinute;
    tm.tm_sec = iSecond;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

TEST_F(ZipExtract, AttributesPermissionsAndTimesOfWhatIsWritten) {
    const auto unix = [](const char* szName, uint32_t uMode) {
        return WithZipEntry(StoredZipEntry(szName, "#!/bin/sh\n"), [uMode](ZipEntrySpec& e) {
            e.bUnix = true;
            e.uUnixMode = uMode;
        });
    };
    OpenArchive(
        {unix("run.sh", 0100755), unix("setuid.sh", 0104755), unix("link", 0120777),
         WithZipEntry(StoredZipEntry("ro.dat", "new"), [](ZipEntrySpec& e) { e.uDosAttributes = 0x21; }),
         StoredZipEntry("plain.dat", "new"),
         WithZipEntry(StoredZipEntry("dated.dat", "d"),
                      [](ZipEntrySpec& e) {
                          // A DOS date holds years since 1980, month and day in 7, 4 and 5 bits,
                          // here 44, 7 and 15, which make 22767.
                          e.uDate = static_cast<uint16_t>(((2024 - 1980) << 9) | (7 << 5) | 15);
                          // DOS time counts seconds in steps of two, so 30 is stored as 15; an odd
                          // second could not come back unchanged.
                          e.uTime = static_cast<uint16_t>((13 << 11) | (45 << 5) | (30 / 2));
                      }),
         WithZipEntry(StoredZipEntry("Tools/", ""), [](ZipEntrySpec& e) { e.uDosAttributes = 0x10; })});
    // An older read-only copy of ro.dat and of plain.dat stand in the way.
    for (const char* szName : {"Game/ro.dat", "Game/plain.dat"}) {
        ASSERT_TRUE(m_tree.WriteFile(szName, "old"));
        ASSERT_EQ(::chmod(Native(szName).c_str(), 0444), 0);
    }
    for (uint16_t i = 0; i < 7; ++i) {
        // Entry 4 is expected to throw, so it is left to the end, where the reader is closed right
        // after.
        if (i == 4) continue;
        EXPECT_EQ(ExtractOutcome(m_reader, i, m_game), "true") << i;
    }
    EXPECT_EQ(Mode("Game/run.sh"), 0100755u);
    EXPECT_EQ(Mode("Game/setuid.sh"), 0100755u);
    EXPECT_EQ(Mode("Game/link"), 0100644u) << "a link entry gives a plain file, never a link";
    EXPECT_EQ(FileBytes("Game\\link"), "#!/bin/sh\n");
    EXPECT_EQ(Mode("Game/ro.dat"), 0100444u);  // replaced: the next run replaces it again
    EXPECT_EQ(FileBytes("Game\\ro.dat"), "new");
    EXPECT_EQ(GetFileAttributesA((m_game + "\\ro.dat").c_str()), 0x21u);
    // A repeated run meets its own read-only file, mode 0444, and must still be able to replace
    // it.
    EXPECT_EQ(ExtractOutcome(m_reader, 3, m_game), "true");
    EXPECT_EQ(Mode("Game/Tools"), 040755u);
    // 0x20 over a read-only file: left in place, and creating it raises the file exception, root too.
    EXPECT_EQ(ExtractOutcome(m_reader, 4, m_game), "file exception 5");
    EXPECT_EQ(FileBytes("Game\\plain.dat"), "old");
    m_reader.Close();

    struct stat st {};
    ASSERT_EQ(::stat(Native("Game/dated.dat").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtime, ExtractLocalTime(2024, 7, 15, 13, 45, 30));
    EXPECT_EQ(Mode("Game/dated.dat"), 0100644u);
}

// ForceDirectories accepts trailing backslashes and reports success for a drive root or an empty
// path, where there is nothing to make. It fails when a file stands where a folder is needed or
// when a name is too long.
TEST_F(ZipExtract, FolderCallsMakeParentsFirstAndTellKindsApart) {
    ASSERT_TRUE(m_tree.WriteFile("Game/file.dat", "f"));
    const std::string game = m_game;
    EXPECT_TRUE(ForceDirectories((game + "\\a\\b\\c\\\\").c_str()));
    EXPECT_TRUE(S_ISDIR(Mode("Game/a/b/c")));
    EXPECT_TRUE(ForceDirectories((game + "\\A\\B").c_str())) << "an existing folder, in another case";
    EXPECT_FALSE(ForceDirectories((game + "\\file.dat\\sub").c_str())) << "a file in a folder's place";
    EXPECT_FALSE(Exists("Game/file.dat/sub"));
    EXPECT_TRUE(ForceDirectories("Z:\\"));
    EXPECT_TRUE(ForceDirectories(""));
    EXPECT_FALSE(ForceDirectories((game + "\\" + std::string(300, 'x')).c_str()));

    const struct {
        std::string path;
        int iKind;
    } kRows[] = {{game + "\\file.dat", 1}, {game + "\\FILE.DAT", 1},    {game + "\\a", -1}, {"Z:\\", -1},
                 {game + "\\none", 0},     {game + "\\none\\deeper", 0}};
    // GetPathKind gives 1 for a file, -1 for a folder and 0 for nothing, without regard to case; a
    // missing parent also counts as nothing.
    for (const auto& row : kRows) EXPECT_EQ(GetPathKind(row.path.c_str()), row.iKind) << row.path;

    // IsDirectory changes only this thread's folder, and changes it back.
    char szBefore[MAX_PATH];
    char szAfter[MAX_PATH];
    ASSERT_GT(GetCurrentDirectoryA(sizeof szBefore, szBefore), 0u);
    // Both outcomes are tried before the current folder is compared, so a failed change must leave
    // it as it was too.
    EXPECT_TRUE(IsDirectory((game + "\\a\\b").c_str()));
    EXPECT_FALSE(IsDirectory((game + "\\file.dat").c_str()));
    ASSERT_GT(GetCurrentDirectoryA(sizeof szAfter, szAfter), 0u);
    EXPECT_STREQ(szAfter, szBefore);
}

TEST_F(ZipExtract, FolderEntriesAndUnixEntriesWithoutAMode) {
    OpenArchive({WithZipEntry(StoredZipEntry("Locked/", ""),
                              [](ZipEntrySpec& e) {
                                  e.bUnix = true;
                                  // Mode 0500 would keep the owner from adding files, so later
                                  // entries below this folder could not be written.
                                  e.uUnixMode = 040500;
                                  e.uDosAttributes = 0x10;
                              }),
                 WithZipEntry(StoredZipEntry("nomode.dat", "n"), [](ZipEntrySpec& e) {
                     e.bUnix = true;
                     e.uUnixMode = 0;
                 })});
    EXPECT_EQ(ExtractOutcome(m_reader, 0, m_game), "true");
    EXPECT_EQ(Mode("Game/Locked"), 040755u) << "folders of the installation are 0755 whatever the entry says";
    EXPECT_EQ(ExtractOutcome(m_reader, 1, m_game), "true");
    EXPECT_EQ(Mode("Game/nomode.dat"), 0100644u) << "no mode stored: the Windows rule";
}

// A name is refused when it climbs above the folder at some point: a\..\b.dat does not and is kept
// as written, while a\..\..\evil does. Without the full path only the last part counts, so
// ..\..\evil becomes evil in the folder. Names that come down to the folder itself, such as . or
// dir\..\, are refused too.
TEST(ZipEntryPath, TargetsFormedOrRefused) {
    const char* szGame = "Z:\\Game\\";
    const struct {
        const char* szName;
        bool bFullPath;
        const char* szTarget;  // nullptr: refused
    } kRows[] = {
        {"a\\b\\c.txt", true, "Z:\\Game\\a\\b\\c.txt"},
        {"a/b/c.txt", false, "Z:\\Game\\c.txt"},
        {"\\x\\y.dat", true, "Z:\\Game\\x\\y.dat"},
        {"C:\\x\\y.dat", true, "Z:\\Game\\x\\y.dat"},
        {"a\\..\\b.dat", true, "Z:\\Game\\a\\..\\b.dat"},
        {"..\\..\\evil", true, nullptr},
        {"..\\..\\evil", false, "Z:\\Game\\evil"},
        {"a\\..\\..\\evil", true, nullptr},
        {"C:..\\x", true, nullptr},
        {"\\..\\x", true, nullptr},
        {"..", true, nullptr},
        {".", true, nullptr},
        {"\\\\\\", true, nullptr},
        {"", true, nullptr},
        {"dir\\", true, "Z:\\Game\\dir\\"},
        {"dir\\..\\", true, nullptr},
    };
    for (const auto& row : kRows) {
        // The old content proves that a refusal empties target instead of leaving it.
        std::string target = "stale";
        EXPECT_EQ(FormZipExtractTarget(szGame, row.szName, row.bFullPath, 0x20, target),
                  row.szTarget != nullptr)
            << row.szName;
        EXPECT_EQ(target, row.szTarget ? row.szTarget : "") << row.szName;
    }
    std::string target;
    EXPECT_FALSE(FormZipExtractTarget(szGame, std::string(300, 'x').c_str(), true, 0x20, target));
}

// One length rule for the target: a plain name is formed exactly while the whole target fits the
// longest path the file layer takes, and every formed target is one the layer resolves inside the
// folder; one letter more is refused, never formed into a path the layer then calls outside.
TEST(ZipEntryPath, NamesAtTheEdgeOfTheLongestPath) {
    const std::string folder = "Z:\\Game\\Install\\";
    for (const bool bFullPath : {true, false}) {
        // The folder has 16 characters, so these lengths give targets of 252 to 280 characters.
        for (std::size_t n = 236; n <= 264; ++n) {
            const std::string name(n, 'n');
            std::string target;
            const bool bFits = folder.size() + n <= platform::fs::kMaxWindowsPath;
            ASSERT_EQ(FormZipExtractTarget(folder.c_str(), name.c_str(), bFullPath, 0x20, target), bFits)
                << n;
            if (!bFits) continue;
            EXPECT_EQ(target, folder + name);
            EXPECT_TRUE(platform::fs::IsInside(folder.c_str(), target.c_str())) << n;
            std::string native;
            EXPECT_TRUE(platform::fs::ToNative(target, native)) << n;
        }
    }
}

}  // namespace
