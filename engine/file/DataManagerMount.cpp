// Mounting: the packs of every data folder, in folder order and, within a folder, in the sorted
// order of its listing. The first mounted pack that holds a name answers for it.
#include "engine/file/DataFolders.h"
#include "engine/file/DataManager.h"
#include "engine/file/PackFile.h"

#include <kv/fs/Find.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

// A CError message without its final newline, for a line on stderr.
int MessageLength(const CError& error) {
    const std::size_t nLength = std::strlen(error.m_szMessage);
    return static_cast<int>(nLength > 0 && error.m_szMessage[nLength - 1] == '\n' ? nLength - 1 : nLength);
}

}  // namespace

CDataManager::~CDataManager() {
    freePacks();
}

void CDataManager::freePacks() {
    while (m_pLastPack != nullptr) {
        CPackFile* pPack = m_pLastPack;
        m_pLastPack = pPack->m_pPrevPack;
        if (pPack->isInitialized()) (void)pPack->finalize();
        delete pPack;
    }
    m_pFirstPack = nullptr;
}

CError CDataManager::initialize(const char* szBaseDir) {
    // An initialised manager keeps its packs: another thread may be reading from them.
    if (isInitialized()) return CInitObject::initialize();
    m_szBaseDir[0] = '\0';
    freePacks();
    if (szBaseDir == nullptr) return CError();
    CError result = CInitObject::initialize();
    if (!result.isSuccess()) return result;
    if (std::strlen(szBaseDir) >= sizeof m_szBaseDir) {
        (void)CInitObject::finalize();
        return CError::Failure("CDataManager::initialize - folder longer than %d characters\n",
                               kPathSize - 1);
    }
    std::snprintf(m_szBaseDir, sizeof m_szBaseDir, "%s", szBaseDir);
    return mountAllPacks();
}

CError CDataManager::finalize() {
    if (m_szBaseDir[0] == '\0') return CError();
    (void)CInitObject::finalize();
    freePacks();
    m_szBaseDir[0] = '\0';
    return CError();
}

CError CDataManager::mountAllPacks() {
    for (int nFolder = 0; nFolder < kDataFolderCount; ++nFolder) {
        const char* szFolder = GetDataFolder(nFolder);
        if (szFolder == nullptr || szFolder[0] == '\0') continue;  // no table yet
        const std::string pattern = std::string(szFolder) + "*.fpk";
        WIN32_FIND_DATAA found{};
        HANDLE hFind = FindFirstFileA(pattern.c_str(), &found);
        if (hFind == INVALID_HANDLE_VALUE) continue;
        do {
            if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
                (void)mountPack(found.cFileName, szFolder);
        } while (FindNextFileA(hFind, &found));
        FindClose(hFind);
    }
    return CError();
}

CError CDataManager::mountPack(const char* szFileName, const char* szFolder) {
    if (szFileName == nullptr) return CError();
    const char* szDir = szFolder != nullptr ? szFolder : m_szBaseDir;
    char szPath[kPathSize];
    if (std::snprintf(szPath, sizeof szPath, "%s%s", szDir, szFileName) >= static_cast<int>(sizeof szPath)) {
        std::fprintf(stderr, "packs: %s%s skipped: the path is longer than %d characters\n", szDir,
                     szFileName, kPathSize - 1);
        return CError();
    }
    auto pPack = std::make_unique<CPackFile>();
    const CError opened = pPack->open(szPath);
    if (!opened.isSuccess()) {
        // A damaged pack, or a file that only carries the extension, adds no entries.
        std::fprintf(stderr, "packs: %s skipped: %.*s\n", szPath, MessageLength(opened), opened.m_szMessage);
        if (pPack->isInitialized()) (void)pPack->finalize();
        return CError();
    }
    CPackFile* pMounted = pPack.release();
    pMounted->m_pPrevPack = m_pLastPack;
    pMounted->m_pNextPack = nullptr;
    if (m_pLastPack != nullptr)
        m_pLastPack->m_pNextPack = pMounted;
    else
        m_pFirstPack = pMounted;
    m_pLastPack = pMounted;
    return CError();
}
