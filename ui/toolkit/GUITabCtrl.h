#pragma once
// A row of tab headers (CGUITab) above one skinned page. Clicking a header selects it and tells
// the parent (1024, the control's id, the index, 0), which shows the matching content on the page;
// the control holds no content per tab. Tabs are 20 pixels wider than their text and stand from
// x = 2 with 1-pixel gaps in the 25-pixel row above the page. Main thread only.
#include <memory>
#include <vector>

#include "ui/toolkit/GUIFrameWindow.h"
#include "ui/toolkit/GUITab.h"
#include "ui/toolkit/GUIWindow.h"

class CRenderer;

class CGUITabCtrl : public CGUIWindow {
public:
    static constexpr int kPageId = 0;
    static constexpr int kRowHeight = 25;  // the page starts this far below the control's top

    CGUITabCtrl();
    // Deletes the tabs in their order, then the page goes.
    ~CGUITabCtrl() override;

    // A tab's press (1024, its index): that tab becomes the selection, every other tab returns to
    // normal, and the parent is told (1024, the control's id, the index, b), also when the tab was
    // selected already. Other kinds and ids that are no tab's are ignored. 0.
    int OnCommand(int nKind, int nId, int a, int b) override;

    // The window (style | 0xC: no background, focus to the parent) and the page (0, 25, W, H)
    // skinned with the device. 0 when the window is not created, else 1.
    using CGUIWindow::Create;  // the base's overloads stay callable
    virtual int Create(const char* szName, DWORD dwStyle, CRectangle* pRect, CGUIWindow* pParent, int nId,
                       CRenderer* pDevice);

    // Appends a tab with the text, as wide as the text measured in the control's font (or the
    // skin's bold one) + 20, after the others. The first tab is selected at once, and only its
    // addition tells the parent (1024, id, 0, 0). 1; 0 when the tab could not be created.
    int AddTab(const char* szText, CRenderer* pDevice);
    // Selects the tab (state 2 and the focus), every other tab normal, without telling the parent.
    // 0 for an index outside the tabs (nothing changes), else 1.
    int SetCurSel(int nIndex);
    // The selected tab's index; -1 before the first tab.
    [[nodiscard]] int GetCurSel() const { return m_nSelection; }
    // The tab's text; the tab keeps its width. 0 for an index outside the tabs, else 1.
    int SetTabText(int nIndex, const char* szText);

    [[nodiscard]] int GetTabCount() const { return static_cast<int>(m_Tabs.size()); }
    // The tab of the index, or null.
    [[nodiscard]] CGUITab* GetTab(int nIndex);
    [[nodiscard]] CGUIFrameWindow& GetPage() { return m_Page; }

private:
    int m_nSelection = -1;
    std::vector<std::unique_ptr<CGUITab>> m_Tabs;
    CGUIFrameWindow m_Page;
};
