/*
 * Checks CFile and its exceptions against real files in a temporary tree, one tree for each test
 * that touches the disk. Files are laid down through the tree, then opened by Windows-style paths
 * under WindowsRoot, while NativePath and plain POSIX calls prepare or inspect the same files from
 * outside CFile. Expected failures go through CatchMfcFileException, which turns the thrown
 * pointer into a value that can be compared. Causes are checked together with Windows error
 * numbers where the caller would see both.
 */
#include <kv/mfc/File.h>
#include <kv/testing/TempInstallTree.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

using platform::testing::TempInstallTree;

// Exposes the descriptor, so a test can see that it is close-on-exec and released.
class CMfcFileProbe : public CFile {
public:
    int Descriptor() const { return m_hFile; }
};

// Runs fn, which must throw a CFileException*; returns a copy of its members and frees it.
template <class Fn>
CFileException CatchMfcFileException(Fn&& fn) {
    // The exception is thrown as a pointer to an object the catcher must release, so its members
    // are copied before Delete makes e unusable. Exceptions of other types pass through to the
    // test framework.
    try {
        fn();
    } catch (CFileException* e) {
        CFileException copy(e->m_cause, e->m_lOsError, e->m_strFileName);
        e->Delete();
        return copy;
    }
    // ADD_FAILURE does not leave the function, so a value must still be returned. The cause none
    // then also fails the caller's comparison with the cause it expected.
    ADD_FAILURE() << "nothing was thrown";
    return CFileException(CFileException::none);
}

TEST(MfcFile, OpenFailuresGiveTheCauseTheErrorAndThePath) {
    TempInstallTree tree;
    ASSERT_TRUE(tree.WriteFile("Data/Here.bin", "abc"));
    const std::string data = tree.WindowsRoot() + "\\Data\\";
    // The error numbers are those of Windows: 2 for a missing file, 3 for a missing path, 5 for
    // denied access. A missing last name and a missing folder on the way must be told apart. The
    // third row cuts the trailing backslash from data, which leaves the path of the folder itself.
    const struct {
        const char* szWhat;
        std::string path;
        UINT nFlags;
        int nCause;
        LONG lOsError;
    } cases[] = {
        {"a missing file", data + "missing.bin", CFile::modeRead, CFileException::fileNotFound, 2},
        {"a missing folder", data + "none\\x.bin", CFile::modeRead, CFileException::badPath, 3},
        {"a folder in a file's place", data.substr(0, data.size() - 1), CFile::modeRead,
         CFileException::accessDenied, 5},
        {"a path climbing above its drive", "Z:\\..\\..\\x", CFile::modeRead, CFileException::badPath, 3},
    };
    for (const auto& c : cases) {
        // Each case runs twice: the constructor has to throw, while Open below has to return FALSE
        // and fill in the exception it was handed. Both must name the same cause.
        const CFileException e = CatchMfcFileException([&] { CFile file(c.path.c_str(), c.nFlags); });
        EXPECT_EQ(e.m_cause, c.nCause) << c.szWhat;
        EXPECT_EQ(e.m_lOsError, c.lOsError) << c.szWhat;
        EXPECT_FALSE(e.m_strFileName.IsEmpty()) << c.szWhat;
        CFile file;
        CFileException reported;
        EXPECT_FALSE(file.Open(c.path.c_str(), c.nFlags, &reported)) << c.szWhat;
        EXPECT_EQ(reported.m_cause, c.nCause) << c.szWhat;
        EXPECT_FALSE(file.IsOpen()) << c.szWhat;
    }
    // A name that differs in case from the one on disk opens, and the path is kept absolute.
    CFile file;
    ASSERT_TRUE(file.Open((data + "HERE.BIN").c_str(), CFile::modeRead | CFile::shareDenyWrite));
    // The path keeps the spelling the caller used, HERE.BIN, and not the one on disk.
    EXPECT_EQ(std::string(file.GetFilePath()), data + "HERE.BIN");
    EXPECT_FALSE(file.Open((data + "Here.bin").c_str(), CFile::modeRead)) << "a second open on one object";
}

TEST(MfcFile, ReadsStopAtTheEndAndSeeksMayPassIt) {
    TempInstallTree tree;
    ASSERT_TRUE(tree.WriteFile("Data/ten.bin", "0123456789"));
    CFile file((tree.WindowsRoot() + "\\Data\\ten.bin").c_str(), CFile::modeRead | CFile::shareDenyWrite);
    EXPECT_EQ(file.GetLength(), 10u);
    char buf[16] = {};
    EXPECT_EQ(file.Read(buf, 4), 4u);
    EXPECT_EQ(std::string(buf, 4), "0123");
    // Three back from a length of 10 gives position 7, so bytes 7, 8 and 9 are left for the next
    // read.
    EXPECT_EQ(file.Seek(-3, CFile::end), 7u);
    // The filler makes a stray write visible: after a read of three bytes, the fourth must still
    // be x.
    std::memset(buf, 'x', sizeof buf);
    EXPECT_EQ(file.Read(buf, 16), 3u) << "fewer bytes past the end";
    EXPECT_EQ(std::string(buf, 4), "789x") << "nothing written past what was read";
    EXPECT_EQ(file.Read(buf, 16), 0u);
    EXPECT_EQ(file.Seek(100, CFile::begin), 100u) << "a position beyond the length is allowed";
    EXPECT_EQ(file.Read(buf, 16), 0u);
    EXPECT_EQ(file.GetLength(), 10u) << "seeking does not grow a file opened for reading";
    // 100 - 200 would be position -100. The seek must throw and leave the position at 100, as the
    // check below confirms.
    const CFileException before = CatchMfcFileException([&] { (void)file.Seek(-200, CFile::current); });
    EXPECT_EQ(before.m_cause, CFileException::badSeek);
    EXPECT_EQ(file.GetPosition(), 100u);
    const CFileException write = CatchMfcFileException([&] { file.Write("x", 1); });
    EXPECT_EQ(write.m_cause, CFileException::accessDenied) << "writing a file opened for reading";
    file.Close();
    // Close leaves the object usable but without a file, so a read reports invalidFile and not an
    // end of file.
    const CFileException closed = CatchMfcFileException([&] { (void)file.Read(buf, 1); });
    EXPECT_EQ(closed.m_cause, CFileException::invalidFile);
}

TEST(MfcFile, CreateWritesAndTheDescriptorIsClosedWhenTheObjectGoes) {
    TempInstallTree tree;
    const std::string path = tree.WindowsRoot() + "\\Data\\New.bin";
    // Kept outside the block so that the number can still be examined after the destructor has
    // run.
    int fd = -1;
    {
        CMfcFileProbe file;
        ASSERT_TRUE(file.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::shareDenyWrite));
        fd = file.Descriptor();
        ASSERT_GE(fd, 0);
        // With close-on-exec set, a program started by this process does not inherit the open
        // file.
        EXPECT_EQ(fcntl(fd, F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
        file.Write("hello", 5);
    }
    // fcntl fails on a closed descriptor. This has to run before the next open, which may be given
    // the same number and make the old one look alive.
    EXPECT_EQ(fcntl(fd, F_GETFD), -1) << "the descriptor outlived its CFile";
    CFile file(path.c_str(), CFile::modeRead);
    char buf[8] = {};
    EXPECT_EQ(file.Read(buf, sizeof buf), 5u);
    EXPECT_EQ(std::string(buf, 5), "hello");
}

// Reads the file without CFile, so the result does not depend on the class under test. A file that
// cannot be opened gives the text <missing>, which no expected content here equals. A read error
// ends the loop like the end of the file and returns the bytes gathered so far.
std::string MfcFileBytes(const std::string& native) {
    std::string bytes;
    const int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return "<missing>";
    char buf[256];
    ssize_t n = 0;
    while ((n = ::read(fd, buf, sizeof buf)) > 0) bytes.append(buf, static_cast<std::size_t>(n));
    ::close(fd);
    return bytes;
}

// Read-only is "no write bit" for everyone, root included, and a create never goes through a link.
TEST(MfcFile, CreateRefusesReadOnlyFilesAndLinksBeforeTruncating) {
    TempInstallTree tree;
    ASSERT_TRUE(tree.WriteFile("Data/Locked.bin", "keep"));
    ASSERT_TRUE(tree.WriteFile("Data/Outside.bin", "outside"));
    ASSERT_EQ(::chmod(tree.NativePath("Data/Locked.bin").c_str(), 0444), 0);
    ASSERT_EQ(::symlink(tree.NativePath("Data/Outside.bin").c_str(), tree.NativePath("Data/Link.bin").c_str()), 0);
    // modeCreate empties an existing file, so the flags would destroy the content if the refusal
    // came too late.
    const UINT kCreate = CFile::modeCreate | CFile::modeWrite | CFile::shareDenyWrite;
    for (const char* szName : {"Locked.bin", "Link.bin"}) {
        const std::string path = tree.WindowsRoot() + "\\Data\\" + szName;
        const CFileException e = CatchMfcFileException([&] { CFile file(path.c_str(), kCreate); });
        EXPECT_EQ(e.m_cause, CFileException::accessDenied) << szName;
        EXPECT_EQ(e.m_lOsError, 5) << szName;
    }
    // The contents prove the order: had the file been truncated before the check, these would be
    // empty. Outside.bin is the link's target and shows that the create did not reach through the
    // link.
    EXPECT_EQ(MfcFileBytes(tree.NativePath("Data/Locked.bin")), "keep");
    EXPECT_EQ(MfcFileBytes(tree.NativePath("Data/Outside.bin")), "outside");
    // Reading a read-only file stays allowed; a writable one is truncated by the create.
    CFile reader((tree.WindowsRoot() + "\\Data\\Locked.bin").c_str(), CFile::modeRead);
    EXPECT_EQ(reader.GetLength(), 4u);
    // Giving back the write bit is all that changes, so the same flags that were refused above now
    // succeed and leave a length of 0.
    ASSERT_EQ(::chmod(tree.NativePath("Data/Locked.bin").c_str(), 0644), 0);
    CFile writer((tree.WindowsRoot() + "\\Data\\Locked.bin").c_str(), kCreate);
    EXPECT_EQ(writer.GetLength(), 0u);
}

TEST(MfcFile, StatusReportsAndSetsTimesAndAttributes) {
    TempInstallTree tree;
    ASSERT_TRUE(tree.WriteFile("Data/Stamp.bin", "12345"));
    const std::string path = tree.WindowsRoot() + "\\Data\\stamp.BIN";
    CFileStatus status;
    ASSERT_TRUE(CFile::GetStatus(path.c_str(), status));
    EXPECT_EQ(status.m_size, 5u);
    // 0x20 is the Windows archive attribute, and 0x21 further down adds the read-only bit 0x01.
    EXPECT_EQ(status.m_attribute, 0x20);
    EXPECT_EQ(std::string(status.m_szFullName), path);

    // The two times differ, so storing one in place of the other would show when they are read
    // back.
    status.m_mtime = 1'000'000'000;
    status.m_atime = 1'100'000'000;
    status.m_ctime = 5;  // not stored on Linux
    status.m_attribute = 0x21;
    CFile::SetStatus(path.c_str(), status);
    CFileStatus again;
    ASSERT_TRUE(CFile::GetStatus(path.c_str(), again));
    EXPECT_EQ(again.m_mtime, 1'000'000'000);
    EXPECT_EQ(again.m_atime, 1'100'000'000);
    EXPECT_EQ(again.m_attribute, 0x21);
    {
        // A read-only file still opens for reading, and the member GetStatus must agree with the
        // static one that takes a path.
        CFile open(path.c_str(), CFile::modeRead);
        CFileStatus ofOpen;
        ASSERT_TRUE(open.GetStatus(ofOpen));
        EXPECT_EQ(ofOpen.m_mtime, 1'000'000'000);
        EXPECT_EQ(ofOpen.m_size, 5u);
    }
    // Back to archive only, times kept: the file is writable again.
    again.m_attribute = 0x20;
    CFile::SetStatus(path.c_str(), again);
    ASSERT_TRUE(CFile::GetStatus(path.c_str(), status));
    EXPECT_EQ(status.m_attribute, 0x20);
    EXPECT_EQ(status.m_mtime, 1'000'000'000);

    const std::string missing = tree.WindowsRoot() + "\\Data\\none.bin";
    EXPECT_FALSE(CFile::GetStatus(missing.c_str(), status));
    // The static GetStatus reports a missing file by returning FALSE, while SetStatus returns
    // nothing and has to throw.
    const CFileException e = CatchMfcFileException([&] { CFile::SetStatus(missing.c_str(), again); });
    EXPECT_EQ(e.m_cause, CFileException::fileNotFound);
}

TEST(MfcFile, RunTimeClassNamesAndAutoDelete) {
    CFile file;
    EXPECT_STREQ(file.GetRuntimeClass()->m_lpszClassName, "CFile");
    // FALSE turns off self-deletion, so Delete leaves the object alone and the unique_ptr frees it
    // once. With TRUE it would be freed twice.
    std::unique_ptr<CException> base(new CException(FALSE));
    EXPECT_STREQ(base->GetRuntimeClass()->m_lpszClassName, "CException");
    base->Delete();  // not auto-deleting: still owned by the unique_ptr
    char szText[64];
    EXPECT_FALSE(base->GetErrorMessage(szText, sizeof szText));
    EXPECT_STREQ(szText, "");
    CException* pThrown = new CFileException(CFileException::fileNotFound, 2, "Z:\\a.zip");
    EXPECT_STREQ(pThrown->GetRuntimeClass()->m_lpszClassName, "CFileException");
    // Eight bytes hold seven characters and the terminator, so the message is cut to "file no".
    char szShort[8];
    EXPECT_TRUE(pThrown->GetErrorMessage(szShort, sizeof szShort));
    EXPECT_STREQ(szShort, "file no") << "cut and terminated";
    pThrown->Delete();  // freed here; the sanitizer build reports a leak otherwise
}

}  // namespace
