// The updater's patch procedure: the installation brought from the numbers of "version.cfg" up
// to the server's, archive by archive, with the version file written after every completed step
// so an interrupted run resumes where it stopped.
#include "patcher/updater/UpdaterPatch.h"

#include "patcher/common/ExeDirectory.h"
#include "patcher/common/PatchErrors.h"
#include "patcher/common/PatchUrl.h"
#include "patcher/updater/UpdaterDlg.h"

#include <kv/crt/Stdio.h>
#include <kv/fs/FileOps.h>
#include <kv/mfc/Exception.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

constexpr uint32_t kUpdaterPieceSize = 65535;

// How an archive step treats its entries.
struct CArchiveRules {
    bool bQueueNames;            // queue the name of every extracted entry (but font files)
    const char* szThrowMessage;  // queued when extracting an entry throws
};

constexpr CArchiveRules kPatchArchive{true, "Exception extract a zip file [%s] !"};
constexpr CArchiveRules kLauncherArchive{false, "Cannot extract a zip file [%s] !"};

// True when the last three characters of szName are "fnt", in that case.
bool IsFontFileName(const char* szName) {
    const std::size_t nLength = std::strlen(szName);
    return nLength >= 3 && std::memcmp(szName + nLength - 3, "fnt", 3) == 0;
}

// Removes a working file of the procedure from the current folder (the installation). An
// archive may have made the name a folder; an empty one goes too.
void DeleteWorkingFile(const char* szName) {
    if (DeleteFileA(szName)) return;
    const DWORD dwAttributes = GetFileAttributesA(szName);
    if (dwAttributes != INVALID_FILE_ATTRIBUTES && (dwAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        (void)RemoveDirectoryA(szName);
}

class CUpdaterPatchRun {
public:
    explicit CUpdaterPatchRun(CUpdaterDlg& dlg) : m_dlg(dlg) {}
    bool Run();

private:
    bool Fail(int nCode, const char* szFormat, const char* szName);
    bool Fetch(const char* szFile);
    bool ReadServerVersion();
    bool WriteLocalVersion();
    bool ApplyArchive(const char* szArchive, const CArchiveRules& rules);
    bool RunOptionStep();
    bool RunClientStep();
    [[nodiscard]] HWND NotifyWindow() const { return m_dlg.GetSafeHwnd(); }

    CUpdaterDlg& m_dlg;
};

// Queues the message (szName in place of %s), leaves the code, and gives false for the caller.
bool CUpdaterPatchRun::Fail(int nCode, const char* szFormat, const char* szName) {
    m_dlg.m_StatusQueue.PushFormatted(szFormat, szName);
    m_dlg.m_nErrorCode = nCode;
    return false;
}

// Downloads the server's file into the same name here. The downloader leaves no file on failure.
bool CUpdaterPatchRun::Fetch(const char* szFile) {
    char szUrl[patcher::kPatchUrlBytes];
    (void)patcher::JoinPatchUrl(szUrl, patcher::GetPatchBaseUrl(), szFile);  // empty: refused below
    if (m_dlg.m_Downloader.Download(szUrl, szFile, NotifyWindow())) return true;
    return Fail(kPatchDownloadFailed, "Cannot get a file [%s] !", szFile);
}

bool CUpdaterPatchRun::ReadServerVersion() {
    constexpr const char* kName = "vs.zip";
    if (!Fetch(kName)) {
        DeleteWorkingFile(kName);
        return false;
    }
    bool bRead = false;
    FILE* pFile = kv_fopen(kName, "rt");
    if (!pFile)
        (void)Fail(kPatchOpenFailed, "Cannot open a file [%s] !", kName);
    else if (ReadVersionFile(pFile, m_dlg.m_ServerVersion, 0) == 0)
        (void)Fail(kPatchReadFailed, "Cannot read a file [%s] !", kName);
    else
        bRead = true;
    if (pFile) std::fclose(pFile);
    DeleteWorkingFile(kName);
    return bRead;
}

bool CUpdaterPatchRun::WriteLocalVersion() {
    if (WriteVersionFile(m_dlg.m_LocalVersion) != 0) return true;
    m_dlg.m_StatusQueue.Push("Cannot write to a local version file !");
    m_dlg.m_nErrorCode = kPatchWriteFailed;
    return false;
}

// Fetches the archive, unpacks every entry below g_szExeDir with its stored path, then deletes
// it. Every failure closes the archive, queues its message, leaves 5200 (5100 for the download)
// and deletes the archive.
bool CUpdaterPatchRun::ApplyArchive(const char* szArchive, const CArchiveRules& rules) {
    if (!Fetch(szArchive)) return false;
    CZipReader& zip = m_dlg.m_Zip;
    bool bOpened = false;
    try {
        bOpened = zip.Open(szArchive, 0, 0);
    } catch (CException* e) {
        e->Delete();
    }
    if (!bOpened) {
        // Close also after an Open that threw, so the archive is not held.
        zip.Close(false);
        DeleteWorkingFile(szArchive);
        return Fail(kPatchArchiveFailed, "Cannot open a zip file [%s] !", szArchive);
    }
    for (int i = 0; i < zip.GetCount(); ++i) {
        bool bExtracted = false;
        try {
            bExtracted = zip.ExtractFile(static_cast<uint16_t>(i), g_szExeDir, NotifyWindow(), true, nullptr,
                                         kUpdaterPieceSize);
        } catch (CException* e) {
            e->Delete();
            zip.Close(false);
            DeleteWorkingFile(szArchive);
            return Fail(kPatchArchiveFailed, rules.szThrowMessage, szArchive);
        }
        // A false result fails every archive, the launcher's too: a half-written file must not be
        // taken for a finished step.
        if (!bExtracted) {
            zip.Close(false);
            DeleteWorkingFile(szArchive);
            return Fail(kPatchArchiveFailed, "Cannot extract a zip file [%s] !", szArchive);
        }
        if (rules.bQueueNames && !IsFontFileName(zip.m_szCurrentFile))
            m_dlg.m_StatusQueue.Push(zip.m_szCurrentFile);
    }
    zip.Close(false);
    DeleteWorkingFile(szArchive);
    return true;
}

// The option archive carries "vs.tmp", whose Client number says where it brings the client.
bool CUpdaterPatchRun::RunOptionStep() {
    CPatchVersion& local = m_dlg.m_LocalVersion;
    if (local.m_nClient >= m_dlg.m_ServerVersion.m_nOption) return true;
    m_dlg.m_nArchiveCount = 1;
    m_dlg.m_nArchiveIndex = 0;
    if (!ApplyArchive("optpatch.zip", kPatchArchive)) return false;

    constexpr const char* kName = "vs.tmp";
    FILE* pFile = kv_fopen(kName, "rt");
    CPatchVersion optionVersion;
    const uint16_t nNewClient =
        pFile && ReadVersionFile(pFile, optionVersion, 0) == 1 ? optionVersion.m_nClient : 0;
    bool bWritten = true;
    if (local.m_nClient < nNewClient) {
        local.m_nClient = nNewClient;
        local.m_nSub = 0;
        bWritten = WriteLocalVersion();
    }
    if (pFile) std::fclose(pFile);
    DeleteWorkingFile(kName);
    return bWritten;
}

// One archive per client number, from the local one up to the server's, each recorded at once.
bool CUpdaterPatchRun::RunClientStep() {
    CPatchVersion& local = m_dlg.m_LocalVersion;
    const unsigned nServerClient = m_dlg.m_ServerVersion.m_nClient;
    // Never below 0: a local client ahead of the server fetches nothing.
    m_dlg.m_nArchiveCount = std::max(0, static_cast<int>(nServerClient) - static_cast<int>(local.m_nClient));
    m_dlg.m_nArchiveIndex = 0;
    for (unsigned n = local.m_nClient; n < nServerClient; ++n) {
        local.m_nSub = 0;
        ++m_dlg.m_nArchiveIndex;
        char szArchive[64];
        (void)std::snprintf(szArchive, sizeof szArchive, "PF_%d_%u.zip", local.m_nFormat, n);
        if (!ApplyArchive(szArchive, kPatchArchive)) return false;
        local.m_nClient = static_cast<uint16_t>(n + 1);
        local.m_nSub = 0;
        if (!WriteLocalVersion()) return false;
    }
    return true;
}

bool CUpdaterPatchRun::Run() {
    if (!ReadServerVersion()) return false;
    if (!RunOptionStep()) return false;
    if (!RunClientStep()) return false;

    CPatchVersion& local = m_dlg.m_LocalVersion;
    const CPatchVersion& server = m_dlg.m_ServerVersion;
    if (local.m_nSub < server.m_nSub) {
        char szArchive[64];
        (void)std::snprintf(szArchive, sizeof szArchive, "Sub%d.zip", server.m_nSub);
        if (!ApplyArchive(szArchive, kPatchArchive)) return false;
        local.m_nSub = server.m_nSub;
        if (!WriteLocalVersion()) return false;
    }
    if (local.m_nLauncher < server.m_nLauncher && !ApplyArchive("launcher.zip", kLauncherArchive))
        return false;
    // Also lowers a local number above the server's.
    local.m_nLauncher = server.m_nLauncher;
    return WriteLocalVersion();
}

}  // namespace

bool RunUpdaterProcedure(CUpdaterDlg& dlg) {
    return CUpdaterPatchRun(dlg).Run();
}
