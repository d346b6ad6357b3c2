// Laying texts out, queuing and flushing their draws.
#include "ui/font/GUIFont.h"

#include "ui/font/GUIFontData.h"
#include "ui/font/GUITextCache.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The bytes of the character at p: two for a lead byte followed by a non-zero byte, else one.
int CharBytes(const char* p) {
    return ((static_cast<unsigned char>(*p) & 0x80) && p[1]) ? 2 : 1;
}

// Copies whole characters of the text into the buffer, at most nMax bytes, and terminates it;
// returns the bytes copied.
int CopyWholeCharacters(const char* szText, char* pBuffer, int nMax) {
    int n = 0;
    while (szText[n]) {
        const int nChar = CharBytes(szText + n);
        if (n + nChar > nMax) break;
        std::memcpy(pBuffer + n, szText + n, static_cast<size_t>(nChar));
        n += nChar;
    }
    pBuffer[n] = 0;
    return n;
}

// The left edge of a text of width fWidth (already scaled) aligned in the rectangle by the
// format; a text as wide as the rectangle or wider stays at the left edge.
int AlignedLeft(const CRectangle& rect, float fWidth, DWORD dwFormat) {
    const float fRoom = static_cast<float>(rect.right - rect.left);
    if (fWidth >= fRoom) return rect.left;
    if (dwFormat & kTextCentre) return static_cast<int>((fRoom - fWidth) * 0.5f + static_cast<float>(rect.left));
    if (dwFormat & kTextRight) return static_cast<int>(fRoom - fWidth + static_cast<float>(rect.left));
    return rect.left;
}

CRectangle Moved(const CRectangle& r, int dx, int dy) {
    return CRectangle(r.left + dx, r.top + dy, r.right + dx, r.bottom + dy);
}

}  // namespace

int CGUIFont::QueueText(const CRectangle& rect, const char* szText, DWORD dwFormat, float fScale, float z) {
    if (!szText || m_nQueueLength >= kQueueSize) return 0;
    CGUITextEntry* pEntry = m_pTextCache->FindOrAdd(szText, m_pFontData.get());
    if (!pEntry) return 0;
    CGUITextDraw& draw = m_queue[static_cast<size_t>(m_nQueueLength++)];
    draw.pEntry = pEntry;
    draw.rect = rect;
    draw.fScale = fScale;
    draw.z = z;
    draw.dwColor = m_dwColor;
    draw.dwShadowColor = m_dwShadowColor;
    draw.dwFormat = dwFormat;
    return pEntry->nWidth;
}

void CGUIFont::QueueShadow(const CRectangle& rect, const char* szText, DWORD dwFormat, float fScale, float z) {
    const DWORD dwColor = m_dwColor;
    m_dwColor = m_dwShadowColor;
    (void)QueueText(rect, szText, dwFormat, fScale, z);
    m_dwColor = dwColor;
}

int CGUIFont::DrawTextAt(float x, float y, const char* szText, DWORD dwFormat, float fScale, float z) {
    if (!std::isfinite(x) || !std::isfinite(y)) return 0;
    const float h = static_cast<float>(GetHeight());
    const CRectangle rect(static_cast<int>(x), static_cast<int>(y), static_cast<int>(x + 1000.0f),
                          static_cast<int>(y + h));
    return QueueText(rect, szText, dwFormat, fScale, z);
}

int CGUIFont::DrawText(const CRectangle& rect, const char* szText, DWORD dwFormat, float fScale, float z) {
    if (!szText) return 1;
    if (dwFormat & (kTextVCentre | kTextBottom)) dwFormat |= kTextSingleLine;
    if (dwFormat & kTextSingleLine)
        LayoutSingleLine(rect, szText, dwFormat, fScale, z);
    else
        LayoutWrapped(rect, szText, dwFormat, fScale, z);
    return 1;
}

void CGUIFont::LayoutSingleLine(const CRectangle& rect, const char* szText, DWORD dwFormat, float fScale, float z) {
    CRectangle r = rect;
    r.left = AlignedLeft(rect, static_cast<float>(m_pFontData->GetTextWidth(szText)) * fScale, dwFormat);
    const float fHeight = static_cast<float>(GetHeight()) * fScale;
    const float fRoom = static_cast<float>(rect.bottom - rect.top);
    if (fHeight < fRoom) {
        if (dwFormat & kTextVCentre)
            r.top = static_cast<int>((fRoom - fHeight) * 0.5f + static_cast<float>(rect.top));
        else if (dwFormat & kTextBottom)
            r.top = static_cast<int>(fRoom - fHeight + static_cast<float>(rect.top));
    }
    if (dwFormat & kTextShadow) QueueShadow(Moved(r, 1, 1), szText, dwFormat, fScale, z);
    (void)QueueText(r, szText, dwFormat, fScale, z);
}

void CGUIFont::LayoutWrapped(const CRectangle& rect, const char* szText, DWORD dwFormat, float fScale, float z) {
    char work[kWrapBytes + 1];
    char line[kWrapBytes + 1];
    (void)CopyWholeCharacters(szText, work, kWrapBytes);
    const int h = GetHeight();
    const float fHeight = static_cast<float>(h) * fScale;
    int lineTop = rect.top;
    const char* p = work;
    for (;;) {
        CRectangle lineRect(rect.left, lineTop, rect.right,
                            std::min(static_cast<int>(fHeight + static_cast<float>(lineTop)), rect.bottom));
        const int nBreak = GetBreakIndex(p, rect.right - rect.left);
        int nLine = nBreak >= 0 ? nBreak : static_cast<int>(std::strlen(p));
        int nAdvance = nLine;
        if (nBreak >= 0 && p[nBreak] == '\n') {
            nAdvance = nBreak + 1;
        } else if (nBreak == 0) {
            // A character wider than the rectangle: the line takes it whole (cut when drawn), so
            // every line moves on by at least one character and the layout ends.
            nLine = nAdvance = CharBytes(p);
        }
        std::memcpy(line, p, static_cast<size_t>(nLine));
        // The blanks a line breaks after are not part of its width (they would move it off centre).
        int nShown = nLine;
        if (nBreak > 0)
            while (nShown > 0 && line[nShown - 1] == ' ') --nShown;
        line[nShown] = 0;
        lineRect.left = AlignedLeft(rect, static_cast<float>(m_pFontData->GetTextWidth(line)) * fScale, dwFormat);
        if (dwFormat & kTextShadow) {
            QueueShadow(Moved(lineRect, -1, 0), line, dwFormat, fScale, z);
            QueueShadow(Moved(lineRect, 1, 0), line, dwFormat, fScale, z);
            QueueShadow(Moved(lineRect, 0, -1), line, dwFormat, fScale, z);
            QueueShadow(Moved(lineRect, 0, 1), line, dwFormat, fScale, z);
        }
        (void)QueueText(lineRect, line, dwFormat, fScale, z);
        if (nBreak < 0) break;  // the rest fitted on this line
        if (static_cast<float>(rect.bottom) < static_cast<float>(lineTop) + fHeight) break;
        p += nAdvance;
        if (!*p) break;  // a final line feed or a last wide character: nothing more to lay out
        lineTop += h;
    }
}

int CGUIFont::GetBreakIndex(const char* szText, int nLimit) const {
    if (!szText) return -1;
    int nSum = 0;
    // The blank after which the current run of single-byte characters began a word; -1 when the
    // run has none, or a two-byte character came after it (such text breaks where it overflows).
    int nAfterBlank = -1;
    bool bWord = false;  // a character other than a blank came before: a blank can end the line
    for (const char* p = szText; *p;) {
        if (*p == '\n') return static_cast<int>(p - szText);
        const auto lead = static_cast<unsigned char>(*p);
        WORD nCode = lead;
        int nBytes = 1;
        if (lead & 0x80) {
            nCode = static_cast<WORD>((lead << 8) | static_cast<unsigned char>(p[1]));
            nBytes = p[1] ? 2 : 1;
        }
        nSum += m_pFontData->GetGlyphWidth(nCode);
        if (nSum > nLimit) {
            if (lead & 0x80) return static_cast<int>(p - szText);
            if (*p == ' ') {
                // The blanks that overflow end the line: the next one starts at the next word.
                while (*p == ' ') ++p;
                return *p ? static_cast<int>(p - szText) : -1;
            }
            // A word is kept whole on the next line, unless it is the line's only word.
            return nAfterBlank > 0 ? nAfterBlank : static_cast<int>(p - szText);
        }
        if (lead & 0x80)
            nAfterBlank = -1;
        else if (*p == ' ' && bWord)
            nAfterBlank = static_cast<int>(p - szText) + 1;
        bWord = bWord || *p != ' ';
        if (nBytes == 1 && (lead & 0x80)) break;  // a lead byte before the terminator ends the text
        p += nBytes;
    }
    return -1;
}

int CGUIFont::Flush() {
    m_pTextCache->EndFrame();
    const int nDraws = m_nQueueLength;
    for (int n = 0; n < nDraws; ++n) {
        const CGUITextDraw& d = m_queue[static_cast<size_t>(n)];
        m_pTextCache->DrawEntry(d.rect, d.fScale, d.z, d.dwFormat, d.dwColor, d.dwShadowColor, d.pEntry);
    }
    m_nQueueLength = 0;
    return nDraws;
}
