#pragma once
// What the equipment grid's tests share: the demo item and branch tables loaded once, a grid laid
// out as the drawing would lay it out (hit rectangles scaled from the 1024 x 768 layout, the list
// slid out on demand), and the mouse and key messages sent to it.
#include <kv/base/Win32Types.h>

#include <string>

#include "net/services/EquipGrid.h"

namespace equip_grid_test {

// Loads the demo "items.bin" and "branch.bin" into g_ItemTable and g_BranchData.
// False when they could not be written or read.
[[nodiscard]] bool LoadDemoTables();

// A point of the test layout (design pixels) and the window's own origin.
struct CLayoutPoint {
    int x = 0, y = 0;
};

class CLaidOutGrid : public CEquipGrid {
public:
    // The grid's hit rectangles as the drawing lays them out for a back buffer of this size (a
    // height of 1024 counting as 960).
    void LayOut(unsigned nWidth, unsigned nHeight);
    // The list as the drawing leaves it once it has slid out (or not), laid out again.
    void SetListSlide(float fSlide);
    // The hit rectangles as they stand (window-relative).
    [[nodiscard]] const CRectangle& BranchRect(int i) const { return m_rcBranch[i]; }
    [[nodiscard]] const CRectangle& SlotRect(int i) const { return m_rcSlot[i]; }
    [[nodiscard]] const CRectangle& TabRect(int i) const { return m_rcTab[i]; }
    [[nodiscard]] const CRectangle& ListRowRect(int k) const { return m_rcListRow[k]; }
    [[nodiscard]] const CRectangle& ThumbRect() const { return m_rcThumb; }
    [[nodiscard]] const CRectangle& ListPanelRect() const { return m_rcListPanel; }
    // The list's row count and first row as a drawn frame leaves them.
    void SetListRows(int nRows, int nFirst) {
        m_nRowCount = nRows;
        m_nFirstRow = nFirst;
    }
    void SetHover(int nSlot, int nRow, int nTab) {
        m_nHoverSlot = nSlot;
        m_nHoverRow = nRow;
        m_nHoverTab = nTab;
    }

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
