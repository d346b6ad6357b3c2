// The equipment grid's frame, branch panel, slot rows, tabs and money line, and the order of a
// frame's drawing. Every position is a layout pixel of 1024 x 768, scaled every frame, so a
// changed back buffer is followed at once.
#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>

#include "engine/renderer/Renderer.h"
#include "engine/script/Script.h"
#include "engine/services/GameGlobals.h"
#include "game/leveldata/LevelFlags.h"
#include "game/services/GUI.h"
#include "game/services/GUISkin.h"
#include "game/services/GameRenderer.h"
#include "game/tables/ItemData.h"
#include "game/tables/ShownItemName.h"
#include "net/services/EquipGrid.h"
#include "net/session/ClientSession.h"
#include "screens/shop/EquipGridPaint.h"
#include "ui/font/GUIText.h"
#include "ui/panels/LevelPanel.h"

using equip_grid::CGridPen;
using equip_grid::Piece;

namespace {

constexpr float kListSlideMax = 200.0f;
constexpr float kListSlideSpeed = 1000.0f;  // layout pixels a second
constexpr float kListOffset = 231.0f;       // the panel's left edge at slide 0
constexpr float kListTop = 78.0f;
constexpr int kLobbyX = 8, kLobbyY = 59, kBattleX = 16, kBattleY = 55;
constexpr int kHalfTransparent = 0x7FFFFFFF;
constexpr unsigned kKoreanCodePage = 949;
constexpr DWORD kSlotNameFormat = 0x260;
constexpr DWORD kMoneyFormat = 0x250;
constexpr int kTileSize = 16;

// The header strip of each current branch (a branch outside 0..4 shows row 0).
constexpr float kBranchStripV[CEquipGrid::kBranches] = {225.0f, 169.0f, 113.0f, 57.0f, 1.0f};

// Pieces of a nine-slice frame: destination <- source.
struct CFramePiece {
    float dx, dy, dw, dh, u, v, uw, vh;
};

constexpr CFramePiece kOuterFrame[] = {
    {-7, -6, 47, 47, 457, 192, 47, 47},   {430, -6, 47, 47, 457, 288, 47, 47},  {-7, 41, 47, 590, 457, 237, 47, 1},
    {430, 41, 47, 590, 457, 333, 47, 1},  {-7, 631, 47, 47, 457, 240, 47, 47},  {430, 631, 47, 47, 457, 336, 47, 47},
    {40, -6, 390, 47, 502, 192, 1, 47},   {40, 631, 390, 47, 502, 240, 1, 47},
};

// The outer frame's last layout row: its lower edge (631 + 47) hangs 17 rows below the window.
constexpr float kOuterFrameEnd = 678.0f;

constexpr CFramePiece kPanelFrame[] = {
    {0, 0, 47, 47, 457, 0, 47, 47},       {416, 0, 47, 47, 457, 96, 47, 47},   {0, 47, 47, 567, 457, 47, 47, 1},
    {416, 47, 47, 567, 457, 143, 47, 1},  {0, 614, 47, 47, 457, 48, 47, 47},   {416, 614, 47, 47, 457, 144, 47, 47},
    {46, 0, 371, 47, 502, 0, 1, 47},      {46, 614, 371, 47, 502, 48, 1, 47},  {47, 47, 369, 567, 504, 47, 1, 1},
    {21, 8, 132, 22, 192, 490, 132, 22},
};

template <std::size_t N>
void DrawPieces(const CGridPen& pen, const CFramePiece (&pieces)[N]) {
    for (const CFramePiece& p : pieces) Piece(pen, p.dx, p.dy, p.dw, p.dh, p.u, p.v, p.uw, p.vh);
}

int Scaled(float f, float s) {
    return static_cast<int>(std::lround(f * s));
}

CRectangle ScaledRect(float l, float t, float r, float b, float sx, float sy) {
    return CRectangle(Scaled(l, sx), Scaled(t, sy), Scaled(r, sx), Scaled(b, sy));
}

// The layout row at which the outer frame ends. In the lobby its lower edge, which hangs below the
// window, lies over the level bar at the bottom of the screen. Before a click the bar is drawn
// after the grid and covers it; a click brings the grid forward, and the edge would then cover the
// player's nickname. So while the bar is shown and its top falls within that edge, the frame ends
// at the bar's top: the same picture whichever of the two is in front.
float OuterFrameEnd(float x, float y, float sx, float sy) {
    if (!g_LevelPanel.IsCreated() || g_LevelPanel.IsVisible() == 0 || sy <= 0.0f) return kOuterFrameEnd;
    CRectangle rcBar;
    (void)g_LevelPanel.GetRect(&rcBar);
    const float fLeft = x - 7.0f * sx, fRight = x + 477.0f * sx;  // the frame's columns
    if (static_cast<float>(rcBar.right) <= fLeft || static_cast<float>(rcBar.left) >= fRight) return kOuterFrameEnd;
    const float fBarRow = (static_cast<float>(rcBar.top) - y) / sy;
    return fBarRow >= static_cast<float>(CEquipGrid::kHeight) && fBarRow < kOuterFrameEnd ? fBarRow
                                                                                            : kOuterFrameEnd;
}

}  // namespace

float CEquipGrid::ThumbTop() const {
    return kThumbTrack * static_cast<float>(m_nFirstRow) / static_cast<float>(std::max(m_nRowCount, 1));
}

float CEquipGrid::ThumbLength() const {
    if (m_nRowCount <= kVisibleRows) return 0.0f;
    return kThumbTrack * static_cast<float>(kVisibleRows) / static_cast<float>(m_nRowCount);
}

int CEquipGrid::LayoutSlots(float sx, float sy) {
    static constexpr float kBranchLeft[kBranches] = {16, 103, 189, 275, 360};
    static constexpr float kTabLeft[kTabs] = {29, 166, 302};
    for (int i = 0; i < kBranches; ++i) m_rcBranch[i] = ScaledRect(kBranchLeft[i], 37, kBranchLeft[i] + 86, 71, sx, sy);
    for (int i = 0; i < kSlots; ++i) {
        const float t = 82.0f + 63.0f * static_cast<float>(i);
        m_rcSlot[i] = ScaledRect(246, t, 438, t + 62, sx, sy);
    }
    for (int i = 0; i < kTabs; ++i) m_rcTab[i] = ScaledRect(kTabLeft[i], 596, kTabLeft[i] + 132, 622, sx, sy);
    const float o = m_fListSlide + kListOffset;
    for (int k = 0; k < kVisibleRows; ++k) {
        const float t = 117.0f + 110.0f * static_cast<float>(k);
        m_rcListRow[k] = ScaledRect(o + 32, t, o + 168, t + 110, sx, sy);
    }
    const float fCount = static_cast<float>(std::max(m_nRowCount, 1));
    m_rcThumb = ScaledRect(o + 171, 125.0f + kThumbTrack * static_cast<float>(m_nFirstRow) / fCount, o + 177,
                           125.0f + kThumbTrack * static_cast<float>(m_nFirstRow + kVisibleRows) / fCount, sx, sy);
    m_rcListPanel = ScaledRect(o, kListTop, o + 198, 592, sx, sy);
    return 1;
}

int CEquipGrid::Render(CRenderer* pDevice) {
    const int nResult = CGUIWindow::Render(pDevice);
    if (nResult == 3) return 3;
    // Laid out by the application object's back buffer, as the mouse steps read it.
    const CRenderer* pApp = GetGameRenderer();
    const equip_grid::CGridScale scale = equip_grid::GridScale(pApp != nullptr ? pApp : pDevice);
    const float sx = scale.sx, sy = scale.sy;
    (void)LayoutSlots(sx, sy);
    (void)GUI::BeginText(pDevice);
    g_fTextScale = sy;

    const bool bInBattle = g_bLevelLoaded.load(std::memory_order_acquire) != 0;
    (void)MoveWindow(Scaled(bInBattle ? kBattleX : kLobbyX, sx), Scaled(bInBattle ? kBattleY : kLobbyY, sy),
                     Scaled(kWidth, sx), Scaled(kHeight, sy));
    UpdateWindowRect();
    const float x = static_cast<float>(m_rcWindow.left), y = static_cast<float>(m_rcWindow.top);

    const CGridPen pen{pDevice, x, y, sx, sy};
    equip_grid::BindTexture(pen, m_nFrameTexture);
    (void)DrawFrame(pDevice, x, y, sx, sy);
    (void)DrawPanelFrame(pDevice, x, y, sx, sy);

    const float fStep = kListSlideSpeed * g_fFrameTime;
    if (m_nSelectedSlot >= 0 && m_fListSlide < kListSlideMax)
        m_fListSlide = std::min(m_fListSlide + fStep, kListSlideMax);
    else if (m_nSelectedSlot < 0 && m_fListSlide > 0.0f)
        m_fListSlide = std::max(m_fListSlide - fStep, 0.0f);

    // Drawn before the body, so the body covers the panel while it is slid in.
    equip_grid::BindTexture(pen, m_nListTexture);
    (void)RenderItemList(pDevice, x + (m_fListSlide + kListOffset) * sx, y + kListTop * sy, sx, sy);

    equip_grid::BindTexture(pen, m_nFrameTexture);
    (void)DrawBranchPanel(pDevice, x, y, sx, sy);
    equip_grid::BindTexture(pen, m_nFrameTexture);
    (void)DrawSlots(pDevice, x, y, sx, sy);
    equip_grid::BindTexture(pen, m_nFrameTexture);
    (void)DrawTabs(pDevice, x, y, sx, sy);
    equip_grid::BindTexture(pen, m_nFrameTexture);
    (void)RenderPreview(pDevice, x, y, sx, sy);
    equip_grid::BindTexture(pen, nullptr);
    (void)DrawMoney(pDevice, x, y, sx, sy);

    GUI::EndText(pDevice);
    g_fTextScale = 1.0f;
    return nResult;
}

int CEquipGrid::DrawFrame(CRenderer* pDevice, float x, float y, float sx, float sy) {
    const CGridPen pen{pDevice, x, y, sx, sy};
    const float fEnd = OuterFrameEnd(x, y, sx, sy);
    for (const CFramePiece& p : kOuterFrame) {
        if (p.dy >= fEnd) continue;
        // A piece cut at the end keeps the part of its picture above the cut.
        const float dh = std::min(p.dh, fEnd - p.dy);
        Piece(pen, p.dx, p.dy, p.dw, dh, p.u, p.v, p.uw, p.vh * dh / p.dh);
    }
    return 1;
}

int CEquipGrid::DrawPanelFrame(CRenderer* pDevice, float x, float y, float sx, float sy) {
    DrawPieces(CGridPen{pDevice, x, y, sx, sy}, kPanelFrame);
    return 1;
}

int CEquipGrid::DrawBranchPanel(CRenderer* pDevice, float x, float y, float sx, float sy) {
    const CGridPen pen{pDevice, x, y, sx, sy};
    const float v = m_nBranch >= 0 && m_nBranch < kBranches ? kBranchStripV[m_nBranch] : 0.0f;
    Piece(pen, 10, 32, 449, 55, 0, v, 449, 55);
    Piece(pen, 10, 87, 449, 527, 0, 280, 449, 1);
    Piece(pen, 10, 614, 449, 27, 0, 281, 449, 27);
    return 1;
}

int CEquipGrid::DrawSlots(CRenderer* pDevice, float x, float y, float sx, float sy) {
    const CGridPen pen{pDevice, x, y, sx, sy};
    for (int i = 0; i < kSlots; ++i) {
        const float t = 82.0f + 63.0f * static_cast<float>(i);
        if (!IsSlotOpen(i)) {
            Piece(pen, 246, t, 192, 62, 0, 432, 192, 62);
            continue;
        }
        const bool bSelected = i == m_nSelectedSlot;
        if (bSelected)
            Piece(pen, 246, t, 192, 62, 0, 370, 192, 62);
        else if (i == m_nHoverSlot)
            Piece(pen, 246, t, 192, 62, 0, 370, 192, 62, kHalfTransparent);
        else
            Piece(pen, 246, t, 192, 62, 0, 308, 192, 62);
        Piece(pen, 254, t + 11, 24, 15, 457, 384.0f + 15.0f * static_cast<float>(i), 24, 15);
        Piece(pen, 421, t + 22, 9, 17, 482, bSelected ? 384.0f : 401.0f, 9, 17);
    }

    const CClientSession* pSession = g_pClientSession;
    if (pSession != nullptr && m_nBranch >= 0 && m_nBranch < kBranches) {
        const UINT nCodePage = equip_grid::KeyboardCodePage();
        CGUIFont* pFont = GetFont() != nullptr ? GetFont() : g_GUISkin.GetBoldFont();
        for (int j = 0; j < kSlots; ++j) {
            if (!pSession->HasEquippedItem(m_nBranch, j)) continue;
            const ItemData* pItem = pSession->equipment[m_nBranch][j].item;
            if (pItem == nullptr) continue;
            const float t = 88.0f + 63.0f * static_cast<float>(j);
            if (pItem->Code[0] == 'D') {
                equip_grid::DrawIcon(pen, equip_grid::WeaponIconCell(pItem->Index), 289, t, 121, 51);
                (void)GUI::BeginText(pDevice);
                equip_grid::TextRect(pen, 242, t + 5, nCodePage == kKoreanCodePage ? 430.0f : 347.0f, t + 88,
                                     ShownItemName(*pItem, nCodePage), pFont, 0, 0, 0, kSlotNameFormat, false);
                GUI::EndText(pDevice);
            } else if (pItem->Code[0] == 'E') {
                equip_grid::DrawIcon(pen, equip_grid::EquipmentIconCell(pItem->Index), 289, t, 121, 51);
            }
        }
    }
    equip_grid::BindTexture(pen, m_nFrameTexture);
    Piece(pen, 251, 528, 53, 16, 346, 492, 53, 16);
    return 1;
}

int CEquipGrid::DrawTabs(CRenderer* pDevice, float x, float y, float sx, float sy) {
    const CGridPen pen{pDevice, x, y, sx, sy};
    // The tile repeats across the strip through wrap addressing: 426 x 36 texels of a 16 x 16 source.
    equip_grid::BindTexture(pen, m_nGridTexture);
    equip_grid::PieceOf(pen, kTileSize, 18, 590, 426, 36, 0, 0, 426, 36);
    equip_grid::BindTexture(pen, m_nFrameTexture);
    static constexpr float kTabLeft[kTabs] = {29, 166, 302};
    static constexpr float kTabV[kTabs] = {412, 438, 386};
    for (int i = 0; i < kTabs; ++i) {
        const bool bLit = m_nHoverTab == i && (i != 0 || m_nTab == 0);
        Piece(pen, kTabLeft[i], 596, 132, 26, bLit ? 324.0f : 192.0f, kTabV[i], 132, 26);
    }
    return 1;
}

int CEquipGrid::DrawMoney(CRenderer* pDevice, float x, float y, float sx, float sy) {
    const CClientSession* pSession = g_pClientSession;
    if (pSession == nullptr || g_bLevelLoaded.load(std::memory_order_acquire) != 0) return 0;
    // The steps before end their own text drawing.
    (void)GUI::BeginText(pDevice);
    char szMoney[kTextSize];
    // The balance is 64-bit: a "%d" would cut a large one.
    std::snprintf(szMoney, sizeof szMoney, "%s%" PRId64, GetScriptString("m220").c_str(), pSession->ownSlot.ridoz);
    equip_grid::TextRect(CGridPen{pDevice, x, y, sx, sy}, 133, 634, 428, 654, szMoney, g_GUISkin.GetBoldFont(), 255,
                         255, 255, kMoneyFormat, false);
    return 1;
}
