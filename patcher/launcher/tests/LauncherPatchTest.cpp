// The launcher's patch procedure against a loopback HTTPS patch server, on a throw-away
// installation whose program is the root's KVLauncher.exe, each run through the worker thread as
// the dialog starts it. The client's eight data folders hold a file each before every run, so a
// row shows which of them a run removed; a file beside the installation shows that nothing
// outside it was written or removed.
#include "patcher/common/ExeDirectory.h"
#include "patcher/common/PatchMessages.h"
#include "patcher/common/PatchUrl.h"
#include "patcher/launcher/LauncherDlg.h"
#include "patcher/launcher/LauncherPatch.h"
#include "patcher/testing/PatchRunBench.h"
#include "patcher/testing/PatchVersionTexts.h"
#include "patcher/testing/ZipWriter.h"

#include <kv/crt/Stdio.h>
#include <kv/fs/Path.h>
#include <kv/testing/FileBytes.h>
#include <kv/testing/LoopbackHttpServer.h>
#include <kv/testing/TempInstallTree.h>
#include <kv/mfc/CmdTarget.h>
#include <kv/win32/Message.h>
#include <kv/win32/Window.h>
#include <kv/wininet/HttpTestHooks.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

namespace stdfs = std::filesystem;
using patcher::testing::DeflatedZipEntry;
using patcher::testing::LocalVersionText;
using patcher::testing::Numbers;
using patcher::testing::NumbersText;
using patcher::testing::ServerVersionText;
using patcher::testing::StoredZipEntry;
using patcher::testing::WithZipEntry;
using patcher::testing::WriteZip;
using patcher::testing::ZipEntrySpec;
using platform::testing::CHttpReply;
using platform::testing::LoopbackHttpServer;

// The updater's files as the demo patch set carries them: one root file and one note.
std::string UpdaterArchive(std::vector<ZipEntrySpec> more = {}) {
    // The note goes into a folder of its own, so unpacking has to create Docs as well as write to
    // the root. The scenarios look for KVUpdater.txt to tell whether the archive was unpacked.
    std::vector<ZipEntrySpec> entries = {DeflatedZipEntry("KVUpdater.txt", "the new updater\r\n"),
                                         DeflatedZipEntry("Docs\\updater-notes.txt", "notes\r\n")};
    // Extra entries follow the two good ones. An extra that fails to extract therefore leaves
    // KVUpdater.txt already in the root, which the bad-CRC row relies on.
    for (ZipEntrySpec& e : more) entries.push_back(std::move(e));
    return WriteZip(entries);
}

// What FinishPatch gathers once the worker has ended. The tests compare these copies and need
// neither the dialog nor m_lock.
struct CLauncherRun {
    bool bPosted = false;  // WM_PATCH_DONE or WM_PATCH_FAILED came, last
    bool bDone = false;
    bool bDeleting = false;  // WM_PATCH_DELETING came
    bool bIdle = false;
    int nCode = 0;
    std::vector<std::string> texts;
    std::vector<std::string> requests;  // the files the server was asked for, in order
    // In the notation of VersionNow: "=" for the installed bytes, "-" for no file, otherwise the
    // numbers.
    std::string version;                // "version.cfg" afterwards
    std::vector<std::string> folders;   // which of the eight data folders are still there
};

class LauncherPatchTest : public ::testing::Test {
protected:
    // A failed ASSERT here skips the test body, but TearDown still runs. That keeps a run from
    // starting on a half-prepared fixture.
    void SetUp() override {
        ASSERT_FALSE(m_server.CaFile().empty());
        platform::SetHttpCaFileForTests(m_server.CaFile().c_str());
        patcher::SetPatchBaseUrlForTests(m_server.Url("/").c_str());
        ASSERT_TRUE(GetExeDirectory(g_szExeDir));
        // The runs delete folders and write files, so no test body may start unless the global
        // program directory is the throw-away root.
        ASSERT_EQ(std::string(g_szExeDir), m_tree.WindowsRoot());
        // The hook is called on the server's thread, which is why NoteRequest takes m_lock.
        m_server.SetRequestHook([this](const std::string& path) { NoteRequest(path); });
        ASSERT_NE(m_window.Handle(), nullptr);
        ASSERT_TRUE(platform::testing::WriteBytes(platform::fs::NativeToWindows(m_outsideFile), "beside the installation"));
    }
    void TearDown() override {
        // The hook goes first. m_lock, m_requests and m_onRequest are declared after m_server and
        // so are destroyed before it; a late request would otherwise reach members that no longer
        // exist.
        m_server.SetRequestHook({});
        (void)m_window.TakeMessages();
        // Both settings outlive the fixture, so they are reset for the next test. This also undoes
        // the other CA file that AnUntrustedServerDeletesNothing sets.
        platform::SetHttpCaFileForTests(nullptr);
        patcher::SetPatchBaseUrlForTests(nullptr);
        // The error_code overloads do not throw, and most tests never create the outside folder.
        std::error_code ec;
        stdfs::remove(m_outsideFile, ec);
        stdfs::remove_all(m_outsideFolder, ec);
    }

    void NoteRequest(const std::string& path) {
        std::function<void(const std::string&)> extra;
        {
            std::lock_guard lock(m_lock);
            // The leading slash is dropped, so "/vs.zip" is noted as "vs.zip", the form the
            // expected lists use.
            m_requests.push_back(path.substr(1));
            // The callback is copied under the lock and called after it is released, because it
            // may block: the cancel test holds the reply in it. Calling it under m_lock would
            // stall everyone else who needs the lock.
            extra = m_onRequest;
        }
        if (extra) extra(path);
    }

    // The local version file (none for an empty text) and the eight folders, each with a file.
    void Install(const std::string& localFile) {
        // Kept so that VersionNow can tell an untouched file from a rewritten one.
        m_strLocalFile = localFile;
        std::error_code ec;
        // The file of an earlier row must go even when this row installs none, or the "no version
        // file" case would find old numbers.
        stdfs::remove_all(m_tree.NativePath("version.cfg"), ec);
        if (!localFile.empty()) {
            ASSERT_TRUE(m_tree.WriteFile("version.cfg", localFile));
        }
        for (const char* szName : kOldClientFolders) {
            // remove takes away a link itself, never its target. On a folder that still holds
            // files it fails into ec, which is ignored, and the folder is simply reused.
            stdfs::remove(m_tree.NativePath(szName), ec);  // a link left by a row before
            // With a file inside, a folder can only disappear through a delete that also handles
            // its contents.
            ASSERT_TRUE(m_tree.WriteFile(std::string(szName) + "/keep.txt", szName));
        }
    }

    // The bytes are compared before anything is parsed, so "=" means the file is exactly as
    // installed. A run that writes the same numbers in other bytes shows them instead, for example
    // "F1 L1 U1 C3 S1 O2". "-" means the file cannot be read at all, "unreadable" that its
    // contents did not parse.
    std::string VersionNow() const {
        std::string bytes;
        if (!platform::testing::ReadBytes(m_tree.WindowsRoot() + "\\version.cfg", bytes)) return "-";
        if (bytes == m_strLocalFile) return "=";
        FILE* pFile = kv_fopen((m_tree.WindowsRoot() + "\\version.cfg").c_str(), "rb");
        CPatchVersion v;
        // A file that does not open counts as 0 and ends up as "unreadable", as does any result
        // other than 1.
        const int nRead = pFile ? ReadVersionFile(pFile, v, 0) : 0;
        if (pFile) std::fclose(pFile);
        return nRead == 1 ? NumbersText(v) : "unreadable";
    }

    std::vector<std::string> FoldersNow() const {
        std::vector<std::string> left;
        for (const char* szName : kOldClientFolders) {
            std::error_code ec;
            // symlink_status looks at the link and not at its target, so a link counts as still
            // there even if it points nowhere.
            if (stdfs::exists(stdfs::symlink_status(m_tree.NativePath(szName), ec))) left.emplace_back(szName);
        }
        return left;
    }

    // Starts the worker and returns while it runs, so a test can act in the middle of a run. The
    // dialog must stay alive until FinishPatch has waited for the worker.
    std::unique_ptr<CLauncherDlg> StartPatch() {
        {
            std::lock_guard lock(m_lock);
            // Cleared before the worker starts, so the list holds this run's requests and none
            // from an earlier row.
            m_requests.clear();
        }
        bool bStarted = false;
        auto pDlg = patcher::testing::StartPatchRun<CLauncherDlg>(m_window.Handle(), bStarted);
        // EXPECT and not ASSERT, since ASSERT can only be used in a function that returns void.
        EXPECT_TRUE(bStarted);
        return pDlg;
    }

    // Takes the dialog over and destroys it on return. FinishPatchRun waits for the worker first,
    // so the version file and the folders are read when the run can no longer change them.
    CLauncherRun FinishPatch(std::unique_ptr<CLauncherDlg> pDlg) {
        const patcher::testing::CPatchRunEnd end = patcher::testing::FinishPatchRun(*pDlg, m_window);
        EXPECT_TRUE(end.bEnded);
        CLauncherRun run;
        run.bIdle = end.bIdle;
        run.nCode = end.nCode;
        run.texts = end.texts;
        run.bPosted = end.bPosted;
        run.bDone = end.bDone;
        {
            std::lock_guard lock(m_lock);
            run.requests = m_requests;
        }
        run.version = VersionNow();
        run.folders = FoldersNow();
        // The delete message comes before the final one, so the whole list is searched and not
        // just its end.
        for (const auto& [nMessage, wParam] : end.messages)
            run.bDeleting = run.bDeleting || nMessage == WM_PATCH_DELETING;
        return run;
    }

    CLauncherRun RunPatch() { return FinishPatch(StartPatch()); }

    // ".zip" working files left in the root.
    std::vector<std::string> LeftArchives() const {
        // Looks at the root only, not below it. It would show a "vs.zip" or "updater.zip" that a
        // run, successful or failed, did not clear away.
        std::vector<std::string> left;
        for (const auto& entry : stdfs::directory_iterator(m_tree.NativeRoot())) {
            const std::string name = entry.path().filename().string();
            if (name.size() > 4 && name.substr(name.size() - 4) == ".zip") left.push_back(name);
        }
        return left;
    }

    // Checks both directions: the file beside the root still has its bytes, and the target of the
    // climbing archive entry was never created.
    void ExpectOutsideUntouched() const {
        std::string bytes;
        EXPECT_TRUE(platform::testing::ReadBytes(platform::fs::NativeToWindows(m_outsideFile), bytes));
        EXPECT_EQ(bytes, "beside the installation");
        EXPECT_FALSE(stdfs::exists(m_escapePath)) << "written outside the installation";
    }

    // Must stay the first member: the names and paths below are built from its root in their
    // initializers, which run in declaration order.
    platform::testing::TempInstallTree m_tree{"KVLauncher.exe"};
    LoopbackHttpServer m_server{LoopbackHttpServer::Transport::Https};
    patcher::testing::CPatchNoteWindow m_window{"KvLauncherNotes"};
    std::string m_strLocalFile;
    // Derived from the root's own name. For a root /tmp/abc the name is "abc-escaped.txt" and the
    // path /tmp/abc-escaped.txt, exactly where an entry "..\abc-escaped.txt" would land if it were
    // unpacked from the root.
    const std::string m_escapeName = stdfs::path(m_tree.NativeRoot()).filename().string() + "-escaped.txt";
    const std::string m_escapePath = stdfs::path(m_tree.NativeRoot()).parent_path() / m_escapeName;
    const std::string m_outsideFile = m_tree.NativeRoot() + "-outside.txt";
    const std::string m_outsideFolder = m_tree.NativeRoot() + "-outside";

    std::mutex m_lock;  // the members below: the server's thread uses them
    std::vector<std::string> m_requests;
    // Set by a test that wants to act during a request; it runs on the server's thread and may
    // block it.
    std::function<void(const std::string&)> m_onRequest;
};

// In the order of kOldClientFolders, the same order FoldersNow walks, so the two lists compare
// directly.
const std::vector<std::string> kAllEight(std::begin(kOldClientFolders), std::end(kOldClientFolders));

// One row: what is installed, what the server offers, and everything the run should leave behind.
// An archive that is not set is answered with 404.
struct CLauncherScenario {
    const char* name;
    std::string localFile;          // "version.cfg" as installed; empty: none
    std::optional<std::string> vs;  // the server's "vs.zip"; none: 404
    std::optional<std::string> updaterZip;
    int nCode;
    std::vector<std::string> requests;
    std::vector<std::string> texts;
    std::string version;  // "version.cfg" afterwards
    bool bDeleting;       // WM_PATCH_DELETING and the eight folders gone
    bool bUpdaterFiles;   // the updater's files unpacked in the root
};

// The rows share one installation and one server, so each sets up its own files and replies and
// clears up the unpacked ones.
TEST_F(LauncherPatchTest, FormatAndUpdaterNumbersDecideWhatIsDeletedFetchedAndWritten) {
    // F1 L1 U1 C3 S1 O2. The last three differ from zero, so a row shows whether they were kept or
    // restarted.
    const std::string local = LocalVersionText(Numbers(1, 1, 1, 3, 1, 2));
    // Only the recorded CRC is changed. The archive still opens, so the failure is reported as
    // "Cannot extract" and not as "Cannot open".
    const ZipEntrySpec badCrc = WithZipEntry(DeflatedZipEntry("KVUpdater.dat", "some bytes"),
                                             [](ZipEntrySpec& e) { e.oCrc = 0x12345678; });
    // Format decides the delete, Updater the download. Server numbers 2,4,3,7,2,5 over the local
    // ones give "F2 L0 U3 C0 S0 O0": Format and Updater come from the server, the rest restart at
    // zero. With Format equal or lower, the local Format and the other numbers stay and only
    // Updater is taken over. A failed run leaves the file as it was, even when the folders are
    // already gone.
    const std::vector<CLauncherScenario> cases = {
        {"numbers equal: the version file is written and nothing else happens", local,
         ServerVersionText(Numbers(1, 4, 1, 7, 0, 0)), std::nullopt, kPatchComplete, {"vs.zip"}, {},
         "F1 L1 U1 C3 S1 O2", false, false},
        {"a new format: the folders go, the numbers restart and the updater follows", local,
         ServerVersionText(Numbers(2, 4, 3, 7, 2, 5)), UpdaterArchive(), kPatchComplete,
         {"vs.zip", "updater.zip"}, {}, "F2 L0 U3 C0 S0 O0", true, true},
        {"the highest format a file can name deletes as any higher one", local,
         ServerVersionText(Numbers(65535, 1, 0, 3, 1, 2)), std::nullopt, kPatchComplete, {"vs.zip"}, {},
         "F65535 L0 U0 C0 S0 O0", true, false},
        {"no version file: a new format deletes nothing, the updater is fetched", "",
         ServerVersionText(Numbers(2, 1, 1, 0, 0, 0)), UpdaterArchive(), kPatchComplete,
         {"vs.zip", "updater.zip"}, {}, "F2 L0 U1 C0 S0 O0", false, true},
        {"a server format below the local one deletes nothing; a lower Updater comes down", local,
         ServerVersionText(Numbers(0, 1, 0, 0, 0, 0)), std::nullopt, kPatchComplete, {"vs.zip"}, {},
         "F1 L1 U0 C3 S1 O2", false, false},
        {"only a higher Updater: its archive and nothing deleted", local,
         ServerVersionText(Numbers(1, 1, 2, 3, 1, 2)), UpdaterArchive(), kPatchComplete,
         {"vs.zip", "updater.zip"}, {}, "F1 L1 U2 C3 S1 O2", false, true},
        {"no vs.zip on the server", local, std::nullopt, std::nullopt, kPatchDownloadFailed, {"vs.zip"},
         {"Cannot get a file [vs.zip] !"}, "=", false, false},
        {"vs.zip that is an HTML page", local, "<!DOCTYPE html>\r\n<html><body>Format = 9</body></html>\r\n",
         std::nullopt, kPatchReadFailed, {"vs.zip"}, {"Cannot read a file [vs.zip] !"}, "=", false, false},
        {"vs.zip cut short after the Format line", local,
         ServerVersionText(Numbers(9, 9, 9, 9, 9, 9)).substr(0, 40), std::nullopt, kPatchReadFailed,
         {"vs.zip"}, {"Cannot read a file [vs.zip] !"}, "=", false, false},
        {"no updater.zip: the run fails after the delete, and nothing is written", local,
         ServerVersionText(Numbers(2, 1, 1, 0, 0, 0)), std::nullopt, kPatchDownloadFailed,
         {"vs.zip", "updater.zip"}, {"Cannot get a file [updater.zip] !"}, "=", true, false},
        {"a damaged updater.zip", local, ServerVersionText(Numbers(1, 1, 2, 3, 1, 2)),
         "PK this is no archive", kPatchArchiveFailed, {"vs.zip", "updater.zip"},
         {"Cannot open a zip file [updater.zip] !"}, "=", false, false},
        {"an updater entry with a bad CRC fails the step after the entries before it; Updater stays", local,
         ServerVersionText(Numbers(1, 1, 2, 3, 1, 2)), UpdaterArchive({badCrc}), kPatchArchiveFailed,
         {"vs.zip", "updater.zip"}, {"Cannot extract a zip file [updater.zip] !"}, "=", false, true},
    };
    for (const CLauncherScenario& c : cases) {
        SCOPED_TRACE(c.name);
        Install(c.localFile);
        // Both replies are set for every row, or an archive from the row before would still be
        // served. The 404 carries an HTML body, so a run that ignored the status would have bytes
        // to read.
        m_server.Serve("/vs.zip", c.vs ? CHttpReply{200, "", *c.vs}
                                       : CHttpReply{404, "", "<html>missing</html>"});
        m_server.Serve("/updater.zip", c.updaterZip
                                           ? CHttpReply{200, "", *c.updaterZip}
                                           : CHttpReply{404, "", "<html>missing</html>"});
        const CLauncherRun run = RunPatch();
        EXPECT_EQ(run.nCode, c.nCode);
        EXPECT_TRUE(run.bPosted);
        EXPECT_TRUE(run.bIdle);
        // WM_PATCH_DONE must be the last message exactly when the code says complete.
        EXPECT_EQ(run.bDone, c.nCode == kPatchComplete);
        EXPECT_EQ(run.requests, c.requests);
        EXPECT_EQ(run.texts, c.texts);
        EXPECT_EQ(run.version, c.version);
        EXPECT_EQ(run.bDeleting, c.bDeleting);
        // A row with a delete expects all eight gone, whatever happens later in the run: the
        // missing updater.zip fails it only afterwards.
        EXPECT_EQ(run.folders, c.bDeleting ? std::vector<std::string>{} : kAllEight);
        EXPECT_EQ(stdfs::is_regular_file(m_tree.NativePath("KVUpdater.txt")), c.bUpdaterFiles);
        EXPECT_EQ(LeftArchives(), std::vector<std::string>{});
        ExpectOutsideUntouched();
        std::error_code ec;
        // Otherwise the next row would find these files and take them for its own.
        stdfs::remove(m_tree.NativePath("KVUpdater.txt"), ec);
        stdfs::remove_all(m_tree.NativePath("Docs"), ec);
    }
}

// A format change must not reach past the installation: a link among the eight names goes as a
// link, and an entry of "updater.zip" that climbs out is refused.
TEST_F(LauncherPatchTest, NothingOutsideTheInstallationIsDeletedOrWritten) {
    ASSERT_TRUE(stdfs::create_directories(m_outsideFolder + "/art"));
    ASSERT_TRUE(platform::testing::WriteBytes(platform::fs::NativeToWindows(m_outsideFolder + "/art/wall.tga"), "outside texture"));
    Install(LocalVersionText(Numbers(1, 1, 1, 0, 0, 0)));
    stdfs::remove_all(m_tree.NativePath("Texture"));
    // The real folder has to go first, because a link cannot be created over an existing name.
    stdfs::create_directory_symlink(m_outsideFolder, m_tree.NativePath("Texture"));
    m_server.Serve("/vs.zip", {200, "", ServerVersionText(Numbers(2, 1, 2, 0, 0, 0))});
    // The climbing entry comes last, after entries that unpack normally, so the refusal is met in
    // the middle of the work.
    m_server.Serve("/updater.zip", {200, "", UpdaterArchive({StoredZipEntry("..\\" + m_escapeName, "out")})});
    const CLauncherRun run = RunPatch();
    EXPECT_TRUE(run.bDeleting);
    // FoldersNow sees links themselves, so an empty list proves that the link was removed and not
    // merely left dangling.
    EXPECT_EQ(run.folders, std::vector<std::string>{}) << "the link is gone too";
    EXPECT_TRUE(stdfs::is_regular_file(m_outsideFolder + "/art/wall.tga")) << "the link's target is kept";
    EXPECT_EQ(run.nCode, kPatchArchiveFailed);
    EXPECT_EQ(run.texts, std::vector<std::string>{"Cannot extract a zip file [updater.zip] !"});
    EXPECT_EQ(run.version, "=") << "the next run deletes again";
    EXPECT_EQ(LeftArchives(), std::vector<std::string>{});
    ExpectOutsideUntouched();
}

// "data" beside "DATA" where "Data" is asked for: the layer will not pick one of two names that
// differ only in case, so the folder stays (root, which permissions do not stop, is stopped by
// this). The run says so, writes nothing and fetches nothing more; the others go.
TEST_F(LauncherPatchTest, AFolderThatStaysFailsTheRunWith5500AndItsName) {
    Install(LocalVersionText(Numbers(1, 1, 1, 0, 0, 0)));
    // No folder is called exactly "Data" any more; the two that remain differ from it only in
    // case.
    stdfs::rename(m_tree.NativePath("Data"), m_tree.NativePath("data"));
    ASSERT_TRUE(m_tree.WriteFile("DATA/other.txt", "other"));
    m_server.Serve("/vs.zip", {200, "", ServerVersionText(Numbers(2, 1, 2, 0, 0, 0))});
    // The archive is on offer and the Updater number is higher, so its absence from the requests
    // shows that the failed delete stopped the run.
    m_server.Serve("/updater.zip", {200, "", UpdaterArchive()});
    const CLauncherRun run = RunPatch();
    EXPECT_EQ(run.nCode, kPatchWriteFailed);
    EXPECT_FALSE(run.bDone);
    EXPECT_TRUE(run.bDeleting);
    EXPECT_EQ(run.texts, std::vector<std::string>{"Cannot delete a folder [Data] !"});
    // "data" and "DATA" are both still there, but FoldersNow asks for "Data" and does not find it.
    // The empty list therefore speaks for the others.
    EXPECT_EQ(run.folders, std::vector<std::string>{}) << "every other folder is still tried";
    EXPECT_TRUE(stdfs::is_regular_file(m_tree.NativePath("data/keep.txt")));
    EXPECT_TRUE(stdfs::is_regular_file(m_tree.NativePath("DATA/other.txt")));
    EXPECT_EQ(run.requests, std::vector<std::string>{"vs.zip"});
    EXPECT_EQ(run.version, "=");
}

// The delete itself, on names it is given: only what lies inside the installation goes.
TEST_F(LauncherPatchTest, DeletesOnlyInsideTheInstallationAndSaysWhatStayed) {
    Install("");
    ASSERT_TRUE(stdfs::create_directories(m_outsideFolder + "/Animation"));
    ASSERT_TRUE(stdfs::create_directories(m_outsideFolder + "/Data"));
    // Builds the Windows form of the native path: /tmp/abc-outside becomes Z:\tmp\abc-outside once
    // the loop below has turned the slashes.
    const std::string outsideWin = "Z:" + m_outsideFolder;
    std::string outsideWindows = outsideWin;
    for (char& c : outsideWindows)
        if (c == '/') c = '\\';
    const char* szLeft = nullptr;
    EXPECT_FALSE(DeleteOldClientFolders(outsideWindows.c_str(), &szLeft));
    // Animation and Data both stay, and the one reported is Animation.
    EXPECT_STREQ(szLeft, "Animation");
    EXPECT_TRUE(stdfs::is_directory(m_outsideFolder + "/Animation"));
    EXPECT_TRUE(stdfs::is_directory(m_outsideFolder + "/Data"));
    EXPECT_EQ(FoldersNow(), kAllEight);

    // The rows run in order, and the second Music row needs the first. Refused are the empty path,
    // the root itself, and paths that climb to the root's parent or to a folder beside it, even
    // when they begin with the root. A single file inside is accepted like a folder.
    const struct {
        std::string path;
        bool bDeleted;
    } cases[] = {
        {"", false},
        {m_tree.WindowsRoot(), false},
        {m_tree.WindowsRoot() + "\\Data\\..\\..", false},
        {m_tree.WindowsRoot() + "\\..\\" + stdfs::path(m_outsideFolder).filename().string(), false},
        {m_tree.WindowsRoot() + "\\Maps\\keep.txt", true},
        {m_tree.WindowsRoot() + "\\Music", true},
        {m_tree.WindowsRoot() + "\\Music", true},  // gone already: nothing left is success
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(DeleteFolder(c.path.c_str()), c.bDeleted);
    }
    EXPECT_TRUE(stdfs::is_directory(m_outsideFolder + "/Data"));
    // Deleting the file leaves the folder that held it.
    EXPECT_TRUE(stdfs::is_directory(m_tree.NativePath("Maps")));
    EXPECT_FALSE(stdfs::exists(m_tree.NativePath("Maps/keep.txt")));
    EXPECT_FALSE(stdfs::exists(m_tree.NativePath("Music")));

    // Music is gone already and Maps is empty; neither keeps the call from succeeding.
    EXPECT_TRUE(DeleteOldClientFolders(m_tree.WindowsRoot().c_str(), &szLeft));
    EXPECT_EQ(FoldersNow(), std::vector<std::string>{});
    ExpectOutsideUntouched();
}

// The format number is only believed from the verified server: an answer from an untrusted one
// is never asked for, and nothing is deleted.
TEST_F(LauncherPatchTest, AnUntrustedServerDeletesNothing) {
    // Used only for its CA file. The run still talks to m_server, whose certificate that file does
    // not vouch for, so the connection fails before any request is sent.
    LoopbackHttpServer other{LoopbackHttpServer::Transport::Https};
    ASSERT_FALSE(other.CaFile().empty());
    platform::SetHttpCaFileForTests(other.CaFile().c_str());
    Install(LocalVersionText(Numbers(1, 1, 1, 0, 0, 0)));
    // A higher Format is on offer, so a run that accepted the server would delete the folders.
    m_server.Serve("/vs.zip", {200, "", ServerVersionText(Numbers(2, 1, 1, 0, 0, 0))});
    const CLauncherRun run = RunPatch();
    EXPECT_EQ(run.nCode, kPatchDownloadFailed);
    EXPECT_TRUE(run.requests.empty());
    EXPECT_FALSE(run.bDeleting);
    EXPECT_EQ(run.folders, kAllEight);
    EXPECT_EQ(run.version, "=");
}

// The cancel button while "updater.zip" downloads: it returns only once the worker is idle; the
// partial file goes, the run fails, writes nothing and starts nothing.
TEST_F(LauncherPatchTest, CancelDuringTheUpdaterArchiveLeavesNoFileAndNoNewNumbers) {
    Install(LocalVersionText(Numbers(1, 1, 1, 0, 0, 0)));
    // Only Updater is higher, so the run goes straight from vs.zip to the archive without a
    // delete.
    m_server.Serve("/vs.zip", {200, "", ServerVersionText(Numbers(1, 1, 2, 0, 0, 0))});
    m_server.Serve("/updater.zip", {200, "", UpdaterArchive()});
    std::promise<void> asked;
    std::promise<void> cancelled;
    // A shared_future because std::function needs a callable that can be copied, and a plain
    // future cannot be.
    std::shared_future<void> cancelledFuture = cancelled.get_future().share();
    {
        std::lock_guard lock(m_lock);
        m_onRequest = [&asked, cancelledFuture](const std::string& path) {
            if (path != "/updater.zip") return;
            // A promise can be set only once, so this relies on a single request for the archive
            // per run.
            asked.set_value();
            cancelledFuture.wait();
        };
    }
    auto pDlg = StartPatch();
    // Waits until the server holds the request, so the button is pressed during the download and
    // not before it.
    asked.get_future().wait();
    // The reply goes out once the button has raised the abort flags.
    std::thread releaser([&pDlg, &cancelled] {
        while (!pDlg->m_Downloader.m_bAbort) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        cancelled.set_value();
    });
    pDlg->WindowProc(WM_COMMAND, MAKEWPARAM(1001, BN_CLICKED), 0);
    EXPECT_TRUE(pDlg->m_Thread.m_bIdle) << "the dialog closed before its worker was idle";
    // Joined before the dialog is moved away, because the thread reads pDlg.
    releaser.join();
    // Asked here because FinishPatch destroys the dialog.
    EXPECT_FALSE(pDlg->HasStartedUpdater());
    const CLauncherRun run = FinishPatch(std::move(pDlg));
    {
        std::lock_guard lock(m_lock);
        // The callback refers to a promise on this test's stack, so it is dropped before the
        // function ends.
        m_onRequest = nullptr;
    }
    EXPECT_EQ(run.nCode, kPatchDownloadFailed);
    EXPECT_FALSE(run.bDone);
    EXPECT_TRUE(run.bIdle);
    EXPECT_EQ(run.texts, std::vector<std::string>{"Cannot get a file [updater.zip] !"});
    EXPECT_EQ(run.version, "=");
    EXPECT_EQ(LeftArchives(), std::vector<std::string>{});
    // The reply held a complete archive, so this shows that nothing of it was unpacked after the
    // cancel.
    EXPECT_FALSE(stdfs::exists(m_tree.NativePath("KVUpdater.txt")));
}

}  // namespace
