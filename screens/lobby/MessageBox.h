#pragma once
// The general message box (g_pMessageBox): a picture, a text, OK and Cancel. The network handlers
// and the screens set its text and show it without waiting; DoModal shows it and waits for the
// player's answer while frames, the network and other handlers keep running. The UI manager
// makes it at start and deletes it at exit. Main thread only.
//
// Layout (relative to the box, 430 x 195, "MESSAGE", style 0xd2, id 1201): inner panel (6, 36,
// 425, 149), picture (53, 72, 99, 112), text (120, 71, 388, 113) style 0x600, OK 9000 (83, 158,
// 210, 186) with the text of "m156", Cancel 9001 (220, 158, 347, 186) with the text of "m157".
#include "ui/toolkit/BaseDlg.h"
#include "ui/toolkit/GUIStatic.h"
#include "ui/toolkit/ImageButton.h"

namespace LobbyBoxes {
struct CBoxLayout;
struct CModalWait;
}

class CMessageBox : public CBaseDlg {
public:
    static constexpr int kBoxId = 1201;
    static constexpr DWORD kBoxStyle = 0xd2;

    CMessageBox();
    // A wait that runs on this box when it goes (the UI manager's shut-down inside a wait) ends
    // with the result as it stood.
    ~CMessageBox() override;

    // Disabled or hidden: 1. Otherwise the base's routing (2 when it consumed the message); Enter
    // answers 1 to a waiting box (which stays shown) and hides a box that does not wait (result 1).
    // The base's result.
    int MsgProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    // Clicks: OK answers 1 to a waiting box, which stays shown so the caller can turn it into a
    // notice; on a box that does not wait it hides the box (result 1). Cancel and the close button
    // answer 0 and hide the box. The base's result (2 when the base consumed the command).
    int OnCommand(int nKind, int nId, int a, int b) override;
    // Sets the text control's text (cut to 499 bytes on a character boundary; null is empty);
    // neither shows the box nor touches the result. 1. The title stays.
    int SetText(const char* szText) override;

    // The box and its controls with the device. 0 when the box is not created (nothing else is).
    using CBaseDlg::Create;  // the base's overloads stay callable
    int Create(CRenderer* pDevice);
    // Every picture again from the file "tex1" names now, and the button texts from "m156" and
    // "m157". Called by the UI manager.
    void LoadTextures(CRenderer* pDevice);
    // Shows the text centred on the back buffer, focused, and waits: 1 for OK or Enter, 0 for
    // Cancel or the close button, -1 when the program ends during the wait (WM_CLOSE then goes to
    // the main window), when a handler hides the box without an answer, or when the box is deleted
    // unanswered. The flags and the title are accepted and not used: the title stays "MESSAGE".
    // A DoModal while another waits on this box returns 0 at once, changes nothing and writes one
    // console line: the two waits would share one answer. The box may be gone when this returns.
    int DoModal(CRenderer* pDevice, UINT uFlags, const char* szText, const char* szTitle);

    // -1 while a DoModal waits; 1 after OK or Enter, 0 after Cancel or close; 0 when made.
    [[nodiscard]] int GetResult() const { return m_nResult; }
    [[nodiscard]] bool IsWaiting() const { return m_pWait != nullptr; }
    [[nodiscard]] CGUIStatic& GetTextControl() { return m_Text; }
    [[nodiscard]] CImageButton& GetOkButton() { return m_Ok; }
    [[nodiscard]] CImageButton& GetCancelButton() { return m_Cancel; }

protected:
    // The box with a name, style, id, layout and starting text of its own (the warning box's).
    int CreateBox(CRenderer* pDevice, const char* szName, DWORD dwStyle, int nId,
                  const LobbyBoxes::CBoxLayout& layout, const char* szText);

private:
    // OK or Enter: the answer to a wait, or the box hidden.
    void Accept();

    CGUIFrameWindow m_Panel;
    CGUIWindow m_Picture;
    CGUIStatic m_Text;
    CImageButton m_Ok;
    CImageButton m_Cancel;
    int m_nResult = 0;
    LobbyBoxes::CModalWait* m_pWait = nullptr;
};

// Made by the UI manager at start, null before and after.
extern CMessageBox* g_pMessageBox;
