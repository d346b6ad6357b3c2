#include "game/client/SystemMessages.h"

#include "game/services/GUISkin.h"
#include "net/services/SessionScreens.h"
#include "ui/font/GUIFont.h"

#include <cstring>

std::vector<std::string> g_SystemMessageLines;
std::vector<std::string> g_MapNames;
CCameraPoint g_CameraPoint;
CMarkerState g_MarkerState;

namespace {

bool IsLeadByte(char c) {
    return (static_cast<unsigned char>(c) & 0x80) != 0;
}

// The length of the character that starts at p (a lead byte and its trail byte count as one
// character, unless the text ends after the lead byte).
std::size_t CharLength(const char* p) {
    return IsLeadByte(p[0]) && p[1] != '\0' ? 2 : 1;
}

}  // namespace

void AddSystemMessage(const char* szText) {
    const CGUIFont* pFont = g_GUISkin.GetHeadlineFont();
    if (pFont == nullptr || szText == nullptr) return;
    const char* pRest = szText;
    while (*pRest) {
        const int nBreak = pFont->GetBreakIndex(pRest, kSystemMessageWidth);
        const std::size_t nRestLength = std::strlen(pRest);
        if (nBreak < 0 || static_cast<std::size_t>(nBreak) >= nRestLength) {
            g_SystemMessageLines.emplace_back(pRest);
            return;
        }
        std::size_t nLine = static_cast<std::size_t>(nBreak);
        std::size_t nSkip = 0;
        if (pRest[nLine] == '\r') ++nSkip;
        if (pRest[nLine + nSkip] == '\n') ++nSkip;
        // A line takes at least one whole character, so a glyph wider than the limit still moves
        // the text on instead of giving empty lines forever.
        if (nLine == 0 && nSkip == 0) nLine = CharLength(pRest);
        g_SystemMessageLines.emplace_back(pRest, nLine);
        pRest += nLine + nSkip;
    }
}
