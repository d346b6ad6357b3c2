#pragma once
// What the three boxes of the item list share: the box with its inner frame, and the two text lines
// of the announcement and join boxes. Main thread only.
#include "engine/math/Rectangle.h"

class CBaseDlg;
class CGUIFrameWindow;
class CRenderer;

namespace ItemListBoxes {

inline constexpr int kBoxWidth = 430;

// CBaseDlg::Create (empty name, style 0xd2, (0, 0, 430, nHeight), id 2100), then the inner frame
// at rcPanel. 0 when the box is not created (nothing else is then), else 1.
int CreateBox(CBaseDlg& box, int nHeight, CGUIFrameWindow& panel, const CRectangle& rcPanel, CRenderer* pDevice);
// The first line in (L + 50, T + 52, L + 380, T + 100), green in the bold font, the second in
// (L + 50, T + 120, L + 380, T + 168), white in the normal font; the box's own font when it has one.
void DrawTwoLines(CBaseDlg& box, CRenderer* pDevice, const char* szFirst, const char* szSecond);

}  // namespace ItemListBoxes
