/*
 * Draws interface text through a font, and plain rectangles and lines straight through the
 * renderer. Text works only between BeginText and EndText: the device they set and clear is just a
 * gate here, and the drawing itself goes through the font, which gets its colours, draws and is
 * flushed in one call. Rectangles and lines ignore that gate and use the device passed to them.
 * Opacity, text scale and the current point are globals, so a value set by one caller stays in
 * force for the next.
 */
#include "ui/font/GUIText.h"

#include <kv/d3d8/D3D8.h>

#include "engine/math/Rectangle.h"
#include "engine/renderer/Renderer.h"
#include "game/services/GUI.h"
#include "ui/font/GUIFont.h"
#include "ui/font/GUIFontData.h"

#include <algorithm>

CRenderer* g_pGUITextDevice = nullptr;
float g_fUIAlpha = 1.0f;
float g_fTextScale = 1.0f;
int g_nCurrentPointX = 0;
int g_nCurrentPointY = 0;
platform::ThreadRole g_GUITextThread;

namespace {

constexpr DWORD kPlainVertexFormat = 0x144;  // XYZRHW | DIFFUSE | TEX1

// The field order must match kPlainVertexFormat: screen position with rhw, colour, one texture
// coordinate pair, 28 bytes in all.
struct PlainVertex {
    float x, y, z, rhw;
    DWORD color;
    float tu, tv;
};

// Clamping keeps a component from spilling into its neighbour's byte: (127, 300, 0, 16) gives
// 0x7FFF0010.
DWORD Argb(int a, int r, int g, int b) {
    auto c = [](int v) { return static_cast<DWORD>(std::clamp(v, 0, 255)); };
    return (c(a) << 24) | (c(r) << 16) | (c(g) << 8) | c(b);
}

// The colours of a text draw: the shadow colour only when all its components are 0 or more.
void SetTextColours(CGUIFont* pFont, int r, int g, int b, int sr, int sg, int sb) {
    // One alpha serves text and shadow, so both fade together; an opacity of 0.5 gives 127, the
    // fraction being cut off.
    const int alpha = static_cast<int>(255.0f * std::clamp(g_fUIAlpha, 0.0f, 1.0f));
    if (sr >= 0 && sg >= 0 && sb >= 0) pFont->SetShadowColor(Argb(alpha, sr, sg, sb));
    pFont->SetColor(Argb(alpha, r, g, b));
}

// A texture left bound by an earlier draw would otherwise mix into the plain colour. The state is
// not put back afterwards.
void ClearTextures(CRenderer* pDevice) {
    (void)pDevice->SetTexture(0, nullptr);
    (void)pDevice->SetTexture(1, nullptr);
    (void)pDevice->SetVertexShader(kPlainVertexFormat);
}

}  // namespace

int GUI::BeginText(CRenderer* pDevice) {
    KV_ASSERT_THREAD(g_GUITextThread);
    g_pGUITextDevice = pDevice;
    return 1;
}

void GUI::EndText(CRenderer*) {
    g_pGUITextDevice = nullptr;
}

void GUI::DrawText(CRectangle* pRect, const char* szText, CGUIFont* pFont, int nRed, int nGreen, int nBlue,
                   DWORD dwFormat, int nShadowRed, int nShadowGreen, int nShadowBlue) {
    if (!g_pGUITextDevice || !pFont || !pRect || !szText) return;
    // Each call flushes the font, so each is a batch of its own for the font's text cache.
    SetTextColours(pFont, nRed, nGreen, nBlue, nShadowRed, nShadowGreen, nShadowBlue);
    (void)pFont->DrawText(*pRect, szText, dwFormat, g_fTextScale, 1.0f);
    (void)pFont->Flush();
}

void GUI::DrawTextAt(int x, int y, const char* szText, CGUIFont* pFont, int nRed, int nGreen, int nBlue,
                     DWORD dwFormat, int nShadowRed, int nShadowGreen, int nShadowBlue) {
    if (!g_pGUITextDevice || !pFont || !szText) return;
    SetTextColours(pFont, nRed, nGreen, nBlue, nShadowRed, nShadowGreen, nShadowBlue);
    (void)pFont->DrawTextAt(static_cast<float>(x), static_cast<float>(y), szText, dwFormat, g_fTextScale, 1.0f);
    (void)pFont->Flush();
}

// The width leaves g_fTextScale out: at a scale of 2 the drawn text is twice as wide as this
// result.
int GUI::GetTextWidth(CGUIFont* pFont, const char* szText) {
    return pFont && szText ? pFont->GetFontData()->GetTextWidth(szText) : 0;
}

int GUI::GetFontHeight(CGUIFont* pFont, const char*) {
    return pFont ? pFont->GetHeight() : 0;
}

int GUI::GetBreakIndex(CGUIFont* pFont, const char* szText, int nLimit) {
    return pFont ? pFont->GetBreakIndex(szText, nLimit) : 0;
}

int GUI::FillRect(CRenderer* pDevice, const CRectangle& rect, DWORD dwColor) {
    if (!pDevice) return 1;
    const auto l = static_cast<float>(rect.left), t = static_cast<float>(rect.top);
    const auto r = static_cast<float>(rect.right), b = static_cast<float>(rect.bottom);
    // Strip order: bottom left, top left, bottom right, top right, so the two triangles share the
    // diagonal from top left to bottom right.
    const PlainVertex strip[4] = {
        {l, b, 1.0f, 1.0f, dwColor, 0.0f, 0.0f},
        {l, t, 1.0f, 1.0f, dwColor, 0.0f, 0.0f},
        {r, b, 1.0f, 1.0f, dwColor, 0.0f, 0.0f},
        {r, t, 1.0f, 1.0f, dwColor, 0.0f, 0.0f},
    };
    ClearTextures(pDevice);
    (void)pDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, strip, sizeof(PlainVertex));
    return 1;
}

int GUI::MoveTo(CRenderer*, int x, int y) {
    g_nCurrentPointX = x;
    g_nCurrentPointY = y;
    return 1;
}

int GUI::LineTo(CRenderer* pDevice, int x, int y, DWORD dwColor) {
    if (pDevice) {
        const PlainVertex line[2] = {
            {static_cast<float>(g_nCurrentPointX), static_cast<float>(g_nCurrentPointY), 1.0f, 1.0f, dwColor, 0.0f,
             0.0f},
            {static_cast<float>(x), static_cast<float>(y), 1.0f, 1.0f, dwColor, 0.0f, 0.0f},
        };
        ClearTextures(pDevice);
        (void)pDevice->DrawPrimitiveUP(D3DPT_LINELIST, 1, line, sizeof(PlainVertex));
    }
    // The point moves even without a device, so a chain of LineTo calls goes on from the right
    // place.
    g_nCurrentPointX = x;
    g_nCurrentPointY = y;
    return 1;
}
