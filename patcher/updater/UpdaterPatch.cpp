// The updater's patch procedure: the installation brought from the numbers of "version.cfg" up
// to the server's, archive by archive, with the version file written after every completed step
// so an interrupted run resumes where it stopped.
#include "patcher/updater/UpdaterPatch.h"

#include "patcher/common/PatchSteps.h"
#include "patcher/updater/UpdaterDlg.h"

#include <kv/crt/Stdio.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace {

constexpr CArchiveRules kPatchArchive{true, "Exception extract a zip file [%s] !"};
constexpr CArchiveRules kLauncherArchive{false, "Cannot extract a zip file [%s] !"};

class CUpdaterPatchRun {
public:
    explicit CUpdaterPatchRun(CUpdaterDlg& dlg)
        : m_dlg(dlg),
          m_steps(dlg.m_Downloader, dlg.m_Zip, dlg.m_StatusQueue, dlg.m_nErrorCode, dlg.GetSafeHwnd()) {}
    bool Run();

private:
    bool WriteLocalVersion() { return m_steps.WriteLocalVersion(m_dlg.m_LocalVersion); }
    bool ApplyArchive(const char* szArchive, const CArchiveRules& rules) {
        return m_steps.ApplyArchive(szArchive, rules);
    }
    bool RunOptionStep();
    bool RunClientStep();

    CUpdaterDlg& m_dlg;
    CPatchSteps m_steps;
};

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
    if (!m_steps.ReadServerVersion(m_dlg.m_ServerVersion)) return false;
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
