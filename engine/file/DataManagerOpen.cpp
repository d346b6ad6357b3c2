// Opening: a loose file in the calling thread's folder wins; otherwise the first mounted pack
// that holds the name has its entry extracted into that folder, so that code which opens files by
// name finds the same content. Two open files of one copy share it: it is written once and
// deleted when the last of them closes.
#include "engine/file/CompressFile.h"
#include "engine/file/DataManager.h"
#include "engine/file/DiskFile.h"
#include "engine/file/PackFile.h"

#include <kv/fs/CurrentDir.h>
#include <kv/fs/FileOps.h>
#include <kv/fs/Path.h>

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

}  // namespace

CDataFile* CDataManager::openFile(const char* szName) {
    if (szName == nullptr || szName[0] == '\0') return nullptr;
    std::lock_guard<std::mutex> lock(m_copyLock);

    // A copy that open files read right now looks loose on disk, but it is still the pack's.
    std::string native;
    if (platform::fs::Resolve(szName, native)) {
        const auto shared = m_copies.find(native);
        if (shared != m_copies.end()) {
            auto pFile = std::make_unique<CCompressFile>();
            (void)pFile->initialize(this, shared->second.m_pPack, shared->second.m_pEntry);
            if (!pFile->openCopy(shared->second.m_pEntry->m_szName).isSuccess()) return nullptr;
            ++shared->second.m_nOpenFiles;
            return pFile.release();
        }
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
        auto pFile = std::make_unique<CCompressFile>();
        // A failed initialize leaves a file that reads as empty through read(); its stream,
        // the copy, still carries the content.
        (void)pFile->initialize(this, pPack, pEntry);
        const CError extracted = pPack->extractEntry(pEntry, szFolder);
        if (!extracted.isSuccess()) return nullptr;  // the extraction left no partial copy
        std::string copyNative;
        if (!platform::fs::Resolve(pEntry->m_szName, copyNative) ||
            !pFile->openCopy(pEntry->m_szName).isSuccess()) {
            if (!copyNative.empty()) RemoveNative(copyNative);
            return nullptr;
        }
        m_copies[copyNative] = CSharedCopy{1, pPack, pEntry};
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
        m_copies.erase(shared);
    }
    return true;
}
