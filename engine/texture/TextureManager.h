#pragma once
// A cache of textures loaded by file name (letter case ignored) that hands out indices. Several
// exist at once (interface, level, effects). The loading thread fills a level's manager while the
// main thread draws from it, so every look-up, load, add, removal and Clear takes the manager's
// lock; a texture pointer handed out stays valid after the lock is released because entries are
// heap objects that only their removal frees.
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/renderer/Resources.h"

class CRenderer;

class CTextureEntry {
public:
    int m_nPool = 1;              // the D3DPOOL of the texture's level 0
    std::string m_strName;        // the file name as passed in
    std::string m_strDirectory;   // the loading thread's current directory at load time
    std::unique_ptr<CBaseTexture> m_pTexture;
};

class CTextureManager {
public:
    CTextureManager() = default;
    CTextureManager(const CTextureManager&) = delete;
    CTextureManager& operator=(const CTextureManager&) = delete;
    virtual ~CTextureManager();

    // Each returns the entry's index, or -1 when the file cannot be turned into a texture (no
    // entry is made then). A name already present returns its index whatever was asked for.
    // Names are relative to the calling thread's current directory.
    [[nodiscard]] int LoadTexture(CRenderer* pRenderer, const char* szName);
    // Usage before mip levels; -1 for nWidth, nHeight, nMipLevels, nFilter, nMipFilter means
    // D3DX_DEFAULT. Disk files only.
    [[nodiscard]] int LoadTextureEx(CRenderer* pRenderer, const char* szName, int nWidth, int nHeight,
                                    DWORD dwUsage, int nMipLevels, D3DFORMAT format, D3DPOOL pool, int nFilter,
                                    int nMipFilter);
    // Disk files only.
    [[nodiscard]] int LoadCubeTexture(CRenderer* pRenderer, const char* szName);

    // Null for an index out of range.
    [[nodiscard]] CBaseTexture* GetTexture(int nIndex);
    [[nodiscard]] CBaseTexture* FindTexture(const char* szName);
    [[nodiscard]] int FindIndex(const char* szName);
    // Takes ownership of pTexture; returns the new index.
    int AddEntry(CBaseTexture* pTexture, int nPool, const char* szName, const char* szDirectory);
    // Later entries move down by one. False for an index out of range.
    bool RemoveTexture(int nIndex);
    // Removes every entry, last first.
    void Clear();
    [[nodiscard]] int GetCount();
    // Copies what an entry records about its load; false for an index out of range.
    [[nodiscard]] bool DescribeEntry(int nIndex, int& nPool, std::string& strName, std::string& strDirectory);

private:
    // The shared steps of the three loaders; create returns the loaded texture or null.
    int Load(const char* szName, const std::function<std::unique_ptr<CBaseTexture>()>& create);
    int FindIndexLocked(const char* szName) const;
    int AddEntryLocked(CBaseTexture* pTexture, int nPool, const char* szName, const char* szDirectory);

    std::mutex m_lock;
    std::vector<std::unique_ptr<CTextureEntry>> m_entries;
};

// A new empty manager, or null when out of memory.
[[nodiscard]] CTextureManager* CreateTextureManager();
