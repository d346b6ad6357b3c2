/*
 * Runs the updater's patch procedure on a worker thread while the calling thread prints its status
 * texts. RunUpdaterPatch sets the global installation folder, loads the local version into a
 * dialog object that is never shown, and starts the worker. The two threads meet in the dialog's
 * status queue, which is emptied until the worker ends. The error code and the new version numbers
 * are read only after that.
 */
#include "tools/kvdump/PatchRun.h"

#include "patcher/common/ExeDirectory.h"
#include "patcher/common/PatchErrors.h"
#include "patcher/common/PatchText.h"
#include "patcher/common/PatchUrl.h"
#include "patcher/common/WorkerThread.h"
#include "patcher/updater/UpdaterDlg.h"

#include <kv/fs/CurrentDir.h>
#include <kv/fs/Path.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>

namespace kvdump {

namespace {

// Runs the dialog's procedure as its worker does, in the installation's folder, keeping the
// result that the worker would post to a window.
class CHeadlessPatchRun : public CWorkerThread {
public:
    explicit CHeadlessPatchRun(CUpdaterDlg& dlg) : m_dlg(dlg) {}
    // Waits here because Run uses m_bDone and m_dlg, which must not go away while the thread is
    // still running.
    ~CHeadlessPatchRun() override { (void)WaitForEnd(INFINITE); }
    // DoPatch is skipped when the folder cannot be entered, and m_bDone then stays false.
    void Run() override { m_bDone = SetCurrentDirectoryA(g_szExeDir) != FALSE && m_dlg.m_Thread.DoPatch(); }
    std::atomic<bool> m_bDone{false};

private:
    CUpdaterDlg& m_dlg;
};

void PrintStatusTexts(CStatusQueue& queue, FILE* pOut) {
    while (const auto text = queue.Take()) std::fprintf(pOut, "- %s\n", text.get());
    std::fflush(pOut);
}

// The installation's folder as an absolute Windows path: a native path (absolute or relative to
// the process's folder) is mapped; a path with a drive is taken as it is.
std::string PatchFolder(const char* szDir) {
    const std::string dir(szDir);
    // "C:\Game" is returned untouched. Started in /home/me, "../inst" becomes /home/inst before it
    // is mapped.
    if (dir.size() >= 2 && dir[1] == ':') return dir;
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(dir, ec).lexically_normal();
    return platform::fs::NativeToWindows(ec ? dir : absolute.string());
}

}  // namespace

int RunUpdaterPatch(const char* szDir, FILE* pOut) {
    // Trailing backslashes are dropped, but three characters are kept so that a drive root
    // survives: "C:\Game\" becomes "C:\Game", while "C:\" stays.
    std::string folder = PatchFolder(szDir);
    while (folder.size() > 3 && folder.back() == '\\') folder.pop_back();
    if (!patcher::CopyPatchText(g_szExeDir, folder)) {
        std::fprintf(pOut, "patch %s: the folder's path is too long\n", szDir);
        return 1;
    }
    auto pDlg = std::make_unique<CUpdaterDlg>();
    pDlg->LoadLocalVersion();
    pDlg->m_Thread.m_pOwner = pDlg.get();
    const CPatchVersion& local = pDlg->m_LocalVersion;
    std::fprintf(
        pOut, "patch %s: local Format %u, Launcher %u, Updater %u, Client %u, Sub %u, Option %u; server %s\n",
        g_szExeDir, local.m_nFormat, local.m_nLauncher, local.m_nUpdater, local.m_nClient, local.m_nSub,
        local.m_nOption, patcher::GetPatchBaseUrl());
    std::fflush(pOut);

    // Declared after pDlg and so destroyed before it, which keeps the dialog alive until the
    // worker has ended.
    CHeadlessPatchRun run(*pDlg);
    if (!run.Start()) {
        std::fprintf(pOut, "patch %s: the worker thread could not start\n", szDir);
        return 1;
    }
    while (!run.WaitForEnd(100)) PrintStatusTexts(pDlg->m_StatusQueue, pOut);
    // Texts queued during the last wait are still unread when the loop ends, so the queue is
    // emptied once more.
    PrintStatusTexts(pDlg->m_StatusQueue, pOut);

    const int nCode = pDlg->m_nErrorCode.load();
    if (nCode == kPatchDownloadFailed)
        std::fprintf(pOut, "last response: %lu %s\n",
                     static_cast<unsigned long>(pDlg->m_Downloader.m_dwLastError),
                     pDlg->m_Downloader.m_szLastError);
    // This is the same object that was printed before the start, now holding whatever the
    // procedure left in it.
    const CPatchVersion& after = pDlg->m_LocalVersion;
    std::fprintf(pOut, "version: Format %u, Launcher %u, Updater %u, Client %u, Sub %u, Option %u\n",
                 after.m_nFormat, after.m_nLauncher, after.m_nUpdater, after.m_nClient, after.m_nSub,
                 after.m_nOption);
    std::fprintf(pOut, "result: %d %s\n", nCode, GetErrorText(nCode));
    // Success is the procedure's own return value; the error code is only printed.
    return run.m_bDone.load() ? 0 : 1;
}

}  // namespace kvdump
