#pragma once
// One bitmap font ready to draw: its glyph data and its cache of rendered strings, the current
// text and shadow colours, and a queue of up to 512 draws that a flush draws in order. Texts are
// laid out in a rectangle by a format (alignment, clipping, wrapping, shadow copies). Main thread
// only.
#include <kv/base/Win32Types.h>

#include <array>
#include <memory>

#include "engine/math/Rectangle.h"

class CGUIFontData;
class CGUITextCache;
class CRenderer;
struct CGUITextEntry;

// Format bits of a text.
constexpr DWORD kTextShadow = 0x4;        // one copy at (+1, +1), four around in wrapped layout
constexpr DWORD kTextRight = 0x10;        // align right; a cut keeps the end visible
constexpr DWORD kTextCentre = 0x20;       // centre horizontally (before 0x10)
constexpr DWORD kTextVCentre = 0x40;      // centre vertically by the font's height; single line
constexpr DWORD kTextBottom = 0x80;       // align to the bottom; a cut keeps the bottom; single line
constexpr DWORD kTextBackground = 0x100;  // each quad first filled in the shadow colour
constexpr DWORD kTextSingleLine = 0x400;  // no wrapping

// One queued draw.
struct CGUITextDraw {
    CGUITextEntry* pEntry = nullptr;
    CRectangle rect;
    float fScale = 1.0f;
    float z = 0.0f;
    DWORD dwColor = 0;
    DWORD dwShadowColor = 0;
    DWORD dwFormat = 0;
};

class CGUIFont {
public:
    static constexpr int kQueueSize = 512;
    // The wrapped layout works on at most this many bytes of a text.
    static constexpr int kWrapBytes = 1023;

    CGUIFont(CRenderer* pDevice, HWND hWnd);
    CGUIFont(const CGUIFont&) = delete;
    CGUIFont& operator=(const CGUIFont&) = delete;
    virtual ~CGUIFont();

    // Loads the glyph file and prepares the system font (face, cell height, weight index) for
    // the characters it lacks; 1 on success, 0 when the file does not load.
    int Load(const char* szFileName, const char* szFaceName, int nHeight, int nWeightIndex);
    // Queues one draw of the text in the rectangle in the current colours; the text's width at
    // scale 1, or 0 when the queue is full (or the text null).
    int QueueText(const CRectangle& rect, const char* szText, DWORD dwFormat, float fScale, float z);
    // Queues the text once in the rectangle from (x, y) to (x + 1000, y + the font's maximum
    // height), each coordinate truncated toward zero, without alignment or shadow copies, at the
    // scale and depth z; nothing is drawn before Flush.
    int DrawTextAt(float x, float y, const char* szText, DWORD dwFormat, float fScale, float z);
    // Lays the text out in the rectangle by the format and queues its draws; returns 1.
    int DrawText(const CRectangle& rect, const char* szText, DWORD dwFormat, float fScale, float z);
    // The byte index at which the text must break to fit nLimit, or of its first line feed; -1
    // when the text fits. A single-byte word that would cross the limit moves whole to the next
    // line (the index is just after the blank before it) unless it is the line's first word; a
    // two-byte character breaks where the width is passed. A byte with the high bit set starts a
    // two-byte character.
    [[nodiscard]] int GetBreakIndex(const char* szText, int nLimit) const;
    // Ends the cache's batch (uploads what was laid out), draws every queued text in queue order
    // and empties the queue; the number of draws.
    int Flush();

    void SetColor(DWORD dwColor) { m_dwColor = dwColor; }
    void SetShadowColor(DWORD dwColor) { m_dwShadowColor = dwColor; }
    [[nodiscard]] DWORD GetColor() const { return m_dwColor; }
    [[nodiscard]] DWORD GetShadowColor() const { return m_dwShadowColor; }
    [[nodiscard]] int GetQueueLength() const { return m_nQueueLength; }
    [[nodiscard]] const CGUITextDraw& GetQueued(int n) const { return m_queue[static_cast<size_t>(n)]; }
    [[nodiscard]] CGUIFontData* GetFontData() const { return m_pFontData.get(); }
    [[nodiscard]] CGUITextCache* GetTextCache() const { return m_pTextCache.get(); }
    // The font's line height: the greatest glyph height of its file.
    [[nodiscard]] int GetHeight() const;

private:
    void LayoutSingleLine(const CRectangle& rect, const char* szText, DWORD dwFormat, float fScale, float z);
    void LayoutWrapped(const CRectangle& rect, const char* szText, DWORD dwFormat, float fScale, float z);
    // Queues a copy of the text in the shadow colour.
    void QueueShadow(const CRectangle& rect, const char* szText, DWORD dwFormat, float fScale, float z);

    std::unique_ptr<CGUIFontData> m_pFontData;
    std::unique_ptr<CGUITextCache> m_pTextCache;
    DWORD m_dwColor = 0xFFFFFFFF;
    DWORD m_dwShadowColor = 0x000000FF;
    std::array<CGUITextDraw, kQueueSize> m_queue;
    int32_t m_nQueueLength = 0;
};
