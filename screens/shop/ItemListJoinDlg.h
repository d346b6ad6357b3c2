#pragma once
// The join box of the item list (g_pItemListJoinDlg, id 2100): a question and a second line, OK and
// Cancel. The item list screen fills its fields and shows it, either to join an entry (mode 0: OK
// sends 1214 with the entry's number and index) or to answer an entry with the player's own entry
// (mode 1: OK sends 1215 with the entry's number and index and the own entry's item code). OK hides
// the box whether the request went out or not; Enter does not close it. Main thread only.
//
// Layout (relative to the box, 430 x 225, style 0xd2, placed at (396, 270) by the UI manager): inner
// frame (6, 36, 425, 179), OK 9000 (83, 188, 210, 216) with the text of "m156", Cancel 9001 (220,
// 188, 347, 216) with the text of "m157"; the question is drawn in (50, 52, 380, 100) and the second
// line in (50, 120, 380, 168).
#include <kv/base/Win32Types.h>

#include <cstdint>

#include "ui/toolkit/BaseDlg.h"
#include "ui/toolkit/GUIFrameWindow.h"
#include "ui/toolkit/ImageButton.h"

class CRenderer;

class CItemListJoinDlg : public CBaseDlg {
public:
    static constexpr int kBoxId = 2100;
    static constexpr DWORD kBoxStyle = 0xd2;
    static constexpr int kTextBytes = 512;
    static constexpr int kCodeBytes = 32;
    static constexpr int kJoinKind = 1214;
    static constexpr int kAnswerKind = 1215;

    CItemListJoinDlg();
    ~CItemListJoinDlg() override;

    // The box, its inner frame, OK and Cancel. 0 when the box is not created (nothing else is).
    using CBaseDlg::Create;  // the base's overloads stay callable
    int Create(CRenderer* pDevice);
    // The base's, the inner frame's skin, both buttons' pictures and texts again.
    void LoadTextures(CRenderer* pDevice);

    // Disabled or hidden: 1, nothing passed on; otherwise the base's result.
    int MsgProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    // The base's (3 when hidden: nothing more), then the question and the second line.
    int Render(CRenderer* pDevice) override;
    // The base's first (2: nothing else). Close and Cancel hide the box; OK sends the request of the
    // mode (an entry index of -1 sends nothing) and hides it. The base's result.
    int OnCommand(int nKind, int nId, int a, int b) override;

    // What the item list screen writes before it shows the box: the texts (cut to their fields on a
    // character boundary), the mode, the entry and the item code (cut to 31 bytes).
    void Fill(const char* szQuestion, const char* szSecondLine, bool bOwnEntry, uint32_t nEntryNumber,
              int nEntryIndex, const char* szItemCode);

    char m_szQuestion[kTextBytes] = {};
    char m_szSecondLine[kTextBytes] = {};
    bool m_bOwnEntry = true;  // 1: answer with the own entry (1215); 0: join the entry (1214)
    uint32_t m_nEntryNumber = 0;
    int m_nEntryIndex = -1;
    char m_szItemCode[kCodeBytes] = {};

    [[nodiscard]] CImageButton& GetOkButton() { return m_Ok; }
    [[nodiscard]] CImageButton& GetCancelButton() { return m_Cancel; }

private:
    CGUIFrameWindow m_Panel;
    CImageButton m_Ok;
    CImageButton m_Cancel;
};

// Made by the UI manager at start, null before and after.
extern CItemListJoinDlg* g_pItemListJoinDlg;
