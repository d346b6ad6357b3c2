#pragma once
// What the equipment grid's tests share: the demo item and branch tables loaded once, a grid laid
// out as the drawing would lay it out (hit rectangles scaled from the 1024 x 768 layout, the list
// slid out on demand), and the mouse and key messages sent to it.
#include <kv/base/Win32Types.h>

#include <string>

#include "net/services/EquipGrid.h"

namespace equip_grid_test {

// Loads the demo "items.bin" and "branch.bin" into g_ItemTable and g_BranchData, replacing what they held.
// False when they could not be written or read.
[[nodiscard]] bool LoadDemoTables();

// A point of the test layout (design pixels) and the window's own origin.
struct CLayoutPoint {
    int x = 0, y = 0;
};

class CLaidOutGrid : public CEquipGrid {
public:
    // Hit rectangles of the test layout, scaled by the back buffer's factors (a height of 1024
    // counting as 960): branches along the top, slot rows on the right, tabs at the bottom and
    // the list panel beside the window.
    void LayOut(unsigned nWidth, unsigned nHeight);
    // The list as the drawing leaves it once it has slid out (or not).
    void SetListSlide(float fSlide) { m_fListSlide = fSlide; }

    // Absolute screen points of the layout's parts (the window's origin added).
    [[nodiscard]] CLayoutPoint BranchAt(int i) const { return Centre(m_rcBranch[i]); }
    [[nodiscard]] CLayoutPoint SlotAt(int i) const { return Centre(m_rcSlot[i]); }
    [[nodiscard]] CLayoutPoint TabAt(int i) const { return Centre(m_rcTab[i]); }
    [[nodiscard]] CLayoutPoint ListRowAt(int k) const { return Centre(m_rcListRow[k]); }
    [[nodiscard]] CLayoutPoint ThumbAt() const { return Centre(m_rcThumb); }
    // Inside the preview area, and a point in the window that is on nothing.
    [[nodiscard]] CLayoutPoint PreviewAt() const;
    [[nodiscard]] CLayoutPoint EmptyAt() const;

    // Messages as the window manager hands them over; each returns MsgProc's result.
    int Move(CLayoutPoint p);
    int LeftClick(CLayoutPoint p);
    int RightDown(CLayoutPoint p);
    int Wheel(int nDelta);
    int Key(WPARAM vk);
    // The row under the mouse, a frame (BuildList) and a left click on it.
    int ClickListRow(int k);

private:
    [[nodiscard]] CLayoutPoint Centre(const CRectangle& rc) const;
    float m_fSx = 1.0f, m_fSy = 1.0f;
};

}  // namespace equip_grid_test
