#pragma once
// The announcement box (g_pAnnounceDlg, id 2100): a title and a text the server announced in the
// chat, with an OK button; OK, Enter and the close command hide it. The chat handler fills and
// shows it (LobbyScreens::ShowAnnouncement). Main thread only.
//
// Layout (relative to the box, 430 x 225, style 0xd2, placed at (396, 270) by the UI manager): inner
// frame (6, 36, 425, 179), OK 9000 (152, 188, 279, 216) with the text of "m156"; the title is drawn
// in (50, 52, 380, 100) and the text in (50, 120, 380, 168).
#include <kv/base/Win32Types.h>

#include "ui/toolkit/BaseDlg.h"
#include "ui/toolkit/GUIFrameWindow.h"
#include "ui/toolkit/ImageButton.h"

class CRenderer;

class CAnnounceDlg : public CBaseDlg {
public:
    static constexpr int kBoxId = 2100;
    static constexpr DWORD kBoxStyle = 0xd2;
    static constexpr int kTextBytes = 512;

    CAnnounceDlg();
    ~CAnnounceDlg() override;

    // The box, its inner frame and OK. 0 when the box is not created (nothing else is).
    using CBaseDlg::Create;  // the base's overloads stay callable
    int Create(CRenderer* pDevice);
    // The base's, the inner frame's skin, OK's pictures and text again.
    void LoadTextures(CRenderer* pDevice);

    // Disabled or hidden: 1, nothing passed on. Otherwise the base's routing (2 at once when it
    // consumed the message); Enter hides the box. The base's result.
    int MsgProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    // The base's (3 when hidden: nothing more), then the title and the text.
    int Render(CRenderer* pDevice) override;
    // The base's first (2: nothing else); OK and close hide the box. The base's result.
    int OnCommand(int nKind, int nId, int a, int b) override;

    // Title and text, each cut to 511 bytes on a character boundary (null is empty).
    void SetAnnouncement(const char* szTitle, const char* szText);

    char m_szTitle[kTextBytes] = {};
    char m_szText[kTextBytes] = {};

    [[nodiscard]] CImageButton& GetOkButton() { return m_Ok; }

private:
    CGUIFrameWindow m_Panel;
    CImageButton m_Ok;
};

// Made by the UI manager at start, null before and after.
extern CAnnounceDlg* g_pAnnounceDlg;
