/*
 * Prints a patch version file, or downloads a file and then tries to print it as one. Failures are
 * reported on the output stream along with the results, and the return value carries the outcome.
 */
#include "tools/kvdump/DumpPatch.h"

#include "patcher/common/HttpDownloader.h"
#include "patcher/common/PatchVersion.h"

#include <kv/crt/Stdio.h>
#include <kv/fs/Path.h>

#include <memory>
#include <string>

namespace kvdump {

namespace {

std::string PatchDumpPath(const char* szPath) {
    return szPath[0] == '/' ? platform::fs::NativeToWindows(szPath) : std::string(szPath);
}

}  // namespace

int DumpVersion(const char* szPath, FILE* pOut) {
    const std::string path = PatchDumpPath(szPath);
    FILE* pFile = kv_fopen(path.c_str(), "rb");
    if (!pFile) {
        std::fprintf(pOut, "version %s: cannot open the file\n", szPath);
        return 1;
    }
    CPatchVersion version;
    // The result is kept until after the print, so an incomplete file still shows the fields as
    // they stand, marked incomplete, and gives 1.
    const int nResult = ReadVersionFile(pFile, version, 0);
    std::fclose(pFile);
    std::fprintf(pOut, "version %s: Format %u, Launcher %u, Updater %u, Client %u, Sub %u, Option %u (%s)\n",
                 szPath, version.m_nFormat, version.m_nLauncher, version.m_nUpdater, version.m_nClient,
                 version.m_nSub, version.m_nOption, nResult == 1 ? "complete" : "incomplete");
    return nResult == 1 ? 0 : 1;
}

int FetchPatchFile(const char* szUrl, const char* szOutPath, FILE* pOut) {
    const std::string path = PatchDumpPath(szOutPath);
    auto downloader = std::make_unique<CHttpDownloader>(EPatchProgram::Updater);
    const bool bOk = downloader->Download(szUrl, path.c_str(), nullptr);
    std::fprintf(pOut, "fetch %s -> %s: %s\n", szUrl, szOutPath, bOk ? "ok" : "failed");
    // Sizes and the last response are printed for failed downloads too, where they tell how far
    // the transfer got.
    std::fprintf(pOut, "size: announced %lld, received %lld\n",
                 static_cast<long long>(downloader->m_nTotalSize),
                 static_cast<long long>(downloader->m_nDoneSize));
    std::fprintf(pOut, "last response: %lu %s\n", static_cast<unsigned long>(downloader->m_dwLastError),
                 downloader->m_szLastError);
    // A successful download returns 0 whatever the version dump says, since the fetched file need
    // not be a version file.
    if (!bOk) return 1;
    (void)DumpVersion(szOutPath, pOut);
    return 0;
}

}  // namespace kvdump
