/*
 * Keeps loaded textures in a vector guarded by one mutex and finds them by position or by name.
 * The three public loaders differ only in the function they hand to Load, which looks the name up,
 * creates the texture unlocked, then looks again before adding it. Functions ending in Locked
 * expect the caller to hold m_lock. The mutex is not recursive, so code holding it must call those
 * and not the public versions. Removal takes entries out under the lock and destroys them after
 * it.
 */
#include "engine/texture/TextureManager.h"

#include <kv/crt/StrCompat.h>
#include <kv/fs/CurrentDir.h>

#include <new>

// Clear fixes the order of destruction, which the vector's own destructor does not promise.
CTextureManager::~CTextureManager() { Clear(); }

// A linear scan that returns the lowest matching index. Only the name is compared, not the
// directory, so the same relative name loaded from two folders counts as one texture.
int CTextureManager::FindIndexLocked(const char* szName) const {
    if (!szName) return -1;
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (_stricmp(m_entries[i]->m_strName.c_str(), szName) == 0) return static_cast<int>(i);
    return -1;
}

// Does not look for duplicates; that is left to the caller. A null name or directory is stored as
// an empty string.
int CTextureManager::AddEntryLocked(CBaseTexture* pTexture, int nPool, const char* szName,
                                    const char* szDirectory) {
    auto pEntry = std::make_unique<CTextureEntry>();
    if (szName) pEntry->m_strName = szName;
    if (szDirectory) pEntry->m_strDirectory = szDirectory;
    pEntry->m_pTexture.reset(pTexture);
    pEntry->m_nPool = nPool;
    m_entries.push_back(std::move(pEntry));
    return static_cast<int>(m_entries.size()) - 1;
}

int CTextureManager::Load(const char* szName, const std::function<std::unique_ptr<CBaseTexture>()>& create) {
    if (!szName) return -1;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        const int nFound = FindIndexLocked(szName);
        // A hit returns before create runs, so the file is not read again.
        if (nFound >= 0) return nFound;
    }
    // The file is read without the lock so the main thread keeps drawing from this manager.
    std::unique_ptr<CBaseTexture> pTexture = create();
    // Nothing records the failure, so the next call with this name tries the file again.
    if (!pTexture) return -1;
    // 1 is D3DPOOL_MANAGED, kept when level 0 cannot be described.
    int nPool = 1;
    D3DSURFACE_DESC desc{};
    // The cast trusts m_nKind: create must return a CCubeTexture for the cube kind and a CTexture
    // for any other.
    const HRESULT hrDesc = pTexture->m_nKind == TEXTUREKIND_CUBE
                               ? static_cast<CCubeTexture*>(pTexture.get())->GetLevelDesc(0, &desc)
                               : static_cast<CTexture*>(pTexture.get())->GetLevelDesc(0, &desc);
    if (SUCCEEDED(hrDesc)) nPool = static_cast<int>(desc.Pool);
    char szDirectory[260] = {};
    // When the buffer is too small the call returns the size it needs, hence the >= test; the
    // directory is then recorded as empty.
    const DWORD nLength = GetCurrentDirectoryA(sizeof szDirectory, szDirectory);
    if (nLength == 0 || nLength >= sizeof szDirectory) szDirectory[0] = '\0';

    std::lock_guard<std::mutex> guard(m_lock);
    // Another thread may have loaded the same name meanwhile; the first entry wins.
    const int nFound = FindIndexLocked(szName);
    // The guard is destroyed before pTexture, so the surplus texture is freed after the lock is
    // released.
    if (nFound >= 0) return nFound;
    return AddEntryLocked(pTexture.release(), nPool, szName, szDirectory);
}

int CTextureManager::LoadTexture(CRenderer* pRenderer, const char* szName) {
    // Capturing by reference works because Load calls the function before it returns and does not
    // keep it.
    return Load(szName, [&]() -> std::unique_ptr<CBaseTexture> {
        auto pTexture = std::make_unique<CTexture>();
        if (FAILED(pTexture->CreateFromFile(pRenderer, szName))) return nullptr;
        return pTexture;
    });
}

int CTextureManager::LoadTextureEx(CRenderer* pRenderer, const char* szName, int nWidth, int nHeight,
                                   DWORD dwUsage, int nMipLevels, D3DFORMAT format, D3DPOOL pool, int nFilter,
                                   int nMipFilter) {
    return Load(szName, [&]() -> std::unique_ptr<CBaseTexture> {
        auto pTexture = std::make_unique<CTexture>();
        if (FAILED(pTexture->CreateFromFileEx(pRenderer, szName, nWidth, nHeight, dwUsage, nMipLevels, format,
                                              pool, nFilter, nMipFilter)))
            return nullptr;
        return pTexture;
    });
}

int CTextureManager::LoadCubeTexture(CRenderer* pRenderer, const char* szName) {
    return Load(szName, [&]() -> std::unique_ptr<CBaseTexture> {
        auto pTexture = std::make_unique<CCubeTexture>();
        if (FAILED(pTexture->CreateFromFile(pRenderer, szName))) return nullptr;
        return pTexture;
    });
}

CBaseTexture* CTextureManager::GetTexture(int nIndex) {
    std::lock_guard<std::mutex> guard(m_lock);
    if (nIndex < 0 || static_cast<size_t>(nIndex) >= m_entries.size()) return nullptr;
    return m_entries[static_cast<size_t>(nIndex)]->m_pTexture.get();
}

CBaseTexture* CTextureManager::FindTexture(const char* szName) {
    std::lock_guard<std::mutex> guard(m_lock);
    const int nIndex = FindIndexLocked(szName);
    // Search and fetch share one lock. Calling FindIndex and then GetTexture would let a removal
    // in between shift the index to another texture.
    return nIndex < 0 ? nullptr : m_entries[static_cast<size_t>(nIndex)]->m_pTexture.get();
}

int CTextureManager::FindIndex(const char* szName) {
    std::lock_guard<std::mutex> guard(m_lock);
    return FindIndexLocked(szName);
}

// Unlike Load, this adds a second entry when the name is already present, and look-ups by name
// keep finding the earlier one.
int CTextureManager::AddEntry(CBaseTexture* pTexture, int nPool, const char* szName, const char* szDirectory) {
    std::lock_guard<std::mutex> guard(m_lock);
    return AddEntryLocked(pTexture, nPool, szName, szDirectory);
}

// Indices held elsewhere go stale: with five entries, removing 2 turns 3 and 4 into 2 and 3.
bool CTextureManager::RemoveTexture(int nIndex) {
    std::unique_ptr<CTextureEntry> pGone;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (nIndex < 0 || static_cast<size_t>(nIndex) >= m_entries.size()) return false;
        pGone = std::move(m_entries[static_cast<size_t>(nIndex)]);
        // The move left a null slot, so the erase has to happen under the same lock, before
        // GetTexture could dereference it.
        m_entries.erase(m_entries.begin() + nIndex);
    }
    return true;  // the entry and its texture go here, outside the lock
}

void CTextureManager::Clear() {
    std::vector<std::unique_ptr<CTextureEntry>> gone;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // After the swap other threads see an empty manager while the old entries are still being
        // freed.
        gone.swap(m_entries);
    }
    while (!gone.empty()) gone.pop_back();  // last first
}

int CTextureManager::GetCount() {
    std::lock_guard<std::mutex> guard(m_lock);
    return static_cast<int>(m_entries.size());
}

// Copies the strings because a reference could dangle once the lock is released. The outputs are
// untouched when the result is false.
bool CTextureManager::DescribeEntry(int nIndex, int& nPool, std::string& strName, std::string& strDirectory) {
    std::lock_guard<std::mutex> guard(m_lock);
    if (nIndex < 0 || static_cast<size_t>(nIndex) >= m_entries.size()) return false;
    const CTextureEntry& entry = *m_entries[static_cast<size_t>(nIndex)];
    nPool = entry.m_nPool;
    strName = entry.m_strName;
    strDirectory = entry.m_strDirectory;
    return true;
}

CTextureManager* CreateTextureManager() { return new (std::nothrow) CTextureManager(); }
