#pragma once
// Strings rendered into texture pages: each font's cache copies the glyph coverage of every new
// string side by side into a 512 x 512 staging bitmap, band after band, uploads the written rows
// into a page texture (A4R4G4B4), and draws a cached string as one quad per band it occupies.
// The pages form a ring that grows by one page when a batch (the draws between two flushes of the
// font) needs more pages than it has. Main thread only.
#include <kv/base/ThreadRole.h>
#include <kv/base/Win32Types.h>

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

class CGUIFontData;
class CRectangle;
class CRenderer;
class CTextureManager;

// One cached string; the text and the font data are its key. Its address stays the same while it
// is cached (a reused page renders the strings of the current batch again in place).
struct CGUITextEntry {
    CGUIFontData* pFontData = nullptr;
    int32_t nPage = 0;
    uint32_t nLastBatch = 0;
    uint32_t x = 0;
    uint32_t nBandTop = 0;
    int32_t nWidth = 0;
    uint32_t nHeight = 0;
    std::string text;
};

class CGUITextCache {
public:
    static constexpr int kPageSize = 512;
    // Text drawing formats the cache reads.
    static constexpr DWORD kShowRightPart = 0x10;
    static constexpr DWORD kShowBottomPart = 0x80;
    static constexpr DWORD kShadowBox = 0x100;

    CGUITextCache(CRenderer* pDevice, int nBasePages);
    CGUITextCache(const CGUITextCache&) = delete;
    CGUITextCache& operator=(const CGUITextCache&) = delete;
    virtual ~CGUITextCache();

    // The cached string of the text and font data, rendered now when it is new. Null for a null
    // text or font.
    CGUITextEntry* FindOrAdd(const char* szText, CGUIFontData* pFontData);
    // Ends the batch: uploads the rows rendered since the last upload.
    void EndFrame();
    // Draws the string with its top-left corner at the rectangle's left and top, clipped by its
    // right and bottom, at the scale and depth z; colours are ARGB.
    void DrawEntry(const CRectangle& rect, float fScale, float z, DWORD dwFormat, DWORD dwColor, DWORD dwShadowColor,
                   const CGUITextEntry* pEntry);
    // Releases every page texture and every cached string; the ring shrinks to its base pages.
    void Clear();

    [[nodiscard]] int GetRingSize() const { return m_nBasePages + m_nAddedPages; }
    [[nodiscard]] int GetEntryCount() const { return static_cast<int>(m_entries.size()); }
    [[nodiscard]] uint32_t GetBatchNumber() const { return m_nBatch; }
    // The texture manager's index of a page's texture, -1 while it has none.
    [[nodiscard]] int GetPageTexture(int nPage) const;
    [[nodiscard]] CTextureManager* GetTextureManager() const { return m_pTextures.get(); }
    // The staging coverage (0 to 3) of the page being filled, rows kPageSize bytes apart.
    [[nodiscard]] const BYTE* GetStaging() const { return m_staging.data(); }

private:
    using EntryList = std::list<CGUITextEntry>;

    void LayoutEntry(CGUITextEntry& entry);
    void AllocRows(int nHeight);
    void EvictPage(int nPage);
    void AddPage();
    void Rebuild();
    // Lays out again what a reused page displaced, and grows the ring while the batch does not fit.
    void Settle();
    void UploadRows(int nPage, int nFirst, int nLast);
    void CopyRows(BYTE* pBits, int nPitch, int nFirst, int nLast) const;
    void DrawQuad(int nTexture, float x, float y, float w, float h, float tu, float tv, float tw, float th, float z,
                  DWORD dwFormat, DWORD dwColor, DWORD dwShadowColor);
    [[nodiscard]] int CurrentPage() const { return m_nPageCounter % GetRingSize(); }

    EntryList m_entries;  // most recently added first
    EntryList m_pending;  // displaced from a reused page while requested in the current batch
    std::vector<int32_t> m_pageTextures;
    std::unique_ptr<CTextureManager> m_pTextures;
    int32_t m_nBasePages = 0;
    int32_t m_nAddedPages = 0;
    int32_t m_nPageCounter = 0;
    uint32_t m_nBatch = 1;
    int32_t m_nPageCounterAtBatchStart = 0;
    std::vector<BYTE> m_staging;
    int32_t m_nCursorX = 0;
    int32_t m_nBandTop = 0;
    int32_t m_nDirtyEnd = 0;
    int32_t m_nDirtyStart = 0;
    CRenderer* m_pDevice = nullptr;
    platform::ThreadRole m_thread;
};
