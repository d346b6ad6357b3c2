/*
 * Turns a pixel rectangle of an atlas into edge coordinates and spreads the four edge values over
 * the eight corner fields; the pixel constructor hands its results to the float one.
 */
#include "ui/toolkit/GUIUVRect.h"

CGUIUVRect::CGUIUVRect(int x, int y, int nWidth, int nHeight, int nAtlasWidth, int nAtlasHeight) {
    // An atlas side of 0 is a fault of the caller's table; coordinates in pixels beat a NaN quad.
    const float fAtlasWidth = static_cast<float>(nAtlasWidth != 0 ? nAtlasWidth : 1);
    const float fAtlasHeight = static_cast<float>(nAtlasHeight != 0 ? nAtlasHeight : 1);
    const float fLeft = static_cast<float>(x) / fAtlasWidth;
    // For x = 64, nWidth = 32 and an atlas 256 wide, fLeft is 0.25 and fRight is 96 / 256 = 0.375.
    const float fRight = static_cast<float>(x + nWidth) / fAtlasWidth;
    const float fTop = static_cast<float>(y) / fAtlasHeight;
    const float fBottom = static_cast<float>(y + nHeight) / fAtlasHeight;
    *this = CGUIUVRect(fLeft, fTop, fRight, fBottom);
}

CGUIUVRect::CGUIUVRect(float fLeft, float fTop, float fRight, float fBottom)
    : m_fTopLeftU(fLeft),
      m_fTopLeftV(fTop),
      m_fBottomLeftU(fLeft),
      m_fBottomLeftV(fBottom),
      m_fTopRightU(fRight),
      m_fTopRightV(fTop),
      m_fBottomRightU(fRight),
      m_fBottomRightV(fBottom) {}
