// The updater's patch procedure against a loopback HTTPS patch server, on a throw-away
// installation whose program is the root's KVUpdater.exe. Each run goes through the worker thread
// as the dialog starts it. At every request, while the worker waits for the reply, the test notes
// the archive figures and "version.cfg" as they stand: so each row shows the figures of every
// download and the version file after every step.
#include "patcher/common/ExeDirectory.h"
#include "patcher/common/PatchMessages.h"
#include "patcher/common/PatchText.h"
#include "patcher/common/PatchUrl.h"
#include "patcher/testing/PatchRunBench.h"
#include "patcher/testing/PatchVersionTexts.h"
#include "patcher/testing/ZipWriter.h"
#include "patcher/updater/UpdaterDlg.h"

#include <kv/crt/Stdio.h>
#include <kv/testing/FileBytes.h>
#include <kv/testing/LoopbackHttpServer.h>
#include <kv/testing/TempInstallTree.h>
#include <kv/testing/Unprivileged.h>
#include <kv/win32/Message.h>
#include <kv/win32/Window.h>
#include <kv/wininet/HttpTestHooks.h>
#include <kv/wininet/WinInet.h>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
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
using platform::testing::LoopbackHttpServer;

// The same backslash path serves as the entry's name in the archive and as the text expected in
// the status queue, so NoteName("Sub1") gives "Data\PatchNotes\Sub1.txt" in both places. The
// checks on disk spell it with '/' instead.
std::string NoteName(const std::string& step) {
    return "Data\\PatchNotes\\" + step + ".txt";
}

// An archive with one note file per name given, deflated as the patch tools make them.
std::string NotesArchive(const std::vector<std::string>& steps, std::vector<ZipEntrySpec> more = {}) {
    std::vector<ZipEntrySpec> entries;
    for (const std::string& step : steps)
        entries.push_back(DeflatedZipEntry(NoteName(step), "patch notes of " + step + "\r\n"));
    // The extra entries follow the notes, and the expected texts depend on that order: in the row
    // with a wrong CRC the note is unpacked and named first, and only then comes the failure
    // message.
    for (ZipEntrySpec& e : more) entries.push_back(std::move(e));
    return WriteZip(entries);
}

// What a run left, seen from the dialog, its window and the server.
struct CPatchRun {
    bool bPosted = false;  // a WM_PATCH_DONE or WM_PATCH_FAILED came, last
    bool bDone = false;    // it was WM_PATCH_DONE
    // kPatchComplete, or the code of the step that ended the run.
    int nCode = 0;
    std::vector<std::string> texts;   // the status queue, oldest first
    std::vector<std::string> visits;  // "<file> <now>/<total> <version.cfg>" at each request
    std::string version;              // "version.cfg" afterwards
    // The window messages are counted apart from the status texts, because an archive can be
    // downloaded and unpacked without its files being named there, as the launcher's is.
    int nDownloadBegins = 0;
    int nExtractBegins = 0;
    bool bIdle = false;
};

// An installation, its patch server and a window standing in for the dialog's, and the runs on
// them. Made by the fixtures below, or inside a child process that has given up root's rights.
class CUpdaterBench {
public:
    CUpdaterBench() = default;
    // The hook has to go before the members do. The mutex and the visit list are declared after
    // the server and so are destroyed before it, and a late request would otherwise reach them.
    // Fixtures have already called Close in TearDown by then; a second call only clears what is
    // clear.
    ~CUpdaterBench() { Close(); }
    // The request hook captures this, so a bench must stay at the address where Open ran.
    CUpdaterBench(const CUpdaterBench&) = delete;
    CUpdaterBench& operator=(const CUpdaterBench&) = delete;

    // Reports by its result instead of by assertions, because the child process of the last test
    // turns a false into an exit code, while the fixture asserts on it.
    [[nodiscard]] bool Open() {
        if (m_server.CaFile().empty()) return false;  // TLS set-up failed
        // This setting and the base URL live outside the bench, so Close has to take both back or
        // the next user would inherit a server that is gone.
        platform::SetHttpCaFileForTests(m_server.CaFile().c_str());
        patcher::SetPatchBaseUrlForTests(m_server.Url("/").c_str());
        // The worker changes files in g_szExeDir, so the bench refuses to open unless that folder
        // is exactly the throw-away tree.
        if (!GetExeDirectory(g_szExeDir) || std::string(g_szExeDir) != m_tree.WindowsRoot()) return false;
        m_server.SetRequestHook([this](const std::string& path) { NoteRequest(path); });
        m_window.emplace("KvUpdaterNotes");
        return m_window->Handle() != nullptr;
    }
    void Close() {
        // The hook is removed first, so no request can be noted while the rest is taken down.
        m_server.SetRequestHook({});
        m_window.reset();
        platform::SetHttpCaFileForTests(nullptr);
        patcher::SetPatchBaseUrlForTests(nullptr);
    }

    // "version.cfg" as it stands: "-" missing, "folder", "=" the bytes the test wrote, else its numbers.
    std::string VersionNow() const {
        // Takes no lock itself: NoteRequest calls this with m_lock held, and locking a std::mutex
        // twice on one thread is undefined. The other caller, FinishPatch, is on the test's
        // thread, the only one that changes m_strLocalFile.
        const std::string native = m_tree.NativePath("version.cfg");
        // Asked before any read, so that a folder in the file's place is told apart from a missing
        // file.
        if (stdfs::is_directory(native)) return "folder";
        std::string bytes;
        if (!platform::testing::ReadBytes(m_tree.WindowsRoot() + "\\version.cfg", bytes)) return "-";
        // Compares bytes, not numbers, which shows whether the procedure has written at all. In
        // the row with equal numbers the file reads "=" at the request but "F1 L2 U1 C3 S1 O0"
        // afterwards, which proves the final write took place although no number changed.
        if (bytes == m_strLocalFile) return "=";
        FILE* pFile = kv_fopen((m_tree.WindowsRoot() + "\\version.cfg").c_str(), "rb");
        CPatchVersion v;
        // ReadVersionFile gives 1 for a complete version file; any other result, or a file that
        // does not open, ends up as "unreadable".
        const int nRead = pFile ? ReadVersionFile(pFile, v, 0) : 0;
        if (pFile) std::fclose(pFile);
        return nRead == 1 ? NumbersText(v) : "unreadable";
    }

    // On the server's thread, while the worker waits for this reply.
    void NoteRequest(const std::string& path) {
        // Copied under the lock but called after it is released, since a test's hook may block:
        // the abort test waits in it for its flags, and whoever needed m_lock meanwhile would wait
        // too.
        std::function<void(const std::string&)> extra;
        {
            std::lock_guard lock(m_lock);
            // Without a dialog there is no run to note, so requests outside StartPatch and
            // FinishPatch leave no visit.
            if (m_pDlg) {
                // Drops the leading '/' and joins the figures, for example "/PF_2_4.zip" becomes
                // "PF_2_4.zip 2/3 F2 L1 U1 C4 S0 O0". The index is read before the count, but both
                // stand still because the worker is waiting.
                m_visits.push_back(path.substr(1) + " " + std::to_string(m_pDlg->m_nArchiveIndex.load()) +
                                   "/" + std::to_string(m_pDlg->m_nArchiveCount.load()) + " " + VersionNow());
            }
            extra = m_onRequest;
        }
        if (extra) extra(path);
    }

    // Writes the local version file (or nothing for an empty text) and leaves the served files.
    void Install(const std::string& localFile) {
        {
            // Remembers the text that VersionNow later compares with, under the lock because the
            // server's thread reads it too.
            std::lock_guard lock(m_lock);
            m_strLocalFile = localFile;
        }
        std::error_code ec;
        // remove_all, because one test puts a folder there and the file may just as well be
        // absent; the error code is ignored for that reason.
        stdfs::remove_all(m_tree.NativePath("version.cfg"), ec);
        if (!localFile.empty()) {
            EXPECT_TRUE(m_tree.WriteFile("version.cfg", localFile));
        }
    }

    // A dialog as the updater opens it, its worker started on it.
    std::unique_ptr<CUpdaterDlg> StartPatch() {
        bool bStarted = false;
        // The callback hands the dialog to NoteRequest. It must run before the worker's first
        // request, or the "vs.zip" visit that the rows expect first would be lost.
        auto pDlg = patcher::testing::StartPatchRun<CUpdaterDlg>(m_window->Handle(), bStarted, [this](CUpdaterDlg& dlg) {
            std::lock_guard lock(m_lock);
            m_visits.clear();
            m_pDlg = &dlg;
        });
        EXPECT_TRUE(bStarted);
        return pDlg;
    }

    // Takes the dialog over and destroys it at the end, so a caller that wants to look into the
    // dialog, such as the untrusted server test, must do so before this call.
    CPatchRun FinishPatch(std::unique_ptr<CUpdaterDlg> pDlg) {
        const patcher::testing::CPatchRunEnd end = patcher::testing::FinishPatchRun(*pDlg, *m_window);
        EXPECT_TRUE(end.bEnded);
        CPatchRun run;
        run.bIdle = end.bIdle;
        run.nCode = end.nCode;
        run.texts = end.texts;
        run.bPosted = end.bPosted;
        run.bDone = end.bDone;
        {
            std::lock_guard lock(m_lock);
            run.visits = m_visits;
            // Cleared under the lock before the dialog dies, so the server's thread cannot follow
            // a dangling pointer.
            m_pDlg = nullptr;
        }
        run.version = VersionNow();
        for (const auto& [nMessage, wParam] : end.messages) {
            // Each comparison adds 0 or 1, so one pass over the messages gives both counts.
            run.nDownloadBegins += nMessage == WM_DOWNLOAD_BEGIN;
            run.nExtractBegins += nMessage == WM_EXTRACT_BEGIN;
        }
        return run;
    }

    CPatchRun RunPatch() { return FinishPatch(StartPatch()); }

    // Serves vs.zip (when given) and the archives; every other file gets 404.
    void ServePatchSet(const std::optional<std::string>& vs,
                       const std::map<std::string, std::string>& files) {
        // Without a value the server keeps what it served before, which is why RunScenarios sets a
        // 404 first. An empty string is a value: it is served as a file of no bytes, and the run
        // then fails at reading, not at downloading.
        if (vs) m_server.Serve("/vs.zip", {200, "", *vs});
        for (const auto& [name, bytes] : files) m_server.Serve("/" + name, {200, "", bytes});
    }

    // The working files of the procedure that must never stay in the root.
    std::vector<std::string> LeftWorkingFiles() const {
        // Looks at the root only, not below it, and counts folders too, so an archive's "vs.tmp"
        // folder would be noticed.
        std::vector<std::string> left;
        for (const auto& entry : stdfs::directory_iterator(m_tree.NativeRoot())) {
            const std::string name = entry.path().filename().string();
            // The length test comes first because size() - 4 would wrap for a shorter name and
            // substr would throw.
            if (name == "vs.tmp" || (name.size() > 4 && name.substr(name.size() - 4) == ".zip"))
                left.push_back(name);
        }
        return left;
    }

    // Built from the tree's own folder name, since the file would land in the parent folder, which
    // other installations may share.
    std::string EscapeName() const {
        return stdfs::path(m_tree.NativeRoot()).filename().string() + "-escaped.txt";
    }
    // Where an entry named "..\" plus EscapeName would arrive if it were followed from the root:
    // one folder up. CheckScenario expects nothing there.
    std::string EscapePath() const { return stdfs::path(m_tree.NativeRoot()).parent_path() / EscapeName(); }

    // Declared first and so destroyed last, after the server and the window.
    platform::testing::TempInstallTree m_tree{"KVUpdater.exe"};
    LoopbackHttpServer m_server{LoopbackHttpServer::Transport::Https};
    std::optional<patcher::testing::CPatchNoteWindow> m_window;

    std::mutex m_lock;  // the members below: the server's thread reads them
    std::string m_strLocalFile;
    // Not owned: set while a run is on, from StartPatch to FinishPatch, and null otherwise.
    CUpdaterDlg* m_pDlg = nullptr;
    std::vector<std::string> m_visits;
    // Runs on the server's thread after the visit is noted. Blocking in it holds back the reply,
    // and with it the worker.
    std::function<void(const std::string&)> m_onRequest;
};

// Inherits the bench, so each test gets a fresh tree, server and window and uses their members
// directly. A failed Open ends the test before its body.
class UpdaterPatchTest : public ::testing::Test, protected CUpdaterBench {
protected:
    void SetUp() override { ASSERT_TRUE(Open()); }
    void TearDown() override { Close(); }
};

// One installation and patch server per row.
struct CPatchScenario {
    const char* name;
    std::string localFile;          // "version.cfg" as installed; empty: none
    std::optional<std::string> vs;  // the server's "vs.zip"; none: 404
    // Archive name, without a '/', to the bytes served. An archive left out here is answered with
    // 404.
    std::map<std::string, std::string> files;
    int nCode;
    std::vector<std::string> visits;
    std::vector<std::string> texts;
    std::string version;                    // "version.cfg" afterwards
    std::vector<std::string> present = {};  // files below the root afterwards ('/' separators)
};

// Expectations only, no assertions, so one row shows all its differences and the rows after it
// still run.
void CheckScenario(const CPatchScenario& c, const CPatchRun& run, const std::vector<std::string>& left,
                   const std::string& escape) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(run.nCode, c.nCode);
    EXPECT_TRUE(run.bPosted) << "the worker tells the dialog how it ended";
    // Ties the message to the code: WM_PATCH_DONE belongs to kPatchComplete alone.
    EXPECT_EQ(run.bDone, c.nCode == kPatchComplete);
    EXPECT_TRUE(run.bIdle);
    EXPECT_EQ(run.visits, c.visits);
    EXPECT_EQ(run.texts, c.texts);
    EXPECT_EQ(run.version, c.version);
    EXPECT_EQ(left, std::vector<std::string>{}) << "working files left in the installation";
    EXPECT_FALSE(stdfs::exists(escape)) << "written outside the installation";
}

class UpdaterScenarioTest : public UpdaterPatchTest {
protected:
    // The rows share one server and one folder, so each row must start from a known state and
    // clear up after itself.
    void RunScenarios(const std::vector<CPatchScenario>& cases) {
        for (const CPatchScenario& c : cases) {
            Install(c.localFile);
            // Takes back the "vs.zip" of the row before, because ServePatchSet leaves it alone
            // when the row has none.
            m_server.Serve("/vs.zip", {404, "", "<html>missing</html>"});
            ServePatchSet(c.vs, c.files);
            const CPatchRun run = RunPatch();
            CheckScenario(c, run, LeftWorkingFiles(), EscapePath());
            // Every successful download announced itself to the window; every extracted file too.
            int nServed = 0;
            for (const std::string& visit : run.visits) {
                const std::string file = visit.substr(0, visit.find(' '));
                // A visit counts when the row really had that file to give. In the row with a 404
                // in the client step there are four visits, but "PF_1_3.zip" is not served, so
                // three download messages are expected.
                nServed += file == "vs.zip" ? c.vs.has_value() : c.files.count(file) > 0;
            }
            EXPECT_EQ(run.nDownloadBegins, nServed) << c.name;
            for (const std::string& file : c.present)
                EXPECT_TRUE(stdfs::is_regular_file(m_tree.NativePath(file))) << c.name << ": " << file;
            // The next row starts from a clean server and folder.
            for (const auto& [name, bytes] : c.files)
                m_server.Serve("/" + name, {404, "", "<html>gone</html>"});
            std::error_code ec;
            // Otherwise a file unpacked by one row could satisfy the list of expected files in a
            // later one. The version file needs no clearing here, as Install replaces it.
            stdfs::remove_all(m_tree.NativePath("Data/PatchNotes"), ec);
            stdfs::remove_all(m_tree.NativePath("Data/Font"), ec);
            stdfs::remove(m_tree.NativePath("nt"), ec);
        }
    }
};

TEST_F(UpdaterScenarioTest, BringsTheInstallationUpToTheServerStepByStep) {
    // The numbers are given in the order Format, Launcher, Updater, Client, Sub, Option, which the
    // expected texts show as "F1 L2 U1 C3 S1 O0".
    const std::string same = LocalVersionText(Numbers(1, 2, 1, 3, 1, 0));
    // Client 1 lies below a server Option of 2, so the option step fetches "optpatch.zip". With
    // Option 0 or 1 on the server the same installation skips that step.
    const std::string optionFrom1 = LocalVersionText(Numbers(1, 1, 1, 1, 0, 0));
    // Only the Client number in "vs.tmp" matters to the option step. Here it is 2, which lifts a
    // client at 1 to 2 and spares it "PF_1_1.zip", but changes nothing for a client already at 2.
    const std::string vsTmp2 = ServerVersionText(Numbers(1, 1, 1, 2, 0, 0));
    // The figures come from whichever step set them last. The option step sets 0/1; the client
    // step then sets its own count, such as 3 for clients 3 to 6, and raises the index before each
    // download. The sub and launcher archives set nothing, so they repeat the client step's last
    // figures: 1/1 after one client archive, 0/0 after none.
    const std::vector<CPatchScenario> cases = {
        {"numbers equal: only the server's file, and the version file written once",
         same,
         ServerVersionText(Numbers(1, 2, 1, 3, 1, 0)),
         {},
         kPatchComplete,
         {"vs.zip 0/0 ="},
         {},
         "F1 L2 U1 C3 S1 O0"},
        {"three client archives in order, each recorded with Sub 0",
         LocalVersionText(Numbers(2, 1, 1, 3, 2, 0)),
         ServerVersionText(Numbers(2, 1, 1, 6, 0, 0)),
         {{"PF_2_3.zip", NotesArchive({"PF_2_3"})},
          {"PF_2_4.zip", NotesArchive({"PF_2_4"})},
          {"PF_2_5.zip", NotesArchive({"PF_2_5"})}},
         kPatchComplete,
         {"vs.zip 0/0 =", "PF_2_3.zip 1/3 =", "PF_2_4.zip 2/3 F2 L1 U1 C4 S0 O0",
          "PF_2_5.zip 3/3 F2 L1 U1 C5 S0 O0"},
         {NoteName("PF_2_3"), NoteName("PF_2_4"), NoteName("PF_2_5")},
         "F2 L1 U1 C6 S0 O0",
         {"Data/PatchNotes/PF_2_3.txt", "Data/PatchNotes/PF_2_5.txt"}},
        {"option, client, sub and launcher archives: the demo patch set's run",
         optionFrom1,
         ServerVersionText(Numbers(1, 2, 2, 3, 1, 2)),
         {{"optpatch.zip", NotesArchive({"optpatch"}, {StoredZipEntry("vs.tmp", vsTmp2)})},
          {"PF_1_2.zip", NotesArchive({"PF_1_2"})},
          {"Sub1.zip", NotesArchive({"Sub1"})},
          {"launcher.zip", NotesArchive({"launcher"})}},
         kPatchComplete,
         {"vs.zip 0/0 =", "optpatch.zip 0/1 =", "PF_1_2.zip 1/1 F1 L1 U1 C2 S0 O0",
          "Sub1.zip 1/1 F1 L1 U1 C3 S0 O0", "launcher.zip 1/1 F1 L1 U1 C3 S1 O0"},
         {NoteName("optpatch"), "vs.tmp", NoteName("PF_1_2"), NoteName("Sub1")},
         "F1 L2 U1 C3 S1 O0",
         {"Data/PatchNotes/optpatch.txt", "Data/PatchNotes/PF_1_2.txt", "Data/PatchNotes/Sub1.txt",
          "Data/PatchNotes/launcher.txt"}},
        {"option archive without vs.tmp: the client stays and every client archive follows",
         optionFrom1,
         ServerVersionText(Numbers(1, 1, 1, 3, 0, 2)),
         {{"optpatch.zip", NotesArchive({"optpatch"})},
          {"PF_1_1.zip", NotesArchive({"PF_1_1"})},
          {"PF_1_2.zip", NotesArchive({"PF_1_2"})}},
         kPatchComplete,
         {"vs.zip 0/0 =", "optpatch.zip 0/1 =", "PF_1_1.zip 1/2 =", "PF_1_2.zip 2/2 F1 L1 U1 C2 S0 O0"},
         {NoteName("optpatch"), NoteName("PF_1_1"), NoteName("PF_1_2")},
         "F1 L1 U1 C3 S0 O0"},
        {"vs.tmp that is no version file counts as none",
         optionFrom1,
         ServerVersionText(Numbers(1, 1, 1, 2, 0, 2)),
         {{"optpatch.zip", NotesArchive({}, {StoredZipEntry("vs.tmp", "Client = 9\r\n")})},
          {"PF_1_1.zip", NotesArchive({"PF_1_1"})}},
         kPatchComplete,
         {"vs.zip 0/0 =", "optpatch.zip 0/1 =", "PF_1_1.zip 1/1 ="},
         {"vs.tmp", NoteName("PF_1_1")},
         "F1 L1 U1 C2 S0 O0"},
        {"vs.tmp as a folder counts as none and goes with the working files",
         optionFrom1,
         ServerVersionText(Numbers(1, 1, 1, 2, 0, 2)),
         {{"optpatch.zip",
           NotesArchive({}, {WithZipEntry(StoredZipEntry("vs.tmp/", ""),
                                          [](ZipEntrySpec& e) { e.uDosAttributes = 0x10; })})},
          {"PF_1_1.zip", NotesArchive({"PF_1_1"})}},
         kPatchComplete,
         {"vs.zip 0/0 =", "optpatch.zip 0/1 =", "PF_1_1.zip 1/1 ="},
         {"vs.tmp\\", NoteName("PF_1_1")},
         "F1 L1 U1 C2 S0 O0"},
        {"vs.tmp at the local client changes nothing and writes nothing",
         LocalVersionText(Numbers(1, 1, 1, 2, 0, 0)),
         ServerVersionText(Numbers(1, 1, 1, 2, 1, 3)),
         {{"optpatch.zip", NotesArchive({}, {StoredZipEntry("vs.tmp", vsTmp2)})},
          {"Sub1.zip", NotesArchive({"Sub1"})}},
         kPatchComplete,
         {"vs.zip 0/0 =", "optpatch.zip 0/1 =", "Sub1.zip 0/0 ="},
         {"vs.tmp", NoteName("Sub1")},
         "F1 L1 U1 C2 S1 O0"},
        {"font files are extracted but not named; the name test keeps its case",
         optionFrom1,
         ServerVersionText(Numbers(1, 1, 1, 2, 0, 0)),
         {{"PF_1_1.zip",
           NotesArchive({}, {DeflatedZipEntry("Data\\Font\\main.fnt", "font"),
                             DeflatedZipEntry("Data\\Font\\main.FNT", "FONT"),
                             DeflatedZipEntry("Data\\Font\\fnt", "three"), DeflatedZipEntry("nt", "two")})}},
         kPatchComplete,
         {"vs.zip 0/0 =", "PF_1_1.zip 1/1 ="},
         {"Data\\Font\\main.FNT", "nt"},
         "F1 L1 U1 C2 S0 O0",
         {"Data/Font/main.fnt", "Data/Font/fnt", "nt"}},
        {"a local launcher above the server's comes down to it",
         LocalVersionText(Numbers(1, 5, 1, 2, 0, 0)),
         ServerVersionText(Numbers(1, 2, 1, 2, 0, 0)),
         {},
         kPatchComplete,
         {"vs.zip 0/0 ="},
         {},
         "F1 L2 U1 C2 S0 O0"},
        {"numbers that wrap: a local client ahead of the server fetches nothing, Total stays 0",
         LocalVersionText(Numbers(1, 1, 1, 65535, 0, 0)),
         ServerVersionText(Numbers(1, 1, 1, 0, 1, 0)),
         {{"Sub1.zip", NotesArchive({"Sub1"})}},
         kPatchComplete,
         {"vs.zip 0/0 =", "Sub1.zip 0/0 ="},
         {NoteName("Sub1")},
         "F1 L1 U1 C65535 S1 O0"},
        {"no version file: every archive from 0, named with Format 0",
         "",
         ServerVersionText(Numbers(1, 1, 1, 2, 0, 0)),
         {{"PF_0_0.zip", NotesArchive({"PF_0_0"})},
          {"PF_0_1.zip", NotesArchive({"PF_0_1"})},
          {"launcher.zip", NotesArchive({"launcher"})}},
         kPatchComplete,
         {"vs.zip 0/0 -", "PF_0_0.zip 1/2 -", "PF_0_1.zip 2/2 F0 L0 U0 C1 S0 O0",
          "launcher.zip 2/2 F0 L0 U0 C2 S0 O0"},
         {NoteName("PF_0_0"), NoteName("PF_0_1")},
         "F0 L1 U0 C2 S0 O0"},
    };
    // Two rows rest on the edges of the numbers. Local client 65535 against server 0 gives max(0,
    // 0 - 65535) = 0 archives, and the loop does not start. Without a version file the local
    // numbers are all 0, and Format stays 0 to the end, because the procedure never copies the
    // server's Format; hence "PF_0_0.zip" and a final F0.
    RunScenarios(cases);
}

TEST_F(UpdaterScenarioTest, EveryFailureLeavesItsCodeMessageAndTheLastCompletedStep) {
    // Client 1, Sub 0, Launcher 1: each row raises just the server number whose step is to fail.
    const std::string local = LocalVersionText(Numbers(1, 1, 1, 1, 0, 0));
    const std::string toClient2 = ServerVersionText(Numbers(1, 1, 1, 2, 0, 0));
    // Starts with the letters of a zip file but cannot be opened as one, so the run ends with the
    // "Cannot open" message and nothing is unpacked.
    const std::string notAZip = "PK this is not an archive, and it has no end record";
    // The stored checksum does not match the data, so extraction throws. The message then depends
    // on the archive's rules: "Exception extract" for a client archive, "Cannot extract" for the
    // launcher's, both with kPatchArchiveFailed.
    const ZipEntrySpec badCrc = WithZipEntry(DeflatedZipEntry("Data\\broken.dat", "some bytes"),
                                             [](ZipEntrySpec& e) { e.oCrc = 0x12345678; });
    // This entry is refused without an exception, so client and launcher archives give the same
    // "Cannot extract" message.
    const std::string escape = "..\\" + EscapeName();
    // The version column shows that a number is recorded only after its archive is applied. A
    // failure in the first step leaves "=", and a 404 for the third of three client archives
    // leaves C3, from the two that were completed. A failed launcher archive also skips the last
    // write, so Launcher stays at 1.
    const std::vector<CPatchScenario> cases = {
        {"no vs.zip on the server",
         local,
         std::nullopt,
         {},
         kPatchDownloadFailed,
         {"vs.zip 0/0 ="},
         {"Cannot get a file [vs.zip] !"},
         "="},
        {"vs.zip that is an HTML page",
         local,
         "<!DOCTYPE html>\r\n<html><body>maintenance</body></html>\r\n",
         {},
         kPatchReadFailed,
         {"vs.zip 0/0 ="},
         {"Cannot read a file [vs.zip] !"},
         "="},
        {"vs.zip that is empty",
         local,
         "",
         {},
         kPatchReadFailed,
         {"vs.zip 0/0 ="},
         {"Cannot read a file [vs.zip] !"},
         "="},
        {"vs.zip that is no version file",
         local,
         "hello, world\r\n",
         {},
         kPatchReadFailed,
         {"vs.zip 0/0 ="},
         {"Cannot read a file [vs.zip] !"},
         "="},
        {"vs.zip without the Option line",
         local,
         "<!--\r\n[PATCH "
         "INFOMATION]\r\n\tFormat\t=\t1\r\n\tLauncher\t=\t1\r\n\tUpdater\t=\t1\r\n\tClient\t=\t2\r\n"
         "\tSub\t=\t0\r\n[/PATCH INFOMATION]\r\n//-->\r\n",
         {},
         kPatchReadFailed,
         {"vs.zip 0/0 ="},
         {"Cannot read a file [vs.zip] !"},
         "="},
        {"a damaged client archive",
         local,
         toClient2,
         {{"PF_1_1.zip", notAZip}},
         kPatchArchiveFailed,
         {"vs.zip 0/0 =", "PF_1_1.zip 1/1 ="},
         {"Cannot open a zip file [PF_1_1.zip] !"},
         "="},
        {"an entry that throws while it is extracted",
         local,
         toClient2,
         {{"PF_1_1.zip", NotesArchive({"PF_1_1"}, {badCrc})}},
         kPatchArchiveFailed,
         {"vs.zip 0/0 =", "PF_1_1.zip 1/1 ="},
         {NoteName("PF_1_1"), "Exception extract a zip file [PF_1_1.zip] !"},
         "=",
         {"Data/PatchNotes/PF_1_1.txt"}},
        {"an entry that leads out of the installation",
         local,
         toClient2,
         {{"PF_1_1.zip", NotesArchive({}, {StoredZipEntry(escape, "out")})}},
         kPatchArchiveFailed,
         {"vs.zip 0/0 =", "PF_1_1.zip 1/1 ="},
         {"Cannot extract a zip file [PF_1_1.zip] !"},
         "="},
        {"the server answers 404 in the middle of the client step",
         local,
         ServerVersionText(Numbers(1, 1, 1, 4, 0, 0)),
         {{"PF_1_1.zip", NotesArchive({"PF_1_1"})}, {"PF_1_2.zip", NotesArchive({"PF_1_2"})}},
         kPatchDownloadFailed,
         {"vs.zip 0/0 =", "PF_1_1.zip 1/3 =", "PF_1_2.zip 2/3 F1 L1 U1 C2 S0 O0",
          "PF_1_3.zip 3/3 F1 L1 U1 C3 S0 O0"},
         {NoteName("PF_1_1"), NoteName("PF_1_2"), "Cannot get a file [PF_1_3.zip] !"},
         "F1 L1 U1 C3 S0 O0"},
        {"a launcher archive entry that is refused leaves the Launcher number",
         local,
         ServerVersionText(Numbers(1, 2, 1, 1, 1, 0)),
         {{"Sub1.zip", NotesArchive({"Sub1"})},
          {"launcher.zip", NotesArchive({"launcher"}, {StoredZipEntry(escape, "x")})}},
         kPatchArchiveFailed,
         {"vs.zip 0/0 =", "Sub1.zip 0/0 =", "launcher.zip 0/0 F1 L1 U1 C1 S1 O0"},
         {NoteName("Sub1"), "Cannot extract a zip file [launcher.zip] !"},
         "F1 L1 U1 C1 S1 O0"},
        {"a launcher archive entry that throws",
         local,
         ServerVersionText(Numbers(1, 2, 1, 1, 0, 0)),
         {{"launcher.zip", NotesArchive({}, {badCrc})}},
         kPatchArchiveFailed,
         {"vs.zip 0/0 =", "launcher.zip 0/0 ="},
         {"Cannot extract a zip file [launcher.zip] !"},
         "="},
        {"a damaged launcher archive",
         local,
         ServerVersionText(Numbers(1, 2, 1, 1, 0, 0)),
         {{"launcher.zip", notAZip}},
         kPatchArchiveFailed,
         {"vs.zip 0/0 =", "launcher.zip 0/0 ="},
         {"Cannot open a zip file [launcher.zip] !"},
         "="},
        {"no launcher archive on the server",
         local,
         ServerVersionText(Numbers(1, 2, 1, 1, 0, 0)),
         {},
         kPatchDownloadFailed,
         {"vs.zip 0/0 =", "launcher.zip 0/0 ="},
         {"Cannot get a file [launcher.zip] !"},
         "="},
    };
    RunScenarios(cases);
}

// A folder where "version.cfg" belongs: the installation reads as all zero, and the first write
// fails after its archive was unpacked.
TEST_F(UpdaterScenarioTest, AVersionFileThatCannotBeWrittenEndsTheRunWith5500) {
    Install("");
    // Install has just cleared the place, so the folder can be made. It blocks the write but not
    // the download or the unpacking.
    ASSERT_TRUE(stdfs::create_directory(m_tree.NativePath("version.cfg")));
    // All local numbers count as 0, so Client 1 on the server asks for "PF_0_0.zip" alone.
    // "launcher.zip" would be due as well, but the failed write ends the run before that step, so
    // it is neither served nor visited.
    ServePatchSet(ServerVersionText(Numbers(1, 1, 1, 1, 0, 0)), {{"PF_0_0.zip", NotesArchive({"PF_0_0"})}});
    const CPatchRun run = RunPatch();
    EXPECT_EQ(run.nCode, kPatchWriteFailed);
    EXPECT_FALSE(run.bDone);
    EXPECT_EQ(run.visits, (std::vector<std::string>{"vs.zip 0/0 folder", "PF_0_0.zip 1/1 folder"}));
    EXPECT_EQ(run.texts,
              (std::vector<std::string>{NoteName("PF_0_0"), "Cannot write to a local version file !"}));
    EXPECT_EQ(LeftWorkingFiles(), std::vector<std::string>{});
    // Unpacked files are not taken back when the write fails; only the number is missing, so
    // another run would fetch this archive again.
    EXPECT_TRUE(stdfs::is_regular_file(m_tree.NativePath("Data/PatchNotes/PF_0_0.txt")));
    EXPECT_EQ(run.nExtractBegins, 1);
}

TEST_F(UpdaterPatchTest, AServerThatIsNotTrustedIsNeverAskedAndTheRunFailsWith5100) {
    // A second server with its own CA file. Trusting that one makes the certificate of m_server
    // fail the check.
    LoopbackHttpServer other{LoopbackHttpServer::Transport::Https};
    ASSERT_FALSE(other.CaFile().empty());
    // Must come after Open, which set the right CA file; TearDown clears whichever is set.
    platform::SetHttpCaFileForTests(other.CaFile().c_str());
    Install(LocalVersionText(Numbers(1, 1, 1, 1, 0, 0)));
    // The file is there to be had, so the download failure can only come from the connection.
    ServePatchSet(ServerVersionText(Numbers(1, 1, 1, 1, 0, 0)), {});
    auto pDlg = StartPatch();
    CUpdaterDlg& dlg = *pDlg;
    // The downloader's error fields belong to the worker while it runs, so they are read once it
    // has ended and before FinishPatch destroys the dialog.
    EXPECT_TRUE(dlg.m_Thread.WaitForEnd(INFINITE));
    EXPECT_EQ(dlg.m_Downloader.m_dwLastError, static_cast<DWORD>(ERROR_INTERNET_SECURE_FAILURE));
    EXPECT_STRNE(dlg.m_Downloader.m_szLastError, "") << "the TLS failure is told";
    const CPatchRun run = FinishPatch(std::move(pDlg));
    EXPECT_EQ(run.nCode, kPatchDownloadFailed);
    EXPECT_EQ(run.texts, std::vector<std::string>{"Cannot get a file [vs.zip] !"});
    EXPECT_TRUE(run.visits.empty()) << "no request before the server proved itself";
    EXPECT_EQ(run.version, "=");
    EXPECT_EQ(LeftWorkingFiles(), std::vector<std::string>{});
}

// The worker works in the installation's folder or not at all: when that folder cannot be made
// its own, nothing is fetched or written, and the dialog still hears that the run failed.
TEST_F(UpdaterPatchTest, AWorkerThatCannotEnterTheInstallationFetchesNothingAndFails) {
    Install(LocalVersionText(Numbers(1, 1, 1, 1, 0, 0)));
    ServePatchSet(ServerVersionText(Numbers(1, 1, 1, 1, 0, 0)), {});
    const std::string missing = m_tree.WindowsRoot() + "\\missing";
    // Points the worker at a folder that does not exist, while the bench still looks at the real
    // tree for the version file.
    ASSERT_TRUE(patcher::CopyPatchText(g_szExeDir, missing));
    const CPatchRun run = RunPatch();
    // Puts the global folder back before the checks, so that whatever they find, nothing later
    // runs with the missing one.
    ASSERT_TRUE(GetExeDirectory(g_szExeDir));
    EXPECT_TRUE(run.bPosted);
    EXPECT_FALSE(run.bDone);
    EXPECT_TRUE(run.bIdle);
    EXPECT_TRUE(run.visits.empty());
    EXPECT_TRUE(run.texts.empty());
    EXPECT_EQ(run.version, "=");
    // The worker must not make the folder for itself either.
    EXPECT_FALSE(stdfs::exists(m_tree.NativePath("missing")));
}

// The dialog's stop button raises both abort flags (or the reader's alone reaches an extraction):
// the run fails with the step it was in, the worker becomes idle, and the next run starts with
// the archive that was cut short.
TEST_F(UpdaterPatchTest, AnAbortedArchiveFailsTheRunAndTheNextRunResumesWithIt) {
    struct Case {
        const char* name;
        bool bDownloaderFlag;  // else only the reader's flag: the download ends, its extraction stops
        int nCode;
        const char* szMessage;
    };
    const Case cases[] = {
        {"stopped while PF_1_2.zip downloads", true, kPatchDownloadFailed,
         "Cannot get a file [PF_1_2.zip] !"},
        {"stopped before PF_1_2.zip is unpacked", false, kPatchArchiveFailed,
         "Cannot extract a zip file [PF_1_2.zip] !"},
    };
    ServePatchSet(ServerVersionText(Numbers(1, 1, 1, 3, 0, 0)),
                  {{"PF_1_1.zip", NotesArchive({"PF_1_1"})}, {"PF_1_2.zip", NotesArchive({"PF_1_2"})}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Install(LocalVersionText(Numbers(1, 1, 1, 1, 0, 0)));
        // Two signals hold both threads in step: "asked" tells the test that the second archive
        // was requested, and flagsSet lets the server reply. The flags are thus raised at a known
        // point of the run and not at some lucky moment.
        std::promise<void> asked;
        std::promise<void> flagsSet;
        // Shared, because std::function needs a callable that can be copied and a plain
        // std::future cannot be.
        std::shared_future<void> flagsSetFuture = flagsSet.get_future().share();
        {
            std::lock_guard lock(m_lock);
            m_onRequest = [&asked, flagsSetFuture](const std::string& path) {
                if (path != "/PF_1_2.zip") return;
                // A promise can be set only once, so this hook serves one request for that
                // archive; it is removed before the next run asks for it again.
                asked.set_value();
                flagsSetFuture.wait();  // the worker waits for this reply meanwhile
            };
        }
        // Started after the hook is in place, or the request could pass unseen and the wait below
        // would not end.
        auto pDlg = StartPatch();
        asked.get_future().wait();
        // With both flags the download itself is cut off. With the reader's flag alone the
        // download completes and the extraction stops, which gives the other code and message.
        if (c.bDownloaderFlag)
            pDlg->AbortPatch();
        else
            pDlg->m_Zip.m_bAbort = true;
        flagsSet.set_value();
        const CPatchRun run = FinishPatch(std::move(pDlg));
        {
            std::lock_guard lock(m_lock);
            // The hook refers to a promise of this loop pass, so it must not outlive it.
            m_onRequest = nullptr;
        }
        EXPECT_EQ(run.nCode, c.nCode);
        EXPECT_TRUE(run.bIdle);
        EXPECT_TRUE(run.bPosted);
        EXPECT_FALSE(run.bDone);
        // An assertion, since back() on an empty vector is undefined.
        ASSERT_FALSE(run.texts.empty());
        EXPECT_EQ(run.texts.back(), c.szMessage);
        EXPECT_EQ(run.version, "F1 L1 U1 C2 S0 O0") << "the archive before is recorded";
        EXPECT_EQ(LeftWorkingFiles(), std::vector<std::string>{}) << "the cut archive is gone";

        // A new dialog brings fresh abort flags. The local client is 2 and the server's 3, so one
        // archive remains: "PF_1_2.zip" at 1/1, and "PF_1_1.zip" is not fetched again.
        const CPatchRun next = RunPatch();
        EXPECT_EQ(next.nCode, kPatchComplete);
        EXPECT_EQ(next.visits, (std::vector<std::string>{"vs.zip 0/0 F1 L1 U1 C2 S0 O0",
                                                         "PF_1_2.zip 1/1 F1 L1 U1 C2 S0 O0"}));
        EXPECT_EQ(next.version, "F1 L1 U1 C3 S0 O0");
    }
}

// A "vs.zip" that arrives but cannot be opened. Root opens any file, so the run happens in a
// child process that has given up root's rights, on an installation and server made there, with
// a umask that leaves the downloaded file without any permission. The child's exit code names
// the first check that failed.
int RunWithAnUnreadableServerVersionFile() {
    // Comes before the bench is made, so that the tree belongs to the user the rest of the child
    // runs as.
    if (!platform::testing::GiveUpRootRights()) return 10;
    CUpdaterBench bench;
    if (!bench.Open()) return 11;
    bench.Install(LocalVersionText(Numbers(1, 1, 1, 1, 0, 0)));
    bench.ServePatchSet(ServerVersionText(Numbers(1, 1, 1, 1, 0, 0)), {});
    // A file created with mode 0777 or less keeps no permission bit under this mask. It is set
    // only around the run, after the installation and the served files are ready, because it
    // applies to the whole process.
    const mode_t nOldMask = ::umask(0777);
    const CPatchRun run = bench.RunPatch();
    ::umask(nOldMask);
    if (run.nCode != kPatchOpenFailed) return 12;
    if (run.texts != std::vector<std::string>{"Cannot open a file [vs.zip] !"}) return 13;
    if (!bench.LeftWorkingFiles().empty()) return 14;
    // The run ended before its first write, so the installed bytes must still be there.
    if (run.version != "=") return 15;
    if (!run.bPosted || run.bDone || !run.bIdle) return 16;
    // The bench's own expectations do not stop the child, so failures among them are gathered into
    // a last code.
    return ::testing::Test::HasFailure() ? 17 : 0;
}

TEST(UpdaterPatchDeathTest, AServerVersionFileThatCannotBeOpenedGives5300) {
    // This style starts the test program anew for the child instead of only forking it, which
    // matters because a fork would carry over just the calling thread.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The function returns first, so its bench is closed and its tree removed; _Exit then ends the
    // child without running exit handlers or static destructors.
    EXPECT_EXIT(std::_Exit(RunWithAnUnreadableServerVersionFile()), ::testing::ExitedWithCode(0), "");
}

}  // namespace
