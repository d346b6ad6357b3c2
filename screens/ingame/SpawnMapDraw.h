#pragma once
// The spawn map's drawing pieces: the display scale it follows, the projection of world points
// onto its overview, and its turned icon quads. Main thread only.
#include <kv/base/Win32Types.h>

class CBaseTexture;
class CMatrix4;
class CRenderer;

namespace spawnmap {

inline constexpr int kAtlasSide = 512;
inline constexpr int kWhite = -1;
// The overview: 512 x 512 layout pixels at (8, 76) from the window's top-left.
inline constexpr float kMapLeft = 8.0f;
inline constexpr float kMapTop = 76.0f;
inline constexpr float kMapSide = 512.0f;

// A digit of a drawn number: its cell of the digits atlas and its distance from the number's left
// edge in unscaled pixels.
struct CDigitGlyph {
    int nDigit;
    int u, v, nWidth, nHeight;
    int nOffset;
};
// The glyphs of the last two decimal digits of nValue at glyph size 0..3 (none for another size):
// the tens digit when it is not 0, or a 0 when nLeading is 1; the units digit one glyph further
// when there is a tens digit or nLeading is not 0 (a blank for values other than 0 and 1). A
// negative value shows the digits of its magnitude. Returns the number of glyphs written.
int NumberGlyphs(int nValue, int nSize, int nLeading, CDigitGlyph (&out)[2]);

// sx = display width / 1024 and sy = H / 768, H being 960 for a display height of 1024 and the
// height otherwise; 1 and 1 without a device or a display size.
void GetDisplayScale(const CRenderer* pDevice, float* pSx, float* pSy);
// Binds the texture (null unbinds) to stage 0.
void Bind(CRenderer* pDevice, CBaseTexture* pTexture);

// The level box's projection onto the overview of a window at screen (L, T).
class CMapProjection {
public:
    // False (Project refuses every point) for a box without extent along x or z.
    CMapProjection(float L, float T, float sx, float sy);
    [[nodiscard]] bool IsValid() const { return m_bValid; }
    // The screen point of world (x, z), held inside the overview; false without a valid box or for
    // a point that is not a number.
    bool Project(float x, float z, float* pX, float* pY) const;

private:
    float m_L, m_T, m_sx, m_sy;
    float m_x0 = 0.0f, m_z0 = 0.0f, m_dx = 0.0f, m_dz = 0.0f;
    bool m_bValid = false;
};

// The turn of an icon whose top edge points along the world heading (hx, hz): the cosine -hz held
// below fLimit (and above -fLimit, at fClampTo), the angle acos + pi about (0, 0, sign of hx). A
// heading along +z (up on the map) keeps it upright, along -z turns it over; a null heading
// collapses it.
void HeadingTurn(float hx, float hz, float fLimit, float fClampTo, CMatrix4* pOut);
// A quad of fWidth x fHeight screen pixels centred at (x - 0.5, y - 0.5), its corners turned by
// the matrix, the whole bound texture, in the colour: a strip of four XYZRHW|DIFFUSE|TEX1
// vertices through DrawPrimitiveUP.
void DrawTurnedQuad(CRenderer* pDevice, float x, float y, float fWidth, float fHeight, const CMatrix4& turn,
                    DWORD dwColor);

}  // namespace spawnmap
