// Opening: a loose file in the calling thread's folder wins; otherwise the first mounted pack
// that holds the name has its entry extracted into that folder, so that code which opens files by
// name finds the same content. A folder that cannot be written (a read-only installation) has the
// copy made in the per-user cache instead; code that opens by name then asks the data file for
// the copy's path (CDataFile::ReadablePath). Two open files of one copy share it: it is written
// once and deleted when the last of them closes.
#include "engine/file/CompressFile.h"
#include "engine/file/DataManager.h"
#include "engine/file/DiskFile.h"
#include "engine/file/PackEntry.h"
#include "engine/file/PackFile.h"

#include <kv/fs/CurrentDir.h>
#include <kv/fs/FileOps.h>
#include <kv/fs/Path.h>
#include <kv/fs/UserCache.h>
#include <kv/win32/MessageBox.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

// The calling thread's folder joined with a relative name, as the loose-file path.
bool ThreadPath(const char* szName, std::string& path) {
    char szDir[CDataManager::kPathSize];
    const DWORD nLength = GetCurrentDirectoryA(sizeof szDir, szDir);
    if (nLength == 0 || nLength >= sizeof szDir) return false;
    path.assign(szDir, nLength);
    path += '\\';
    path += szName;
    return true;
}

bool IsLooseFile(const std::string& path) {
    const DWORD nAttributes = GetFileAttributesA(path.c_str());
    return nAttributes != INVALID_FILE_ATTRIBUTES && (nAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// Through the platform layer, so its cached folder listings learn of the deletion at once.
void RemoveNative(const std::string& native) {
    (void)DeleteFileA(platform::fs::NativeToWindows(native).c_str());
}

bool IsBelow(const std::string& native, const std::string& folder) {
    return native.size() > folder.size() && native.compare(0, folder.size(), folder) == 0 &&
           native[folder.size()] == '/';
}

// Removes the empty folders from folder up to and including korvane, stopping at the first that
// still holds something (another copy, or files that are not ours).
void PruneCacheFolders(std::string folder, const std::string& korvane) {
    while (folder == korvane || IsBelow(folder, korvane)) {
        if (!RemoveDirectoryA(platform::fs::NativeToWindows(folder).c_str())) return;
        if (folder == korvane) return;
        folder.resize(folder.rfind('/'));
    }
}

// Every folder of native below the first one that exists, made; false when one cannot be.
bool MakeFolders(const std::string& native) {
    for (std::size_t i = 1; i <= native.size(); ++i) {
        if (i != native.size() && native[i] != '/') continue;
        const std::string win = platform::fs::NativeToWindows(native.substr(0, i));
        if (CreateDirectoryA(win.c_str(), nullptr)) continue;
        const DWORD nAttributes = GetFileAttributesA(win.c_str());
        if (nAttributes == INVALID_FILE_ATTRIBUTES || (nAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
            return false;
    }
    return true;
}

// The folder of the cache that stands for szFolder: this process's folder of the installation,
// then szFolder's path below the installation root (a folder outside it goes under "outside").
bool CacheFolderFor(const char* szBaseDir, const char* szFolder, platform::fs::CUserCacheFolder& cache,
                    std::string& folderNative) {
    if (!platform::fs::InstallationCacheFolder(szBaseDir, cache)) return false;
    std::string base, folder;
    if (!platform::fs::ToNative(szBaseDir, base) || !platform::fs::ToNative(szFolder, folder)) return false;
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    folderNative = cache.process;
    if (IsBelow(folder, base))
        folderNative += folder.substr(base.size());
    else if (folder != base)
        folderNative += "/outside" + folder;
    return true;
}

}  // namespace

CDataFile* CDataManager::shareCopy(const std::string& copyNative, CSharedCopy& copy) {
    auto pFile = std::make_unique<CCompressFile>();
    (void)pFile->initialize(this, copy.m_pPack, copy.m_pEntry);
    if (!pFile->openCopy(platform::fs::NativeToWindows(copyNative).c_str()).isSuccess()) return nullptr;
    ++copy.m_nOpenFiles;
    return pFile.release();
}

CDataFile* CDataManager::openFile(const char* szName) {
    if (szName == nullptr || szName[0] == '\0') return nullptr;
    std::unique_lock<std::mutex> lock(m_copyLock);
    // A packed file that can be written neither beside the installation's files nor into the
    // user's cache cannot be read at all: the player is told so, and where, once (the caller's own
    // "cannot find" names only the file). The box waits outside the lock: it may run on the main
    // thread while this is the loading thread.
    const auto refuse = [&](const char* szFile, const char* szFolder,
                            const std::string& cacheFolder) -> CDataFile* {
        if (m_bCacheRefusalTold) return nullptr;
        m_bCacheRefusalTold = true;
        std::string folderNative;
        if (!platform::fs::Resolve(szFolder, folderNative)) folderNative = szFolder;
        char szText[1024];
        std::snprintf(szText, sizeof szText,
                      "\"%s\" is packed and has to be unpacked before it can be read, but neither the "
                      "installation folder %s nor the cache %s can be written. Make one of them writable "
                      "and free space there (or set XDG_CACHE_HOME to a writable folder), then start again.",
                      szFile, folderNative.c_str(),
                      cacheFolder.empty() ? "(no cache folder: neither XDG_CACHE_HOME nor HOME is set)"
                                          : cacheFolder.c_str());
        lock.unlock();
        std::fprintf(stderr, "%s\n", szText);
        MessageBoxA(nullptr, szText, "Error", MB_ICONERROR);
        return nullptr;
    };

    // A copy that open files read right now looks loose on disk, but it is still the pack's.
    std::string native;
    if (platform::fs::Resolve(szName, native)) {
        const auto shared = m_copies.find(native);
        if (shared != m_copies.end()) return shareCopy(shared->first, shared->second);
    }

    std::string loosePath;
    if (!ThreadPath(szName, loosePath)) return nullptr;
    if (IsLooseFile(loosePath)) {
        auto pFile = std::make_unique<CDiskFile>();
        if (!pFile->open(this, loosePath.c_str()).isSuccess()) return nullptr;
        return pFile.release();
    }

    for (CPackFile* pPack = m_pFirstPack; pPack != nullptr; pPack = pPack->m_pNextPack) {
        CPackEntry* pEntry = pPack->findEntry(szName);
        if (pEntry == nullptr) continue;
        char szFolder[kPathSize];
        const DWORD nLength = GetCurrentDirectoryA(sizeof szFolder, szFolder);
        if (nLength == 0 || nLength >= sizeof szFolder) return nullptr;
        std::string place;
        if (!platform::fs::Resolve(std::string(szFolder) + "\\" + pEntry->m_szName, place)) return nullptr;
        // A copy in the cache does not show in the caller's folder: it is found by where it stands.
        for (auto& [copyNative, shared] : m_copies)
            if (!shared.m_cacheKorvane.empty() && shared.m_placeNative == place)
                return shareCopy(copyNative, shared);

        auto pFile = std::make_unique<CCompressFile>();
        // A failed initialize leaves a file that reads as empty through read(); its stream,
        // the copy, still carries the content.
        (void)pFile->initialize(this, pPack, pEntry);
        std::string copyPath = pEntry->m_szName;  // relative to the caller's folder
        std::string cacheKorvane;
        if (!pPack->extractEntry(pEntry, szFolder).isSuccess()) {
            // The caller's folder takes no copy: the installation's cache in the user's folders does,
            // for a folder that exists (a data folder that is not there opens nothing).
            const DWORD nAttributes = GetFileAttributesA(szFolder);
            if (nAttributes == INVALID_FILE_ATTRIBUTES || (nAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
                return nullptr;
            platform::fs::CUserCacheFolder cache;
            std::string cacheFolder;
            if (m_szBaseDir[0] == '\0') return nullptr;
            if (!CacheFolderFor(m_szBaseDir, szFolder, cache, cacheFolder))
                return refuse(pEntry->m_szName, szFolder, std::string());
            const std::string cacheFolderWin = platform::fs::NativeToWindows(cacheFolder);
            if (!MakeFolders(cacheFolder) ||
                !pPack->extractEntry(pEntry, cacheFolderWin.c_str()).isSuccess()) {
                PruneCacheFolders(cacheFolder, cache.korvane);
                return refuse(pEntry->m_szName, szFolder, cache.installation);  // no partial copy is left
            }
            copyPath = cacheFolderWin + "\\" + pEntry->m_szName;
            cacheKorvane = cache.korvane;
        }
        std::string copyNative;
        if (!platform::fs::Resolve(copyPath, copyNative) || !pFile->openCopy(copyPath.c_str()).isSuccess()) {
            if (!copyNative.empty()) RemoveNative(copyNative);
            if (!cacheKorvane.empty() && !copyNative.empty())
                PruneCacheFolders(copyNative.substr(0, copyNative.rfind('/')), cacheKorvane);
            return nullptr;
        }
        m_copies[copyNative] = CSharedCopy{1, pPack, pEntry, place, cacheKorvane};
        return pFile.release();
    }
    return nullptr;
}

CError CDataManager::closeFile(CDataFile* pFile) {
    if (pFile == nullptr) return CError(1, 0, "Error try to close a null file");
    const CError result = pFile->finalize();
    delete pFile;
    return result;
}

bool CDataManager::releaseCopy(const std::string& copyNativePath) {
    std::lock_guard<std::mutex> lock(m_copyLock);
    const auto shared = m_copies.find(copyNativePath);
    if (shared == m_copies.end()) return false;
    if (--shared->second.m_nOpenFiles == 0) {
        RemoveNative(copyNativePath);
        if (!shared->second.m_cacheKorvane.empty())
            PruneCacheFolders(copyNativePath.substr(0, copyNativePath.rfind('/')),
                              shared->second.m_cacheKorvane);
        m_copies.erase(shared);
    }
    return true;
}
