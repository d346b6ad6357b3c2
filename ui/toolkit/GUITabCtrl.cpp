/*
 * Lays out a row of tabs above a page and keeps one of them selected. AddTab places each header
 * after the existing ones and gives it its index as id. A press then comes back through OnCommand
 * with that id, while SetCurSel makes the same change from code without telling the parent.
 */
#include "ui/toolkit/GUITabCtrl.h"

#include <utility>

#include "game/services/GUI.h"
#include "ui/font/GUIText.h"
#include "ui/toolkit/SkinLook.h"

namespace {
constexpr int kTabPadding = 20;  // a tab is this much wider than its text
constexpr int kTabGap = 1;
constexpr int kFirstTabLeft = 2;
constexpr int kTabTop = 2;
// One pixel below the page's top at 25, so the headers overlap the page's first row.
constexpr int kTabBottom = 26;
constexpr DWORD kPageStyle = CGUIWindow::kStyleFocusParent;
}  // namespace

CGUITabCtrl::CGUITabCtrl() = default;

CGUITabCtrl::~CGUITabCtrl() {
    // Members are destroyed in reverse order of declaration, which would take the page first.
    // Resetting here makes the tabs go before it, from first to last.
    for (std::unique_ptr<CGUITab>& pTab : m_Tabs) pTab.reset();
}

CGUITab* CGUITabCtrl::GetTab(int nIndex) {
    if (nIndex < 0 || nIndex >= GetTabCount()) return nullptr;
    return m_Tabs[static_cast<std::size_t>(nIndex)].get();
}

int CGUITabCtrl::Create(const char* szName, DWORD dwStyle, CRectangle* pRect, CGUIWindow* pParent, int nId,
                        CRenderer* pDevice) {
    if (CGUIWindow::Create(szName, dwStyle | kStyleNoBackground | kStyleFocusParent, pRect, pParent, nId) ==
        0)
        return 0;
    CRectangle rcPage(0, kRowHeight, m_rcRect.right - m_rcRect.left, m_rcRect.bottom - m_rcRect.top);
    if (m_Page.CreateFrame(g_GUISkin.m_nTabPageBorderW, g_GUISkin.m_nTabPageBorderH, "", kPageStyle, &rcPage,
                           this, kPageId) != 0)
        (void)toolkit::SetFrameSkin(m_Page, pDevice, g_GUISkin.m_TabPage);
    return 1;
}

int CGUITabCtrl::AddTab(const char* szText, CRenderer* pDevice) {
    (void)GUI::BeginText(pDevice);
    const int nWidth = GUI::GetTextWidth(toolkit::ControlFont(*this), szText) + kTabPadding;
    GUI::EndText(pDevice);
    int x = kFirstTabLeft;
    for (const std::unique_ptr<CGUITab>& pTab : m_Tabs) {
        CRectangle rc;
        (void)pTab->GetRect(&rc);
        // A selected tab stands grown by two pixels on either side.
        const int nGrown = pTab->GetTabState() == CGUITab::kTabSelected ? 2 * CGUITab::kGrowth : 0;
        // Counts the ungrown width, so the place does not depend on which tab is selected. With a
        // first tab 60 wide the next starts at 2 + 60 + 1 = 63, although the selected tab's
        // rectangle measures 64.
        x += rc.right - rc.left - nGrown + kTabGap;
    }
    auto pTab = std::make_unique<CGUITab>();
    CRectangle rcTab(x, kTabTop, x + nWidth, kTabBottom);
    // The count before the append is the new tab's index. OnCommand uses the id as an index, so
    // the two must stay equal.
    if (pTab->Create(szText, 0, &rcTab, this, GetTabCount(), pDevice) == 0) return 0;
    m_Tabs.push_back(std::move(pTab));
    // Goes straight to the tab's state and not through SetCurSel, so the first tab does not take
    // the focus.
    if (m_Tabs.size() == 1) {
        (void)m_Tabs.front()->SetTabState(CGUITab::kTabSelected);
        m_nSelection = 0;
        if (m_pParent != nullptr) (void)m_pParent->OnCommand(kCommandTabSelected, m_nID, 0, 0);
    }
    return 1;
}

int CGUITabCtrl::SetCurSel(int nIndex) {
    CGUITab* pSelected = GetTab(nIndex);
    if (pSelected == nullptr) return 0;
    (void)pSelected->SetTabState(CGUITab::kTabSelected);
    (void)pSelected->SetFocus(true);
    for (const std::unique_ptr<CGUITab>& pTab : m_Tabs)
        if (pTab.get() != pSelected) (void)pTab->SetTabState(CGUITab::kTabNormal);
    m_nSelection = nIndex;
    return 1;
}

int CGUITabCtrl::SetTabText(int nIndex, const char* szText) {
    CGUITab* pTab = GetTab(nIndex);
    if (pTab == nullptr) return 0;
    return pTab->SetText(szText);
}

int CGUITabCtrl::OnCommand(int nKind, int nId, int, int b) {
    if (nKind != kCommandTabSelected || GetTab(nId) == nullptr) return 0;
    // Stored before the parent is told, so GetCurSel already gives the new index inside its
    // handler. The other tabs return to normal only after the handler is done.
    m_nSelection = nId;
    // The parent's handler may run a modal wait; the control is its member and outlives it.
    if (m_pParent != nullptr) (void)m_pParent->OnCommand(kCommandTabSelected, m_nID, nId, b);
    for (int i = 0; i < GetTabCount(); ++i)
        if (i != nId) (void)m_Tabs[static_cast<std::size_t>(i)]->SetTabState(CGUITab::kTabNormal);
    return 0;
}
