#include "game/system/ClanMark.h"

#include "engine/texture/TextureManager.h"
#include "game/services/ClanMarkTextures.h"
#include "game/services/GameRenderer.h"
#include "game/system/ClanMarkName.h"
#include "net/services/RoomServices.h"
#include "net/session/RoomRecords.h"

#include <kv/fs/FileOps.h>
#include <kv/win32/Handle.h>
#include <kv/win32/Thread.h>
#include <kv/wininet/UrlMon.h>

#include <cstdio>
#include <string>

namespace {

constexpr unsigned kThreadFailed = 0xFFFFFFFFu;

// The full Windows path of a mark's file; false when the name is refused.
bool ClanMarkPath(const CPlayerProfile& profile, std::string& path) {
    char szName[kClanMarkNameMax + 1];
    if (!ClanMarkFileName(profile.markUrl, szName)) return false;
    path = std::string(kClanMarkFolder) + "\\" + szName;
    return true;
}

// Makes each missing folder of kClanMarkFolder, from the drive's own folder down; true when the
// folder exists afterwards.
bool EnsureClanMarkFolder() {
    const std::string folder = kClanMarkFolder;
    for (std::size_t i = folder.find('\\');; i = folder.find('\\', i + 1)) {
        // "C:\" first: the drive map's folder itself may not be made yet.
        const std::string part = i == std::string::npos ? folder : folder.substr(0, i + 1);
        (void)CreateDirectoryA(part.c_str(), nullptr);  // an existing folder is fine
        if (i == std::string::npos) break;
    }
    const DWORD attributes = GetFileAttributesA(folder.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace

void DownloadClanMark(CPlayerProfile* pProfile) {
    if (pProfile) RunClanMarkDownload(pProfile);
}

unsigned ClanMarkDownloadThreadProc(void* pArg) {
    const auto* pProfile = static_cast<const CPlayerProfile*>(pArg);
    std::string path;
    if (!pProfile || !ClanMarkPath(*pProfile, path)) return kThreadFailed;
    // The URL is copied before the transfer, as the profile's record may be long.
    const std::string url = pProfile->markUrl;
    return URLDownloadToFileA(nullptr, url.c_str(), path.c_str(), 0, nullptr) == S_OK ? 0 : kThreadFailed;
}

void RunClanMarkDownload(CPlayerProfile* pProfile) {
    std::string path;
    if (!pProfile || !ClanMarkPath(*pProfile, path) || !EnsureClanMarkFolder()) return;
    const uintptr_t hThread = _beginthreadex(nullptr, 0, &ClanMarkDownloadThreadProc, pProfile, 0, nullptr);
    if (hThread == 0) return;
    const HANDLE h = reinterpret_cast<HANDLE>(hThread);
    DWORD dwExit = kThreadFailed;
    // No limit of its own: the transfer's total limit ends the worker.
    const bool bDone = WaitForSingleObject(h, INFINITE) == WAIT_OBJECT_0 && GetExitCodeThread(h, &dwExit);
    (void)CloseHandle(h);
    if (!bDone || dwExit != 0) return;

    CTextureManager* pTextures = GetClanMarkTextureManager();
    const int nIndex = pTextures ? pTextures->LoadTexture(GetGameRenderer(), path.c_str()) : -1;
    if (nIndex < 0) {
        (void)DeleteFileA(path.c_str());  // no picture: nothing of the server's answer stays
        return;
    }
    pProfile->markTexture = nIndex;
}
