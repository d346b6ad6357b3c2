#pragma once
// The skinned window of the toolkit: a window without a background of its own, covered by nine
// piece windows (four corners, four edges, the centre) cut from one rectangle of a texture atlas,
// so the frame stretches to any size while its border keeps its pixel size. Every skinned control
// derives from it. Main thread only.
#include "ui/toolkit/GUIWindow.h"

class CRenderer;

class CGUIFrameWindow : public CGUIWindow {
public:
    // The piece ids, in the order of the pieces.
    enum : int {
        kPieceCentre = 9,
        kPieceTop = 1,
        kPieceLeft = 2,
        kPieceRight = 3,
        kPieceBottom = 4,
        kPieceTopLeft = 5,
        kPieceTopRight = 6,
        kPieceBottomLeft = 7,
        kPieceBottomRight = 8,
    };
    static constexpr int kPieceCount = 9;

    CGUIFrameWindow();
    // The pieces leave the frame in the reverse of their order (their own destructors).
    ~CGUIFrameWindow() override;

    // The pieces stay at the back of the child list (drawn first): a piece is appended, any other
    // child goes directly ahead of the pieces, so the frame's own centre never covers its controls.
    int AddChild(CGUIWindow* pChild) override;
    // The base's operation, then the pieces laid out again.
    int SetRect(CRectangle* pRect) override;
    int MoveWindow(int x, int y, int nWidth, int nHeight) override;

    // Creates the frame (style | 0x4: no background of its own) and, when that succeeded, stores
    // the border sizes and creates the nine pieces in their order with their ids, each with the
    // caller's style (0x4 only when the caller gave it) and 0x1 (mouse-transparent). 0 when the frame is not created
    // (nothing else is then), else 1. A piece without width or height stays uncreated (not drawn).
    virtual int CreateFrame(int nBorderWidth, int nBorderHeight, const char* szName, DWORD dwStyle, CRectangle* pRect,
                            CGUIWindow* pParent, int nId);
    // Gives each piece its part of the rectangle (x, y, nWidth x nHeight) of the atlas szFile: with a
    // device loading the file, without one only finding it among the loaded UI textures (a file not
    // loaded leaves the pieces untextured). 1 when the frame's own background texture is set, else 0.
    virtual int SetSkin(CRenderer* pDevice, const char* szFile, int x, int y, int nWidth, int nHeight, int nAtlasWidth,
                        int nAtlasHeight);
    // Gives every piece its rectangle again from the frame's parent-relative rectangle. 1.
    int LayoutFrame();

    [[nodiscard]] int GetBorderWidth() const { return m_nBorderWidth; }
    [[nodiscard]] int GetBorderHeight() const { return m_nBorderHeight; }
    // The piece of the id (1 to 9); null for another id.
    [[nodiscard]] CGUIWindow* GetPiece(int nPieceId);
    [[nodiscard]] bool IsPiece(const CGUIWindow* pWindow) const;

private:
    int m_nBorderWidth = 0;
    int m_nBorderHeight = 0;
    // In this order: centre, top, left, right, bottom, top-left, top-right, bottom-left, bottom-right.
    CGUIWindow m_Centre, m_Top, m_Left, m_Right, m_Bottom, m_TopLeft, m_TopRight, m_BottomLeft, m_BottomRight;
};
