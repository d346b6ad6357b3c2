/*
 * Puts a yes-or-no question about one item list entry to the player and turns OK into one of two
 * session requests. Fill stores the texts, the mode and the entry; Render draws the texts and
 * OnCommand reads the rest on OK, so Fill has to run before the box is shown. Hiding the box
 * clears none of these fields.
 */
#include "screens/shop/ItemListJoinDlg.h"

#include <cstdio>

#include "net/session/ClientSession.h"
#include "screens/lobby/BoxParts.h"
#include "screens/shop/ItemListBoxParts.h"
#include "ui/toolkit/GUIThread.h"
#include "ui/toolkit/WindowText.h"

CItemListJoinDlg* g_pItemListJoinDlg = nullptr;

CItemListJoinDlg::CItemListJoinDlg() = default;

CItemListJoinDlg::~CItemListJoinDlg() = default;

int CItemListJoinDlg::Create(CRenderer* pDevice) {
    if (ItemListBoxes::CreateBox(*this, 225, m_Panel, CRectangle(6, 36, 425, 179), pDevice) == 0) return 0;
    (void)LobbyBoxes::CreateButton(m_Ok, "m156", CRectangle(83, 188, 210, 216), this, kOkId, pDevice);
    (void)LobbyBoxes::CreateButton(m_Cancel, "m157", CRectangle(220, 188, 347, 216), this, kCancelId, pDevice);
    // The buttons' results are dropped, so 1 vouches for the box alone.
    return 1;
}

void CItemListJoinDlg::LoadTextures(CRenderer* pDevice) {
    CBaseDlg::LoadTextures(pDevice);
    LobbyBoxes::SkinInnerPanel(m_Panel, pDevice);
    LobbyBoxes::ReloadButtons(m_Ok, &m_Cancel, pDevice);
}

// Every field is overwritten, so nothing from an earlier question survives into this one.
void CItemListJoinDlg::Fill(const char* szQuestion, const char* szSecondLine, bool bOwnEntry,
                            uint32_t nEntryNumber, int nEntryIndex, const char* szItemCode) {
    toolkit::CopyWindowText(m_szQuestion, sizeof m_szQuestion, szQuestion);
    toolkit::CopyWindowText(m_szSecondLine, sizeof m_szSecondLine, szSecondLine);
    m_bOwnEntry = bOwnEntry;
    m_nEntryNumber = nEntryNumber;
    m_nEntryIndex = nEntryIndex;
    // The precision stops the copy after 31 bytes, leaving room for the terminator: a 40-byte code
    // keeps its first 31. A null code is stored as an empty string.
    std::snprintf(m_szItemCode, sizeof m_szItemCode, "%.*s", kCodeBytes - 1, szItemCode != nullptr ? szItemCode : "");
}

int CItemListJoinDlg::MsgProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    KV_ASSERT_THREAD(GUI::GetThreadRole());
    if (m_nEnabled == 0 || m_nState == kStateHidden) return 1;
    return CBaseDlg::MsgProc(msg, wParam, lParam);
}

int CItemListJoinDlg::Render(CRenderer* pDevice) {
    // The base draws first so that the two lines land on top of the inner frame.
    const int nResult = CBaseDlg::Render(pDevice);
    if (nResult == 3) return 3;
    ItemListBoxes::DrawTwoLines(*this, pDevice, m_szQuestion, m_szSecondLine);
    return nResult;
}

int CItemListJoinDlg::OnCommand(int nKind, int nId, int a, int b) {
    const int nResult = CBaseDlg::OnCommand(nKind, nId, a, b);
    if (nResult == 2) return 2;
    if (nKind != kCommandClicked) return nResult;
    if (nId == kOkId) {
        // A refused request (no entry) is not retried: the box closes all the same.
        if (g_pClientSession != nullptr) {
            CRequestSender& requests = g_pClientSession->requests;
            if (m_bOwnEntry)
                (void)requests.SendItemAction(kAnswerKind, m_szItemCode, 0, m_nEntryNumber, m_nEntryIndex, nullptr);
            else
                (void)requests.SendItemAction(kJoinKind, nullptr, 0, m_nEntryNumber, m_nEntryIndex, nullptr);
        }
        (void)SetState(kStateHidden);
    } else if (nId == kCancelId || nId == kCloseButtonId) {
        (void)SetState(kStateHidden);
    }
    // This is still the base's value, taken before the box was hidden.
    return nResult;
}
