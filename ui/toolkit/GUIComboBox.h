#pragma once
// A drop-down list: a skinned field 26 pixels high that shows the current text, a drop button
// (id 10) at its right end and a list box (id 20) below the field that opens on demand. The list
// opens on the drop button or a click on the field, and closes on a choice, a second click on the
// field or a click outside (then the line matching the field's text is selected again).
//
// Notifications to the parent (kind, the combo box's id, line index, 0): 1280 the mouse moved over
// a line of the open list (which selects it), 1281 a line was chosen (its text becomes the field's).
// Main thread only.
#include "ui/toolkit/GUIDropButton.h"
#include "ui/toolkit/GUIFrameWindow.h"
#include "ui/toolkit/GUIListBox.h"

class CRenderer;

class CGUIComboBox : public CGUIFrameWindow {
public:
    static constexpr int kFieldHeight = 26;
    static constexpr int kDropButtonId = 10;
    static constexpr int kListId = 20;

    CGUIComboBox();
    ~CGUIComboBox() override;

    // Disabled or hidden: 1. The children first; then a left press outside the field closes an
    // open list that no child took, one on the field (left of the drop button's 18 pixels) opens a
    // closed list or closes an open one. Always the children's result.
    int MsgProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    // The frame, the drop button and the open list, then the field's text ((216, 222, 211), or white
    // on the selection colour while focused) in the window's font or the skin's normal one; 3 when
    // hidden.
    int Render(CRenderer* pDevice) override;
    // The base's, then the normal or disabled picture (found among the loaded textures); the drop
    // button and the list keep their state. 1.
    int Enable(int nEnable) override;
    // The drop button's click opens and focuses the list; the list's hover (768) selects the line
    // and tells the parent 1280; the list's click (769) takes the line's text into the field,
    // closes the list and tells the parent 1281. 0.
    int OnCommand(int nKind, int nId, int a, int b) override;

    // The field (the rectangle's top 26 pixels, the combo-box borders), the drop button and the
    // list below the field down to the rectangle's bottom, hidden; the normal picture. 0 when the
    // field is not created.
    using CGUIFrameWindow::Create;  // the base's overloads stay callable
    virtual int Create(const char* szText, DWORD dwStyle, CRectangle* pRect, CGUIWindow* pParent, int nId,
                       CRenderer* pDevice);

    // The list's line text; null for an index outside the lines.
    [[nodiscard]] const char* GetItemText(int nIndex) const { return m_List.GetLineText(nIndex); }
    [[nodiscard]] int GetCurSel() const { return m_List.GetCurSel(); }
    // The list's SetCurSel; then the field shows the selected line's text (empty for a negative
    // index or without a selection). No notification. The list's result.
    int SetCurSel(int nIndex);
    int AddString(const char* szText) { return m_List.AddString(szText); }
    // Empties the list; the field's text stays. 0.
    int ResetContent() { return m_List.ResetContent(); }

    [[nodiscard]] CGUIDropButton& GetDropButton() { return m_DropButton; }
    [[nodiscard]] CGUIListBox& GetList() { return m_List; }

private:
    // Selects the line matching the field's text again and hides the list.
    void CloseList();

    CGUIDropButton m_DropButton;
    CGUIListBox m_List;
};
