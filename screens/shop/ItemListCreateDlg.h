#pragma once
// The create form of the item list (g_pItemListCreateDlg, id 2100): puts the account item at the
// form's slot up in the item list with a title, a cost and an optional password. OK writes the own
// entry (g_ItemListOwnEntry) and sends the register request (1213); the server's answer then gives
// the own entry its number and item. Nothing in the client shows the form yet: a caller sets the
// slot and the heading and shows it with SetState(5). Main thread only.
//
// What the form refuses, keeping itself open and sending nothing: a slot outside the account item
// list or without an item there, and a negative cost. Longer input than the own entry's fields is
// cut on a character boundary (title 31 bytes, password 34). Unchecking the password box clears the
// own entry's password, so a later request never carries an old one. The password field shows its
// bytes as "*".
//
// Layout (relative to the box, 430 x 293, style 0xd2, placed at (396, 270) by the UI manager): inner
// frame (6, 36, 425, 215), fields 2303 title (131, 84, 385, 106), 2301 cost (131, 116, 385, 138),
// 2302 (131, 148, 385, 170, disabled, never read), check box 503 (131, 179, 385, 194) with the text
// of "m296", password field 504 (131, 202, 385, 224), OK 9000 (83, 256, 210, 284), Cancel 9001 (220,
// 256, 347, 284).
#include <kv/base/Win32Types.h>

#include <cstdint>

#include "ui/toolkit/BaseDlg.h"
#include "ui/toolkit/GUICheckBox.h"
#include "ui/toolkit/GUIEditBox.h"
#include "ui/toolkit/GUIFrameWindow.h"
#include "ui/toolkit/ImageButton.h"

class CRenderer;

class CItemListCreateDlg : public CBaseDlg {
public:
    static constexpr int kBoxId = 2100;
    static constexpr DWORD kBoxStyle = 0xd2;
    static constexpr int kTextBytes = 512;
    static constexpr int kRegisterKind = 1213;
    enum : int { kCostId = 2301, kUnusedFieldId = 2302, kTitleId = 2303, kPasswordCheckId = 503, kPasswordId = 504 };

    CItemListCreateDlg();
    ~CItemListCreateDlg() override;

    // The box and its controls; field 2302 disabled. 0 when the box is not created (nothing else is).
    using CBaseDlg::Create;  // the base's overloads stay callable
    int Create(CRenderer* pDevice);
    // The base's, the buttons' pictures and the texts of the check box and the buttons again.
    void LoadTextures(CRenderer* pDevice);

    // Disabled or hidden: 1, nothing passed on; otherwise the base's result.
    int MsgProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    // The base's (3 when hidden: nothing more), then the heading and the four labels.
    int Render(CRenderer* pDevice) override;
    // The base's first (2: nothing else). Close and Cancel hide the form, OK registers (see the
    // top), the check box enables or disables the password field. The base's result.
    int OnCommand(int nKind, int nId, int a, int b) override;

    // The cost text as a signed decimal number: leading blanks skipped, an optional sign, digits up
    // to the first other character (none: 0); a value beyond the 32-bit range stops at its limit.
    // False for a negative number (nothing written), else true with the value.
    [[nodiscard]] static bool ReadCost(const char* szText, uint32_t* pCost);

    char m_szHeading[kTextBytes] = {};
    int32_t m_nSlot = -1;  // the account item list position the form registers

    [[nodiscard]] CGUIEditBox& GetTitleField() { return m_Title; }
    [[nodiscard]] CGUIEditBox& GetCostField() { return m_Cost; }
    [[nodiscard]] CGUIEditBox& GetUnusedField() { return m_Unused; }
    [[nodiscard]] CGUICheckBox& GetPasswordCheck() { return m_PasswordCheck; }
    [[nodiscard]] CGUIEditBox& GetPasswordField() { return m_Password; }
    [[nodiscard]] CImageButton& GetOkButton() { return m_Ok; }

private:
    // OK: false when the form stays open.
    bool Register();

    CGUIFrameWindow m_Panel;
    CGUIEditBox m_Title;
    CGUIEditBox m_Cost;
    CGUIEditBox m_Unused;
    CGUICheckBox m_PasswordCheck;
    CGUIEditBox m_Password;
    CImageButton m_Ok;
    CImageButton m_Cancel;
};

// Made by the UI manager at start, null before and after.
extern CItemListCreateDlg* g_pItemListCreateDlg;
