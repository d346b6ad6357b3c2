#include "screens/shop/InventoryDlg.h"

#include <kv/win32/Message.h>

#include <algorithm>
#include <cstring>

#include "engine/file/DataFolders.h"
#include "engine/script/Script.h"
#include "game/tables/ItemData.h"
#include "net/session/ClientSession.h"
#include "screens/lobby/BoxParts.h"
#include "screens/lobby/ChangeNickDlg.h"
#include "ui/toolkit/WindowManager.h"
#include "ui/toolkit/WindowText.h"

CInventoryDlg* g_pInventoryDlg = nullptr;

namespace {

constexpr int kAtlas = 512;
constexpr DWORD kPartStyle = CGUIWindow::kStyleFocusParent;
constexpr int kSlotWidth = 136, kSlotHeight = 102;
constexpr int kSlotLeft = 37, kSlotTop = 125, kSlotColumnStep = 137;

// A picture of the screen: the texture id and its atlas rectangle.
struct CPicture {
    const char* szId;
    int u, v, w, h;
};

// A control of the screen without actions: its rectangle and its picture.
struct CPart {
    int rc[4];
    CPicture picture;
};

constexpr CPart kTitle = {{16, 5, 148, 27}, {"tex14", 212, 1, 132, 22}};
constexpr CPart kTabFiller = {{232, 35, 489, 83}, {"tex14", 222, 232, 257, 48}};
constexpr CPart kListHeader = {{29, 84, 454, 125}, {"tex14", 0, 313, 425, 41}};
constexpr CPart kStatPanel = {{55, 477, 304, 568}, {"tex10", 237, 340, 249, 91}};
constexpr CPart kBranchPanel = {{316, 361, 437, 570}, {"tex11", 0, 0, 121, 209}};
// The frames are one stretched piece each (no border).
constexpr CPart kPageBody = {{10, 83, 489, 580}, {"tex14", 0, 230, 479, 1}};
constexpr CPart kPageFoot = {{10, 580, 489, 611}, {"tex14", 0, 281, 479, 31}};
constexpr CPart kListBody = {{29, 125, 454, 564}, {"tex14", 0, 355, 425, 1}};
constexpr CPart kListFoot = {{29, 564, 454, 583}, {"tex14", 0, 355, 425, 19}};
// The information frame (36, 331, 446, 577): 31 x 31 corners, the edges and the centre between.
constexpr CPart kInfoFrame[CInventoryDlg::kInfoPieces] = {
    {{36, 331, 67, 362}, {"tex10", 0, 441, 31, 31}},     // top left
    {{415, 331, 446, 362}, {"tex10", 32, 441, 31, 31}},  // top right
    {{36, 546, 67, 577}, {"tex10", 0, 473, 31, 31}},     // bottom left
    {{415, 546, 446, 577}, {"tex10", 32, 473, 31, 31}},  // bottom right
    {{67, 331, 415, 362}, {"tex10", 11, 441, 1, 31}},    // top
    {{67, 546, 415, 577}, {"tex10", 21, 473, 1, 31}},    // bottom
    {{36, 362, 67, 546}, {"tex10", 0, 470, 31, 10}},     // left
    {{415, 362, 446, 546}, {"tex10", 32, 467, 31, 9}},   // right
    {{67, 362, 415, 546}, {"tex10", 14, 468, 1, 8}},     // centre
};

// The four state pictures of a button: one texture id, the atlas corner of each state, the size.
struct CButtonLook {
    const char* szId;
    int xy[4][2];
    int w, h;
};
constexpr CButtonLook kSlotLook = {
    "tex11", {{222, 0}, {222, 103}, {222, 206}, {222, 0}}, kSlotWidth, kSlotHeight};
constexpr CButtonLook kSmallButtonLook = {"tex10", {{337, 23}, {359, 23}, {381, 23}, {337, 23}}, 21, 21};
// The tabs' pictures with tab 0 current and with tab 1 current: the same for all four states.
constexpr CPicture kTabPictures[2][2] = {
    {{"tex14", 0, 183, 114, 48}, {"tex14", 114, 183, 108, 48}},
    {{"tex14", 0, 232, 115, 48}, {"tex14", 115, 232, 107, 48}},
};

constexpr const char* kTextIds[] = {"m945", "m714", "m134_6", "m945_1"};

void SetLook(CPictureButton& button, const CButtonLook& look) {
    const std::string strFile = GetScriptString(look.szId);
    for (int nState = 0; nState < 4; ++nState)
        button.SetPicture(nState, strFile.c_str(), look.xy[nState][0], look.xy[nState][1], look.w, look.h,
                          kAtlas, kAtlas);
}

void SetTabPicture(CPictureButton& button, const CPicture& picture) {
    const std::string strFile = GetScriptString(picture.szId);
    for (int nState = 0; nState < 4; ++nState)
        button.SetPicture(nState, strFile.c_str(), picture.u, picture.v, picture.w, picture.h, kAtlas,
                          kAtlas);
}

CRectangle RectOf(const CPart& part) {
    return CRectangle(part.rc[0], part.rc[1], part.rc[2], part.rc[3]);
}

void LoadPartPicture(CGUIWindow& window, const CPart& part, CRenderer* pDevice) {
    const CPicture& p = part.picture;
    (void)window.LoadTexture(pDevice, GetScriptString(p.szId).c_str(),
                             CGUIUVRect(p.u, p.v, p.w, p.h, kAtlas, kAtlas));
}

void MakePart(CGUIWindow& window, CGUIWindow* pParent, const CPart& part, CRenderer* pDevice) {
    CRectangle rc = RectOf(part);
    if (window.Create("", kPartStyle, &rc, pParent, 0) != 0) LoadPartPicture(window, part, pDevice);
}

void SkinFrame(CGUIFrameWindow& frame, const CPart& part, CRenderer* pDevice) {
    const CPicture& p = part.picture;
    (void)frame.SetSkin(pDevice, GetScriptString(p.szId).c_str(), p.u, p.v, p.w, p.h, kAtlas, kAtlas);
}

void MakeFrame(CGUIFrameWindow& frame, CGUIWindow* pParent, const CPart& part, CRenderer* pDevice) {
    CRectangle rc = RectOf(part);
    if (frame.CreateFrame(0, 0, "", kPartStyle, &rc, pParent, 0) != 0) SkinFrame(frame, part, pDevice);
}

CRectangle SlotRect(int k) {
    const int c = k % CInventoryDlg::kColumns;
    const int r = k / CInventoryDlg::kColumns;
    const int nLeft = kSlotLeft + kSlotColumnStep * c;
    const int nTop = kSlotTop + CInventoryDlg::kRowHeight * r;
    return CRectangle(nLeft, nTop, nLeft + kSlotWidth, nTop + kSlotHeight);
}

// The nickname box in its item-use mode, with the message line: the box's OK then sends the use
// request for the entry selected here. Without the box (a screen set that did not make it) the
// screen set's row gives its placeholder, which shows the line.
void OpenNickBoxForItem(const char* szText) {
    if (g_pChangeNickDlg != nullptr) g_pChangeNickDlg->OpenForItem(szText);
}

}  // namespace

CInventoryDlg::CInventoryDlg() = default;

CInventoryDlg::~CInventoryDlg() {
    if (g_pInventoryDlg == this) g_pInventoryDlg = nullptr;
}

int CInventoryDlg::Create(CRenderer* pDevice) {
    CRectangle rc(0, 0, kScreenWidth, kScreenHeight);
    if (CBaseDlg::Create("", kScreenStyle, &rc, nullptr, kScreenId, pDevice) == 0) return 0;
    CreateControls(pDevice);
    SetTab(kWeaponTab);
    ShowSelectedSlot(0);
    (void)m_UseButton.SetState(kStateHidden);
    LoadTexts();
    return 1;
}

void CInventoryDlg::CreateControls(CRenderer* pDevice) {
    // The first child made is the front one: the controls are made from the use button back to the
    // title, so the page's frames lie behind the slots and buttons drawn on them.
    (void)LobbyBoxes::CreateButton(m_UseButton, "m945", CRectangle(312, 542, 439, 570), this, kUseButtonId,
                                   pDevice);
    CRectangle rcScroll(457, 106, 473, 351);
    (void)m_ScrollBar.Create("", CSkinScrollBar::kStyleVertical, &rcScroll, this, kScrollBarId, pDevice);
    SetLook(m_SmallButton, kSmallButtonLook);
    CRectangle rcSmall(271, 93, 292, 114);
    (void)m_SmallButton.Create("", 0, &rcSmall, this, kSmallButtonId, pDevice);
    for (int k = kSlots - 1; k >= 0; --k) {
        SetLook(m_Slots[k], kSlotLook);
        CRectangle rcSlot = SlotRect(k);
        (void)m_Slots[k].Create("", 0, &rcSlot, this, kFirstSlotId + k, pDevice);
    }
    MakePart(m_BranchPanel, this, kBranchPanel, pDevice);
    MakePart(m_StatPanel, this, kStatPanel, pDevice);
    for (int n = kInfoPieces - 1; n >= 0; --n) MakeFrame(m_InfoFrame[n], this, kInfoFrame[n], pDevice);
    MakeFrame(m_ListFoot, this, kListFoot, pDevice);
    MakeFrame(m_ListBody, this, kListBody, pDevice);
    MakePart(m_ListHeader, this, kListHeader, pDevice);
    MakeFrame(m_PageFoot, this, kPageFoot, pDevice);
    MakeFrame(m_PageBody, this, kPageBody, pDevice);
    SetTabPicture(m_ItemTab, kTabPictures[kWeaponTab][1]);
    CRectangle rcItemTab(124, 35, 232, 83);
    (void)m_ItemTab.Create("", 0, &rcItemTab, this, kItemTabId, pDevice);
    SetTabPicture(m_WeaponTab, kTabPictures[kWeaponTab][0]);
    CRectangle rcWeaponTab(10, 35, 124, 83);
    (void)m_WeaponTab.Create("", 0, &rcWeaponTab, this, kWeaponTabId, pDevice);
    MakePart(m_TabFiller, this, kTabFiller, pDevice);
    MakePart(m_Title, this, kTitle, pDevice);
}

void CInventoryDlg::LoadTextures(CRenderer* pDevice) {
    CBaseDlg::LoadTextures(pDevice);
    LoadControlPictures(pDevice);
    SetTab(kWeaponTab);
    ShowSelectedSlot(0);
    LoadTexts();
}

void CInventoryDlg::LoadControlPictures(CRenderer* pDevice) {
    LoadPartPicture(m_Title, kTitle, pDevice);
    LoadPartPicture(m_TabFiller, kTabFiller, pDevice);
    LoadPartPicture(m_ListHeader, kListHeader, pDevice);
    LoadPartPicture(m_StatPanel, kStatPanel, pDevice);
    LoadPartPicture(m_BranchPanel, kBranchPanel, pDevice);
    SkinFrame(m_PageBody, kPageBody, pDevice);
    SkinFrame(m_PageFoot, kPageFoot, pDevice);
    SkinFrame(m_ListBody, kListBody, pDevice);
    SkinFrame(m_ListFoot, kListFoot, pDevice);
    for (int n = 0; n < kInfoPieces; ++n) SkinFrame(m_InfoFrame[n], kInfoFrame[n], pDevice);
    for (CTabButton& slot : m_Slots) {
        SetLook(slot, kSlotLook);
        (void)slot.LoadTextures(pDevice);
    }
    SetLook(m_SmallButton, kSmallButtonLook);
    (void)m_SmallButton.LoadTextures(pDevice);
    LobbyBoxes::SetButtonPictures(m_UseButton);
    (void)m_UseButton.LoadTextures(pDevice);
    (void)m_UseButton.SetText(GetScriptString("m945").c_str());
    // The rating bars and the branch marks come from these two atlases, which Render looks up by
    // name every frame: they are loaded here.
    SetCurrentDataFolder(2);
    for (const char* szId : {"tex14", "tex11"})
        (void)GUI::LoadTexture(pDevice, GetScriptString(szId).c_str());
    SetCurrentDataFolder(0);
}

void CInventoryDlg::LoadTexts() {
    for (int n = 0; n < kTextCount; ++n)
        toolkit::CopyWindowText(m_szTexts[n], kTextBytes, GetScriptString(kTextIds[n]).c_str());
    LoadTimeUnits(m_Units);
}

void CInventoryDlg::SetTab(int nTab) {
    if (nTab != kWeaponTab && nTab != kItemTab) return;
    m_nCurrentTab = nTab;
    SetTabPicture(m_WeaponTab, kTabPictures[nTab][0]);
    SetTabPicture(m_ItemTab, kTabPictures[nTab][1]);
    // The pictures are found among the loaded textures; the button keeps its state.
    (void)m_WeaponTab.LoadTextures(nullptr);
    (void)m_ItemTab.LoadTextures(nullptr);
}

int CInventoryDlg::SetState(int nState) {
    return CBaseDlg::SetState(nState);
}

int CInventoryDlg::MsgProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!IsEnabled() || !IsVisible()) return 1;
    // Not consumed and not passed on: the windows behind the screen get the right button.
    if (msg == WM_RBUTTONDOWN) return -1;
    return CBaseDlg::MsgProc(msg, wParam, lParam);
}

int CInventoryDlg::OnCommand(int nKind, int nId, int a, int b) {
    const int nResult = CBaseDlg::OnCommand(nKind, nId, a, b);
    if (nKind != kCommandClicked) return nResult;
    if (!IsEnabled() || !IsVisible()) return 1;
    if (nResult == 2) return 2;
    if (nId == kCloseButtonId) {
        (void)SetState(kStateHidden);
    } else if (nId >= kFirstSlotId && nId < kFirstSlotId + kSlots) {
        ClickSlot(nId - kFirstSlotId);
        return 0;
    } else if (nId == kWeaponTabId) {
        SetTab(kWeaponTab);
    } else if (nId == kItemTabId) {
        SetTab(kItemTab);
    } else if (nId == kUseButtonId) {
        UseSelectedItem();
    }
    return nResult;
}

void CInventoryDlg::ClickSlot(int k) {
    const int nIndex = FirstVisibleIndex() + k;
    // The pressed slot has taken its selected look: a refused click puts every slot back, so no
    // slot looks chosen while the selection stays where it was.
    if (nIndex < 0 || nIndex >= kListCapacity || !IsSelectable(GetEntry(m_nCurrentTab, nIndex))) {
        ShowSelectedSlot(-1);
        return;
    }
    m_nSelectedIndex = nIndex;
    ShowSelectedSlot(k);
}

void CInventoryDlg::ShowSelectedSlot(int k) {
    for (CTabButton& slot : m_Slots) (void)slot.SetButtonState(CPictureButton::kButtonNormal);
    if (k >= 0 && k < kSlots) (void)m_Slots[k].SetButtonState(CPictureButton::kButtonPressed);
}

void CInventoryDlg::UseSelectedItem() {
    const CAccountItem* pEntry = GetEntry(kItemTab, m_nSelectedIndex);
    if (pEntry == nullptr) return;
    const char* szCode = pEntry->item->Code;
    if (std::strcmp(szCode, "CB01") == 0) {
        OpenNickBoxForItem(m_szTexts[kTextNickPrompt]);
    } else if (std::strcmp(szCode, "CB03") == 0) {
        // GetEntry found the entry in the session's list just now, so both exist.
        (void)g_pClientSession->requests.SendItemRequest(kUseKind, GetSelectedItemPosition(),
                                                         g_pClientSession->FindAccountItem(szCode), 0, 0,
                                                         szCode, m_szTexts[kTextUseItem]);
    }
}

int CInventoryDlg::GetSelectedItemPosition() const {
    const CAccountItem* pEntry = GetEntry(kItemTab, m_nSelectedIndex);
    if (pEntry == nullptr) return -1;
    for (int p = 0; p < kItemPositions; ++p)
        if (g_pClientSession->itemRecords[p].get() == pEntry) return p;
    return -1;
}

int CInventoryDlg::FirstVisibleIndex() {
    return std::max(m_ScrollBar.GetPos(), 0) / kRowHeight * kColumns;
}

const CAccountItem* CInventoryDlg::GetEntry(int nTab, int nIndex) {
    if (g_pClientSession == nullptr || nIndex < 0 || nIndex >= GetListCount(nTab)) return nullptr;
    const CAccountItem* pEntry =
        nTab == kWeaponTab ? g_pClientSession->defaultItems[nIndex] : g_pClientSession->ownedItems[nIndex];
    return pEntry != nullptr && pEntry->item != nullptr ? pEntry : nullptr;
}

int CInventoryDlg::GetListCount(int nTab) {
    if (g_pClientSession == nullptr) return 0;
    const int nCount =
        nTab == kWeaponTab ? g_pClientSession->defaultItemCount : g_pClientSession->ownedItemCount;
    return std::clamp(nCount, 0, kListCapacity);
}

bool CInventoryDlg::IsSelectable(const CAccountItem* pEntry) {
    return pEntry != nullptr && pEntry->item != nullptr && pEntry->item->Index >= 0 && pEntry->locked == 0;
}

int CInventoryDlg::ListRows(int nCount) {
    return std::max(nCount, 0) / kColumns;
}
