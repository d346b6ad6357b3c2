#pragma once
// The texture coordinates of an atlas rectangle, corner by corner, as a window's background and
// every skin piece of the controls take them.

class CGUIUVRect {
public:
    // All eight coordinates 0 (the state of a new window).
    CGUIUVRect() = default;
    // The pixel rectangle (x, y, nWidth x nHeight) of an nAtlasWidth x nAtlasHeight atlas: the
    // edge sums are formed in integers and divided in single precision, without a half-texel
    // correction. An atlas side of 0 gives the coordinates of a 1-pixel side instead of a division
    // by zero.
    CGUIUVRect(int x, int y, int nWidth, int nHeight, int nAtlasWidth, int nAtlasHeight);
    // The left, top, right and bottom coordinates given directly.
    CGUIUVRect(float fLeft, float fTop, float fRight, float fBottom);
    CGUIUVRect(const CGUIUVRect&) = default;
    CGUIUVRect& operator=(const CGUIUVRect&) = default;
    // Inline, so that code holding windows links without the toolkit's definitions (stand-ins).
    virtual ~CGUIUVRect() = default;

    // u, v of the top-left, bottom-left, top-right and bottom-right corners, in this order.
    float m_fTopLeftU = 0.0f, m_fTopLeftV = 0.0f;
    float m_fBottomLeftU = 0.0f, m_fBottomLeftV = 0.0f;
    float m_fTopRightU = 0.0f, m_fTopRightV = 0.0f;
    float m_fBottomRightU = 0.0f, m_fBottomRightV = 0.0f;
};
