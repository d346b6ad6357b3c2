// The launcher's patch procedure: the server's numbers read over the verified transport, the
// client's data folders emptied on a new data format, the updater brought up to date, and the
// version file written once at the end, so a failed run repeats everything next time.
#include "patcher/launcher/LauncherPatch.h"

#include "patcher/common/ExeDirectory.h"
#include "patcher/common/PatchErrors.h"
#include "patcher/common/PatchMessages.h"
#include "patcher/common/PatchSteps.h"
#include "patcher/launcher/LauncherDlg.h"

#include <kv/base/LastError.h>
#include <kv/win32/Registry.h>
#include <kv/win32/Shell.h>

#include <cstdio>
#include <cstring>
#include <memory>

bool DeleteFolder(const char* szPath) {
    if (!szPath || *szPath == '\0') return false;
    // The name list ends with a second NUL.
    const std::size_t nLength = std::strlen(szPath);
    auto pFrom = std::make_unique<char[]>(nLength + 2);
    std::memcpy(pFrom.get(), szPath, nLength);
    pFrom[nLength] = '\0';
    pFrom[nLength + 1] = '\0';
    SHFILEOPSTRUCTA op{};
    op.wFunc = FO_DELETE;
    op.pFrom = pFrom.get();
    op.fFlags = FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOERRORUI;
    return SHFileOperationA(&op) == 0;
}

bool DeleteOldClientFolders(const char* szFolder, const char** ppFirstLeft) {
    bool bAllGone = true;
    for (const char* szName : kOldClientFolders) {
        char szPath[1100];
        const int nLength = std::snprintf(szPath, sizeof szPath, "%s\\%s", szFolder, szName);
        // A cut path would name another folder: it counts as one that stayed.
        const bool bGone = nLength > 0 && static_cast<std::size_t>(nLength) < sizeof szPath && DeleteFolder(szPath);
        if (!bGone && bAllGone && ppFirstLeft) *ppFirstLeft = szName;
        bAllGone = bAllGone && bGone;
    }
    return bAllGone;
}

void DeleteOldRegistryKey() {
    constexpr const char* kKey = "Software\\Qelvix\\Korvane\\1.1";
    HKEY hKey = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, KEY_ALL_ACCESS, &hKey) != static_cast<LSTATUS>(ERROR_SUCCESS)) return;
    (void)RegDeleteKeyA(HKEY_LOCAL_MACHINE, kKey);
    (void)RegCloseKey(hKey);
}

namespace {

constexpr CArchiveRules kUpdaterArchive{false, "Cannot extract a zip file [%s] !"};

bool RunFormatStep(CLauncherDlg& dlg, CPatchSteps& steps) {
    CPatchVersion& local = dlg.m_LocalVersion;
    if (local.m_nFormat >= dlg.m_ServerVersion.m_nFormat) return true;
    // A new installation, or one without a readable version file, has nothing of an old format.
    if (local.m_nFormat != 0) {
        if (HWND hWnd = dlg.GetSafeHwnd()) (void)PostMessageA(hWnd, WM_PATCH_DELETING, 0, 0);
        const char* szLeft = "";
        if (!DeleteOldClientFolders(g_szExeDir, &szLeft))
            return steps.Fail(kPatchWriteFailed, "Cannot delete a folder [%s] !", szLeft);
    }
    local = CPatchVersion{};
    local.m_nFormat = dlg.m_ServerVersion.m_nFormat;
    return true;
}

}  // namespace

bool RunLauncherProcedure(CLauncherDlg& dlg) {
    CPatchSteps steps(dlg.m_Downloader, dlg.m_Zip, dlg.m_StatusQueue, dlg.m_nErrorCode, dlg.GetSafeHwnd());
    if (!steps.ReadServerVersion(dlg.m_ServerVersion)) return false;
    if (!RunFormatStep(dlg, steps)) return false;
    CPatchVersion& local = dlg.m_LocalVersion;
    const CPatchVersion& server = dlg.m_ServerVersion;
    if (local.m_nUpdater < server.m_nUpdater && !steps.ApplyArchive("updater.zip", kUpdaterArchive)) return false;
    // Also lowers a local number above the server's.
    local.m_nUpdater = server.m_nUpdater;
    return steps.WriteLocalVersion(local);
}
