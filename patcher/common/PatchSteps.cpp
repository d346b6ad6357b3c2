/*
 * Carries out the steps of a patch run: reading both version files, applying archives and
 * recording the new local version. Server files pass through Fetch, which stores them under their
 * own name in the current folder, while extraction and the local version read use g_szExeDir. The
 * worker's current folder must therefore be g_szExeDir for the working files to land in the
 * installation. Failures leave a text in m_queue and a code in m_nErrorCode, and the false result
 * tells the caller to stop.
 */
#include "patcher/common/PatchSteps.h"

#include "patcher/common/ExeDirectory.h"
#include "patcher/common/HttpDownloader.h"
#include "patcher/common/PatchErrors.h"
#include "patcher/common/PatchUrl.h"
#include "patcher/common/PatchVersion.h"
#include "patcher/common/StatusQueue.h"
#include "patcher/common/ZipReader.h"

#include <kv/crt/Stdio.h>
#include <kv/fs/FileOps.h>
#include <kv/mfc/Exception.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr uint32_t kPatchPieceSize = 65535;

// True when the last three characters of szName are "fnt", in that case.
bool IsFontFileName(const char* szName) {
    // The length test keeps memcmp from reading before a short name. "a.fnt" matches, "a.FNT" does
    // not.
    const std::size_t nLength = std::strlen(szName);
    return nLength >= 3 && std::memcmp(szName + nLength - 3, "fnt", 3) == 0;
}

}  // namespace

void LoadLocalVersionFile(CPatchVersion& local) {
    local.Clear();
    const std::string path = std::string(g_szExeDir) + "\\version.cfg";
    FILE* pFile = kv_fopen(path.c_str(), "rt");
    if (!pFile) return;
    // A read that fails midway may have set some numbers already, so they are cleared again.
    if (ReadVersionFile(pFile, local, 0) == 0) local.Clear();
    std::fclose(pFile);
}

void DeleteWorkingFile(const char* szName) {
    if (DeleteFileA(szName)) return;
    const DWORD dwAttributes = GetFileAttributesA(szName);
    // INVALID_FILE_ATTRIBUTES has every bit set and would pass the directory test by itself, so it
    // is ruled out first.
    if (dwAttributes != INVALID_FILE_ATTRIBUTES && (dwAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        (void)RemoveDirectoryA(szName);
}

bool CPatchSteps::Fail(int nCode, const char* szFormat, const char* szName) {
    // The text is queued before the code is set, so a dialog that sees the code can already find
    // its message.
    m_queue.PushFormatted(szFormat, szName);
    m_nErrorCode = nCode;
    return false;
}

bool CPatchSteps::Fetch(const char* szFile) {
    char szUrl[patcher::kPatchUrlBytes];
    (void)patcher::JoinPatchUrl(szUrl, patcher::GetPatchBaseUrl(), szFile);  // empty: refused below
    if (m_downloader.Download(szUrl, szFile, m_hNotify)) return true;
    return Fail(kPatchDownloadFailed, "Cannot get a file [%s] !", szFile);
}

bool CPatchSteps::ReadServerVersion(CPatchVersion& server) {
    constexpr const char* kName = "vs.zip";
    if (!Fetch(kName)) {
        DeleteWorkingFile(kName);
        return false;
    }
    bool bRead = false;
    FILE* pFile = kv_fopen(kName, "rt");
    if (!pFile)
        (void)Fail(kPatchOpenFailed, "Cannot open a file [%s] !", kName);
    else if (ReadVersionFile(pFile, server, 0) == 0)
        (void)Fail(kPatchReadFailed, "Cannot read a file [%s] !", kName);
    else
        bRead = true;
    // All three outcomes meet here, and the file is closed before the delete because Windows does
    // not delete a file held open this way.
    if (pFile) std::fclose(pFile);
    DeleteWorkingFile(kName);
    return bRead;
}

bool CPatchSteps::WriteLocalVersion(const CPatchVersion& local) {
    // WriteVersionFile reports failure as 0.
    if (WriteVersionFile(local) != 0) return true;
    m_queue.Push("Cannot write to a local version file !");
    m_nErrorCode = kPatchWriteFailed;
    return false;
}

bool CPatchSteps::ApplyArchive(const char* szArchive, const CArchiveRules& rules) {
    if (!Fetch(szArchive)) return false;
    bool bOpened = false;
    try {
        bOpened = m_zip.Open(szArchive, 0, 0);
    } catch (CException* e) {
        // An MFC exception caught by pointer belongs to the handler, which frees it with Delete.
        // bOpened is still false, so the throw joins the ordinary open failure below.
        e->Delete();
    }
    if (!bOpened) {
        // Close also after an Open that threw, so the archive is not held.
        m_zip.Close(false);
        DeleteWorkingFile(szArchive);
        return Fail(kPatchArchiveFailed, "Cannot open a zip file [%s] !", szArchive);
    }
    // Entries are unpacked in index order, and the first failure ends the step. Files already
    // unpacked are not rolled back here.
    for (int i = 0; i < m_zip.GetCount(); ++i) {
        bool bExtracted = false;
        try {
            bExtracted =
                m_zip.ExtractFile(static_cast<uint16_t>(i), g_szExeDir, m_hNotify, true, nullptr, kPatchPieceSize);
        } catch (CException* e) {
            e->Delete();
            // The reader has to let go of the archive before it can be deleted.
            m_zip.Close(false);
            DeleteWorkingFile(szArchive);
            return Fail(kPatchArchiveFailed, rules.szThrowMessage, szArchive);
        }
        // A false result fails every archive, the programs' own too: a half-written file must not
        // be taken for a finished step.
        if (!bExtracted) {
            m_zip.Close(false);
            DeleteWorkingFile(szArchive);
            return Fail(kPatchArchiveFailed, "Cannot extract a zip file [%s] !", szArchive);
        }
        if (rules.bQueueNames && !IsFontFileName(m_zip.m_szCurrentFile)) m_queue.Push(m_zip.m_szCurrentFile);
    }
    m_zip.Close(false);
    DeleteWorkingFile(szArchive);
    return true;
}
