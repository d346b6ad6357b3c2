#include "ui/toolkit/GUIFrameWindow.h"

#include "ui/toolkit/GUIUVRect.h"

#include <algorithm>

namespace {

// One piece: its window, its id, and where its left, top, right and bottom lie in units of the
// frame: each side is (a * size + b * border), a and b in {0, 1, -1}.
struct CPieceEdges {
    int nId;
    int leftA, leftB, topA, topB, rightA, rightB, bottomA, bottomB;
};

// The nine-piece table in member order; size is W (H) and border bx (by).
constexpr CPieceEdges kFramePieces[CGUIFrameWindow::kPieceCount] = {
    {CGUIFrameWindow::kPieceCentre, 0, 1, 0, 1, 1, -1, 1, -1},
    {CGUIFrameWindow::kPieceTop, 0, 1, 0, 0, 1, -1, 0, 1},
    {CGUIFrameWindow::kPieceLeft, 0, 0, 0, 1, 0, 1, 1, -1},
    {CGUIFrameWindow::kPieceRight, 1, -1, 0, 1, 1, 0, 1, -1},
    {CGUIFrameWindow::kPieceBottom, 0, 1, 1, -1, 1, -1, 1, 0},
    {CGUIFrameWindow::kPieceTopLeft, 0, 0, 0, 0, 0, 1, 0, 1},
    {CGUIFrameWindow::kPieceTopRight, 1, -1, 0, 0, 1, 0, 0, 1},
    {CGUIFrameWindow::kPieceBottomLeft, 0, 0, 1, -1, 0, 1, 1, 0},
    {CGUIFrameWindow::kPieceBottomRight, 1, -1, 1, -1, 1, 0, 1, 0},
};

// The piece's span along one axis for a size and a border: the window rectangle uses it with the
// frame's width and height, the texture rectangle with the skin's.
CRectangle PieceRect(const CPieceEdges& p, int x, int y, int nWidth, int nHeight, int bx, int by) {
    return CRectangle(x + p.leftA * nWidth + p.leftB * bx, y + p.topA * nHeight + p.topB * by,
                      x + p.rightA * nWidth + p.rightB * bx, y + p.bottomA * nHeight + p.bottomB * by);
}

}  // namespace

CGUIFrameWindow::CGUIFrameWindow() = default;

CGUIFrameWindow::~CGUIFrameWindow() = default;

CGUIWindow* CGUIFrameWindow::GetPiece(int nPieceId) {
    CGUIWindow* pieces[kPieceCount] = {&m_Centre,  &m_Top,      &m_Left,       &m_Right,      &m_Bottom,
                                       &m_TopLeft, &m_TopRight, &m_BottomLeft, &m_BottomRight};
    for (int i = 0; i < kPieceCount; ++i)
        if (kFramePieces[i].nId == nPieceId) return pieces[i];
    return nullptr;
}

bool CGUIFrameWindow::IsPiece(const CGUIWindow* pWindow) const {
    for (const CGUIWindow* pPiece : {&m_Centre, &m_Top, &m_Left, &m_Right, &m_Bottom, &m_TopLeft, &m_TopRight,
                                     &m_BottomLeft, &m_BottomRight})
        if (pPiece == pWindow) return true;
    return false;
}

int CGUIFrameWindow::AddChild(CGUIWindow* pChild) {
    if (IsPiece(pChild)) return CGUIWindow::AddChild(pChild);
    const auto firstPiece =
        std::find_if(m_Children.begin(), m_Children.end(), [this](const CGUIWindow* p) { return IsPiece(p); });
    m_Children.insert(firstPiece, pChild);
    return 1;
}

int CGUIFrameWindow::SetRect(CRectangle* pRect) {
    const int nResult = CGUIWindow::SetRect(pRect);
    (void)LayoutFrame();
    return nResult;
}

int CGUIFrameWindow::MoveWindow(int x, int y, int nWidth, int nHeight) {
    const int nResult = CGUIWindow::MoveWindow(x, y, nWidth, nHeight);
    (void)LayoutFrame();
    return nResult;
}

int CGUIFrameWindow::CreateFrame(int nBorderWidth, int nBorderHeight, const char* szName, DWORD dwStyle,
                                 CRectangle* pRect, CGUIWindow* pParent, int nId) {
    if (CGUIWindow::Create(szName, dwStyle | kStyleNoBackground, pRect, pParent, nId) == 0) return 0;
    m_nBorderWidth = nBorderWidth;
    m_nBorderHeight = nBorderHeight;
    // The pieces take the caller's style (not the 0x4 added for the frame itself) and 0x1.
    const DWORD dwPieceStyle = dwStyle | kStyleMouseTransparent;
    const int nWidth = m_rcRect.right - m_rcRect.left, nHeight = m_rcRect.bottom - m_rcRect.top;
    for (const CPieceEdges& p : kFramePieces) {
        CRectangle rc = PieceRect(p, 0, 0, nWidth, nHeight, nBorderWidth, nBorderHeight);
        (void)GetPiece(p.nId)->Create(szName, dwPieceStyle, &rc, this, p.nId);
    }
    return 1;
}

int CGUIFrameWindow::SetSkin(CRenderer* pDevice, const char* szFile, int x, int y, int nWidth, int nHeight,
                             int nAtlasWidth, int nAtlasHeight) {
    for (const CPieceEdges& p : kFramePieces) {
        const CRectangle rc = PieceRect(p, x, y, nWidth, nHeight, m_nBorderWidth, m_nBorderHeight);
        const CGUIUVRect uv(rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, nAtlasWidth, nAtlasHeight);
        (void)GetPiece(p.nId)->LoadTexture(pDevice, szFile, uv);
    }
    return m_nTexture != -1 ? 1 : 0;
}

int CGUIFrameWindow::LayoutFrame() {
    CRectangle rc;
    (void)GetRect(&rc);
    const int nWidth = rc.right - rc.left, nHeight = rc.bottom - rc.top;
    for (const CPieceEdges& p : kFramePieces) {
        CRectangle rcPiece = PieceRect(p, 0, 0, nWidth, nHeight, m_nBorderWidth, m_nBorderHeight);
        (void)GetPiece(p.nId)->SetRect(&rcPiece);
    }
    return 1;
}
