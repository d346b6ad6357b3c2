#include "screens/ingame/HudChatText.h"

#include <cstring>
#include <string>

#include "ui/font/GUIFont.h"

namespace {

bool IsLead(char c) {
    return (static_cast<unsigned char>(c) & 0x80) != 0;
}

// The bytes of the character at p: 2 for a lead byte with a following byte, else 1.
int CharBytes(const char* p) {
    return IsLead(p[0]) && p[1] != 0 ? 2 : 1;
}

// The longest prefix of the first nLength bytes of szText within nMax bytes that ends on a
// character boundary and leaves no lead byte alone at the end of the text.
std::size_t WholeCharsWithin(const char* szText, std::size_t nLength, std::size_t nMax) {
    std::size_t n = 0;
    while (n < nLength) {
        const int nChar = CharBytes(szText + n);
        if (nChar == 1 && IsLead(szText[n])) break;  // a lead byte right before the terminator
        if (n + static_cast<std::size_t>(nChar) > nMax) break;
        n += static_cast<std::size_t>(nChar);
    }
    return n;
}

}  // namespace

int HudText::SplitChatText(const char* szText, const CGUIFont* pFont, int nLimit, PieceSink pfnSink, void* pContext) {
    if (szText == nullptr) szText = "";
    // The working copy keeps every character but carriage returns (never a second byte: those lie
    // above 0x40) and drops a lead byte alone at the very end.
    std::string work;
    work.reserve(std::strlen(szText));
    for (const char* p = szText; *p;) {
        const int nChar = CharBytes(p);
        if (nChar == 1 && IsLead(*p)) break;
        if (*p != '\r') work.append(p, static_cast<std::size_t>(nChar));
        p += nChar;
    }
    int nPieces = 0;
    std::size_t nAt = 0;
    bool bAfterCut = false;  // the last piece ended at a width or byte cut, not at a line feed
    std::string piece;
    for (;;) {
        const char* pRest = work.c_str() + nAt;
        const std::size_t nRest = work.size() - nAt;
        if (nRest == 0 && bAfterCut) return nPieces;  // the text ended exactly at a cut
        int nBreak = -1;
        if (pFont != nullptr) {
            nBreak = pFont->GetBreakIndex(pRest, nLimit);
        } else if (const char* pFeed = std::strchr(pRest, '\n')) {
            nBreak = static_cast<int>(pFeed - pRest);
        }
        std::size_t nTake = nBreak < 0 ? nRest : static_cast<std::size_t>(nBreak);
        bool bFeed = nBreak >= 0 && pRest[nBreak] == '\n';
        // A glyph wider than the limit by itself still makes a piece, so the cutting moves on.
        if (nBreak == 0 && !bFeed) nTake = static_cast<std::size_t>(CharBytes(pRest));
        // Narrow glyphs reach the byte limit before the width.
        const std::size_t nWhole = WholeCharsWithin(pRest, nTake, kPieceBytes);
        const bool bLast = nBreak < 0 && nWhole == nRest;
        if (nWhole < nTake) bFeed = false;
        piece.assign(pRest, nWhole);
        pfnSink(pContext, piece.c_str());
        ++nPieces;
        if (bLast) return nPieces;
        nAt += nWhole + (bFeed ? 1 : 0);
        bAfterCut = !bFeed;
    }
}

bool HudText::SplitSender(const char* szLine, char* szSender, std::size_t nSenderSize, char* szRest,
                          std::size_t nRestSize) {
    if (szLine == nullptr) szLine = "";
    szSender[0] = 0;
    // The first ">>" counts only when it ends within the sender's bytes.
    const std::size_t nMax = static_cast<std::size_t>(kSenderBytes) < nSenderSize - 1
                                 ? static_cast<std::size_t>(kSenderBytes) : nSenderSize - 1;
    std::size_t nEnd = 0;
    for (std::size_t i = 1; i < nMax && szLine[i - 1] != 0 && szLine[i] != 0; ++i) {
        if (szLine[i - 1] == '>' && szLine[i] == '>') {
            nEnd = i + 1;
            break;
        }
    }
    if (nEnd == 0) {
        CopyCut(szRest, nRestSize, szLine);
        return false;
    }
    std::memcpy(szSender, szLine, nEnd);
    szSender[nEnd] = 0;
    // The blank after the arrows is the one the line starts with.
    const char* szAfter = szLine + nEnd;
    if (*szAfter == ' ') ++szAfter;
    std::string rest = " ";
    rest += szAfter;
    CopyCut(szRest, nRestSize, rest.c_str());
    return true;
}

void HudText::CopyCut(char* szDst, std::size_t nSize, const char* szSrc) {
    if (szSrc == nullptr) szSrc = "";
    const std::size_t n = WholeCharsWithin(szSrc, std::strlen(szSrc), nSize - 1);
    std::memcpy(szDst, szSrc, n);
    szDst[n] = 0;
}
