/*
 * Builds the shop screen's windows from constant tables of screen and atlas rectangles, and turns
 * clicks into changes of tab, category, cell, period or a purchase. Create makes the controls
 * once, while LoadTextures applies the same tables again under the texture names in force at that
 * moment. The tab decides how the selected item's number is read: as a weapon index for Ridoz, as
 * an offer index for Cash. Showing the screen starts from a fresh selection and is refused until
 * Create has run to its end. Clicks arrive through OnCommand, which sends each range of control
 * ids to its handler; closing undoes what a pending Cash purchase left hidden and returns to the
 * lobby lists.
 */
#include "screens/shop/ShopDlg.h"

#include <string>

#include "engine/script/Script.h"
#include "game/tables/ItemData.h"
#include "net/services/LobbyScreens.h"
#include "net/session/ClientSession.h"
#include "net/session/EquipGridSteps.h"
#include "screens/lobby/MessageBox.h"
#include "screens/lobby/RoomListDlg.h"
#include "screens/lobby/UserListDlg.h"
#include "ui/manager/UIRows.h"

CShopDlg* g_pShopDlg = nullptr;

namespace {

// Side of the square atlases in pixels. It goes along with each picture and frame rectangle, whose
// coordinates in these tables are pixels too.
constexpr int kAtlas = 512;
constexpr DWORD kPartStyle = CGUIWindow::kStyleFocusParent;

// A picture or a frame piece: its rectangle on the screen and its atlas rectangle in the atlas
// the texture id names.
struct CPiece {
    // The two rectangles have different forms: rc is left, top, right, bottom, while uv is x, y,
    // width, height. The title shows it: 139 - 12 = 127 and 25 - 3 = 22 on the screen match the
    // 127 x 22 in its uv.
    int rc[4];
    const char* szTexture;
    int uv[4];
};

constexpr CPiece kTitle = {{12, 3, 139, 25}, "tex10", {337, 0, 127, 22}};
constexpr CPiece kStrip = {{227, 31, 526, 79}, "tex10", {222, 0, 99, 48}};
constexpr CPiece kStripEnd = {{526, 31, 541, 79}, "tex10", {321, 0, 15, 48}};
constexpr CPiece kBody = {{1, 79, 543, 610}, "tex10", {0, 98, 332, 16}};
// Starts at the same atlas corner as the body but takes 31 rows where the body takes 16, so moving
// one in the atlas means moving the other.
constexpr CPiece kFoot = {{1, 610, 543, 641}, "tex10", {0, 98, 332, 31}};
constexpr CPiece kHeader[CShopDlg::kHeaderParts] = {
    {{21, 79, 284, 118}, "tex10", {0, 131, 263, 39}},
    {{284, 79, 504, 118}, "tex10", {263, 131, 20, 39}},
    {{504, 79, 509, 118}, "tex10", {283, 131, 4, 39}},
};
constexpr CPiece kListFrame[CShopDlg::kListFrameParts] = {
    {{21, 118, 28, 617}, "tex14", {0, 355, 7, 15}},
    {{28, 118, 505, 617}, "tex14", {7, 355, 413, 14}},
    {{505, 118, 510, 617}, "tex14", {420, 355, 5, 14}},
    {{21, 617, 510, 621}, "tex14", {0, 369, 425, 4}},
};
// Corners, then top, left, right, bottom and centre.
constexpr CPiece kInfoFrame[CShopDlg::kInfoFrameParts] = {
    {{28, 368, 59, 399}, "tex10", {0, 441, 31, 31}},    {{28, 583, 59, 614}, "tex10", {0, 473, 31, 31}},
    {{470, 368, 501, 399}, "tex10", {32, 441, 31, 31}}, {{470, 583, 501, 614}, "tex10", {32, 473, 31, 31}},
    {{59, 368, 470, 399}, "tex10", {11, 441, 1, 31}},   {{28, 399, 59, 583}, "tex10", {0, 470, 31, 10}},
    {{470, 399, 501, 583}, "tex10", {32, 467, 31, 9}},  {{59, 583, 470, 614}, "tex10", {21, 473, 1, 31}},
    {{59, 399, 470, 583}, "tex10", {14, 468, 1, 8}},
};
constexpr CPiece kInfoPicture = {{308, 398, 492, 605}, "tex10", {288, 131, 184, 207}};
constexpr CPiece kRatingBack = {{47, 514, 296, 605}, "tex10", {237, 340, 249, 90}};

// A button: its rectangle, the texture id and atlas corner of each state, and the size.
struct CButtonLook {
    // The second index of xy is x, then y, and the first is the button state passed to SetPicture.
    // Width and height are shared by the four states.
    int rc[4];
    const char* szTexture;
    int xy[4][2];
    int w, h;
};

// The states are stacked one pixel apart in the atlas: 424 + 16 + 1 = 441, then 458. The last
// state reuses the corner of the first.
constexpr CButtonLook kCloseLook = {
    {427, 7, 525, 23}, "tex11", {{0, 424}, {0, 441}, {0, 458}, {0, 424}}, 96, 16};
constexpr CButtonLook kBuyLook = {
    {340, 512, 467, 540}, "tex14", {{176, 406}, {176, 435}, {176, 464}, {176, 406}}, 127, 28};
// Cells and bullets appear several times, so the rectangle here gives no position; Create takes
// theirs from CellRect and BulletRect.
constexpr CButtonLook kCellLook = {
    {0, 0, 236, 82}, "tex10", {{0, 192}, {0, 275}, {0, 358}, {0, 192}}, 236, 82};
constexpr CButtonLook kBulletLook = {
    {0, 0, 10, 10}, "tex14", {{351, 36}, {351, 36}, {362, 36}, {373, 36}}, 10, 10};

// Only the x, width and height of uv last: SetTab replaces the y with the row of the current tab.
constexpr CPiece kTabs[2] = {
    {{5, 31, 119, 79}, "tex10", {0, 0, 114, 48}},
    {{119, 31, 227, 79}, "tex10", {114, 0, 108, 48}},
};
// The atlas row of both tab buttons tells the tab.
constexpr int kTabRowOfMode[2] = {0, 49};

// The category buttons: rectangle, normal corner, chosen corner, size (all of "tex36").
struct CCategoryLook {
    // The button keeps one size in both looks, so choosing a category only moves the atlas corner.
    // The second button's chosen look, for example, lies 54 pixels below its normal one, at y 309
    // instead of 255.
    int rc[4];
    int normal[2];
    int chosen[2];
    int w, h;
};
constexpr CCategoryLook kCategoryLooks[CShopDlg::kCategories] = {
    {{27, 85, 110, 111}, {1, 255}, {1, 309}, 83, 26},
    {{115, 85, 248, 111}, {85, 255}, {85, 309}, 133, 26},
    {{251, 85, 353, 111}, {1, 336}, {1, 390}, 102, 26},
    {{356, 85, 458, 111}, {104, 336}, {104, 390}, 102, 26},
};

constexpr int kStaticRect[4] = {46, 455, 246, 655};
constexpr DWORD kStaticStyle = 0x600;
constexpr int kScrollRect[4] = {510, 113, 526, 365};

// The texture id's file now; the empty name when the id has no text.
std::string TextureFile(const char* szId) {
    // Looked up on each call and not kept, which is what lets LoadLooks pick up a file name that
    // has changed since Create.
    return GetScriptString(szId);
}

CRectangle RectOf(const int (&rc)[4]) {
    return CRectangle(rc[0], rc[1], rc[2], rc[3]);
}

void LoadPicture(CGUIWindow& window, const CPiece& piece, CRenderer* pDevice) {
    (void)window.LoadTexture(pDevice, TextureFile(piece.szTexture).c_str(),
                             CGUIUVRect(piece.uv[0], piece.uv[1], piece.uv[2], piece.uv[3], kAtlas, kAtlas));
}

// A window that could not be made gets no picture, and the caller is not told: Create goes on with
// the remaining controls.
void CreatePicture(CGUIWindow& window, CGUIWindow* pParent, const CPiece& piece, CRenderer* pDevice) {
    CRectangle rc = RectOf(piece.rc);
    if (window.Create("", kPartStyle, &rc, pParent, 0) == 0) return;
    LoadPicture(window, piece, pDevice);
}

void SkinPiece(CGUIFrameWindow& frame, const CPiece& piece, CRenderer* pDevice) {
    (void)frame.SetSkin(pDevice, TextureFile(piece.szTexture).c_str(), piece.uv[0], piece.uv[1], piece.uv[2],
                        piece.uv[3], kAtlas, kAtlas);
}

// Same rule as CreatePicture: without a frame there is no skin to set, and the failure is not
// reported.
void CreatePiece(CGUIFrameWindow& frame, CGUIWindow* pParent, const CPiece& piece, CRenderer* pDevice) {
    CRectangle rc = RectOf(piece.rc);
    if (frame.CreateFrame(1, 1, "", kPartStyle, &rc, pParent, 0) == 0) return;
    SkinPiece(frame, piece, pDevice);
}

// Only names the pictures for the states. Each caller follows it with the button's Create or
// LoadTextures, which takes the device.
void SetLook(CPictureButton& button, const CButtonLook& look) {
    const std::string strFile = TextureFile(look.szTexture);
    for (int nState = 0; nState < 4; ++nState)
        button.SetPicture(nState, strFile.c_str(), look.xy[nState][0], look.xy[nState][1], look.w, look.h);
}

// One look for all four states.
void SetSameLook(CPictureButton& button, const char* szTexture, int x, int y, int w, int h) {
    const std::string strFile = TextureFile(szTexture);
    for (int nState = 0; nState < 4; ++nState) button.SetPicture(nState, strFile.c_str(), x, y, w, h);
}

template <class TButton>
void CreateButton(TButton& button, CGUIWindow* pParent, const CButtonLook& look, const CRectangle& rc,
                  int nId, CRenderer* pDevice) {
    SetLook(button, look);
    // Create wants a pointer to a rectangle it may write to, so the constant one is copied.
    CRectangle r = rc;
    (void)button.Create("", 0, &r, pParent, nId, pDevice);
}

// Cells run left to right, then down. Cell 3 is column 1, row 1: x = 28 + 236 = 264 and y = 117 +
// 84 = 201, so (264, 201, 500, 283). The columns touch, while the rows are 84 apart for cells 82
// high, leaving a gap of two pixels.
CRectangle CellRect(int i) {
    const int x = 28 + 236 * (i % 2);
    const int y = 117 + 84 * (i / 2);
    return CRectangle(x, y, x + 236, y + 82);
}

// The bullets stand in one column, 17 pixels apart. The last, k = 4, spans y 501 to 511 and so
// ends just above the buy button, which starts at 512.
CRectangle BulletRect(int k) {
    return CRectangle(335, 433 + 17 * k, 345, 443 + 17 * k);
}

// Accepts null because the windows OnClose hides belong to other screens and may not exist.
void Hide(CGUIWindow* pWindow) {
    if (pWindow != nullptr) (void)pWindow->SetState(CGUIWindow::kStateHidden);
}

}  // namespace

CShopDlg::CShopDlg() = default;

CShopDlg::~CShopDlg() = default;

int CShopDlg::Create(CRenderer* pDevice) {
    CRectangle rc(0, 0, 541, 659);
    if (CBaseDlg::Create("", kScreenStyle, &rc, nullptr, kScreenId, pDevice) == 0) return 0;
    CreatePicture(m_Title, this, kTitle, pDevice);
    CreatePicture(m_Strip, this, kStrip, pDevice);
    CreatePicture(m_StripEnd, this, kStripEnd, pDevice);
    CImageButton* pTabs[2] = {&m_RidozTab, &m_CashTab};
    for (int n = 0; n < 2; ++n) {
        const CPiece& t = kTabs[n];
        SetSameLook(*pTabs[n], t.szTexture, t.uv[0], t.uv[1], t.uv[2], t.uv[3]);
        CRectangle r = RectOf(t.rc);
        (void)pTabs[n]->Create("", 0, &r, this, n == 0 ? kRidozTabId : kCashTabId, pDevice);
    }
    // Has to follow the creation of both tab buttons: SetTab reloads their looks without a device,
    // which relies on the atlas already being loaded. SetCategory(0) below follows the category
    // buttons for the same reason.
    SetTab(kModeRidoz);
    CreateDecoration(pDevice);
    CreateButton(m_Close, this, kCloseLook, RectOf(kCloseLook.rc), kCloseId, pDevice);
    for (int n = 0; n < kCategories; ++n) {
        const CCategoryLook& c = kCategoryLooks[n];
        SetSameLook(m_Categories[n], "tex36", c.normal[0], c.normal[1], c.w, c.h);
        CRectangle r = RectOf(c.rc);
        (void)m_Categories[n].Create("", 0, &r, this, kFirstCategoryId + n, pDevice);
    }
    SetCategory(0);
    for (int i = 0; i < kCells; ++i) {
        CreateButton(m_Cells[i], this, kCellLook, CellRect(i), kFirstCellId + i, pDevice);
        (void)m_Cells[i].SetState(kStateHidden);
    }
    SelectCell(0);
    CreateInfoPanel(pDevice);

    const int nFirst = FirstShopWeapon(false);
    // Leaving here keeps m_bControlsMade false although the window and most controls exist, so
    // SetState refuses to show the screen from then on.
    if (nFirst < 0) return 0;
    m_nSelectedItem = nFirst;
    for (int k = 0; k < kPeriods; ++k)
        CreateButton(m_Bullets[k], this, kBulletLook, BulletRect(k), kFirstPeriodId + k, pDevice);
    // Comes after the loop because it sets the state of the bullets made there. The index was just
    // returned by FirstShopWeapon, so the weapon is dereferenced without a test.
    SetWeaponPeriods(*Weapon(nFirst));
    CRectangle rcBar = RectOf(kScrollRect);
    (void)m_ScrollBar.Create("", CSkinScrollBar::kStyleVertical, &rcBar, this, kScrollBarId, pDevice);
    // Set last, once the bullets and the scroll bar have been through creation, because SetState
    // takes it as leave to reset the selection that uses them.
    m_bControlsMade = true;
    return 1;
}

void CShopDlg::CreateDecoration(CRenderer* pDevice) {
    CreatePiece(m_Body, this, kBody, pDevice);
    CreatePiece(m_Foot, this, kFoot, pDevice);
    for (int n = 0; n < kHeaderParts; ++n) CreatePiece(m_Header[n], this, kHeader[n], pDevice);
    for (int n = 0; n < kListFrameParts; ++n) CreatePiece(m_ListFrame[n], this, kListFrame[n], pDevice);
}

void CShopDlg::CreateInfoPanel(CRenderer* pDevice) {
    CRectangle rc = RectOf(kStaticRect);
    (void)m_Static.Create("", kStaticStyle, &rc, this, 0, pDevice);
    // The rating bars' background (their names) is made before the panel's frame: a window made
    // earlier lies in front, and the frame's centre piece would cover it whole.
    CreatePicture(m_RatingBack, this, kRatingBack, pDevice);
    for (int n = 0; n < kInfoFrameParts; ++n) CreatePiece(m_InfoFrame[n], this, kInfoFrame[n], pDevice);
    CreatePicture(m_InfoPicture, this, kInfoPicture, pDevice);
    CreateButton(m_Buy, this, kBuyLook, RectOf(kBuyLook.rc), kBuyId, pDevice);
}

void CShopDlg::LoadTextures(CRenderer* pDevice) {
    CBaseDlg::LoadTextures(pDevice);
    // Goes before the bullet states below, since reloading a bullet's textures would put it back
    // to normal and lose them.
    LoadLooks(pDevice);
    const ItemData* pWeapon = Weapon(m_nSelectedItem);
    for (int k = 0; k < kPeriods; ++k) {
        (void)m_Bullets[k].SetButtonState(CPictureButton::kButtonNormal);
        // A weapon that no longer exists is treated like one without prices, which disables each
        // bullet in this loop.
        if (pWeapon == nullptr || pWeapon->Prices[k] <= 0)
            (void)m_Bullets[k].SetButtonState(CPictureButton::kButtonDisabled);
    }
    // Comes after LoadLooks, which keeps whatever category look was current, so that the first
    // category ends up marked as chosen.
    SetCategory(0);
    (void)m_Bullets[0].SetButtonState(CPictureButton::kButtonPressed);
}

// Counterpart of Create, CreateDecoration and CreateInfoPanel for windows that already exist. A
// piece or button added there needs its line here too, or it keeps the picture of the old file.
void CShopDlg::LoadLooks(CRenderer* pDevice) {
    LoadPicture(m_Title, kTitle, pDevice);
    LoadPicture(m_Strip, kStrip, pDevice);
    LoadPicture(m_StripEnd, kStripEnd, pDevice);
    SkinPiece(m_Body, kBody, pDevice);
    SkinPiece(m_Foot, kFoot, pDevice);
    for (int n = 0; n < kHeaderParts; ++n) SkinPiece(m_Header[n], kHeader[n], pDevice);
    for (int n = 0; n < kListFrameParts; ++n) SkinPiece(m_ListFrame[n], kListFrame[n], pDevice);
    for (int n = 0; n < kInfoFrameParts; ++n) SkinPiece(m_InfoFrame[n], kInfoFrame[n], pDevice);
    LoadPicture(m_InfoPicture, kInfoPicture, pDevice);
    LoadPicture(m_RatingBack, kRatingBack, pDevice);
    SetLook(m_Close, kCloseLook);
    (void)m_Close.LoadTextures(pDevice);
    SetLook(m_Buy, kBuyLook);
    (void)m_Buy.LoadTextures(pDevice);
    // The tabs and the categories keep their current looks, loaded under the files' names now.
    SetTab(m_nMode);
    (void)m_RidozTab.LoadTextures(pDevice);
    (void)m_CashTab.LoadTextures(pDevice);
    for (CImageButton& button : m_Categories) {
        // The current look is read back from the button instead of being worked out from the
        // category. The normal state is enough because SetSameLook gives all four states the same
        // corner.
        const CSkinElement& e = button.GetPicture(CPictureButton::kButtonNormal);
        SetSameLook(button, "tex36", e.x, e.y, e.width, e.height);
        (void)button.LoadTextures(pDevice);
    }
    // A tab button's LoadTextures makes it normal: the cells' and bullets' states are set again
    // by the caller and the next frame.
    for (int i = 0; i < kCells; ++i) {
        SetLook(m_Cells[i], kCellLook);
        (void)m_Cells[i].LoadTextures(pDevice);
    }
    (void)m_Cells[m_nSelectedRow].SetButtonState(CPictureButton::kButtonPressed);
    for (CTabButton& bullet : m_Bullets) {
        SetLook(bullet, kBulletLook);
        (void)bullet.LoadTextures(pDevice);
    }
}

// Changes the tab but does not choose an item. For Cash, the selected item must already be an
// offer index when this is called, since the bullets are set from it. ResetSelection is the way
// back to Ridoz that also picks a weapon.
void CShopDlg::SetTab(int nMode) {
    m_nMode = nMode;
    if (nMode == kModeRidoz) {
        for (CImageButton& button : m_Categories) (void)button.SetState(kStateShown);
    } else if (nMode == kModeCash) {
        (void)m_Categories[0].SetState(kStateShown);
        // The first category button stays visible on the Cash tab; only the others are hidden.
        for (int n = 1; n < kCategories; ++n) (void)m_Categories[n].SetState(kStateHidden);
        // An index that names no listed offer leaves the bullets as they were.
        if (const CCashItemEntry* pEntry = ListedCashEntry(m_nSelectedItem)) SetCashPeriods(*pEntry);
        // The row can be set from outside through SetSelectedRow, so it is checked before it is
        // used as an index.
        if (m_nSelectedRow >= 0 && m_nSelectedRow < kCells)
            (void)m_Cells[m_nSelectedRow].SetButtonState(CPictureButton::kButtonPressed);
    }
    // One row serves both buttons, because each row of the atlas holds the pair as it looks on one
    // tab: y 0 for Ridoz, y 49 for Cash. With Cash chosen, the first button is taken from (0, 49)
    // and the second from (114, 49).
    const int nRow = kTabRowOfMode[nMode == kModeCash ? 1 : 0];
    CImageButton* pTabs[2] = {&m_RidozTab, &m_CashTab};
    for (int n = 0; n < 2; ++n) {
        const CPiece& t = kTabs[n];
        SetSameLook(*pTabs[n], t.szTexture, t.uv[0], nRow, t.uv[2], t.uv[3]);
        // The atlas is loaded already: the button finds it by name.
        (void)pTabs[n]->LoadTextures(nullptr);
    }
}

// Stores the number and redraws the buttons; it does not touch the list or the selection. With
// category 1, the second button takes its chosen corner (85, 309) and the others their normal
// ones. A number outside 0 to 3 is stored too and leaves all four normal.
void CShopDlg::SetCategory(int nCategory) {
    m_nCategory = nCategory;
    for (int n = 0; n < kCategories; ++n) {
        const CCategoryLook& c = kCategoryLooks[n];
        const int* xy = n == nCategory ? c.chosen : c.normal;
        SetSameLook(m_Categories[n], "tex36", xy[0], xy[1], c.w, c.h);
        (void)m_Categories[n].LoadTextures(nullptr);
    }
}

int CShopDlg::SetState(int nState) {
    // Every state other than shown is turned into hidden, so the base never receives a third state
    // from here.
    if (nState != kStateShown) return CBaseDlg::SetState(kStateHidden);
    // The flag is tested first because resetting the selection works on the bullets and the scroll
    // bar. A refusal returns 0 without calling the base, so the current state stays.
    if (!m_bControlsMade || !ResetSelection()) return 0;
    return CBaseDlg::SetState(kStateShown);
}

int CShopDlg::SetFocus(bool bFocus) {
    return CBaseDlg::SetFocus(bFocus);
}

int CShopDlg::MsgProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    // The base is not called at all for a disabled or hidden screen, so its controls do not see
    // the message.
    if (m_nEnabled == 0 || m_nState == kStateHidden) return 1;
    return CBaseDlg::MsgProc(msg, wParam, lParam);
}

int CShopDlg::OnCommand(int nKind, int nId, int a, int b) {
    // The base is called for every kind of command, since it stands first in the test. A 2 from
    // it, or any kind other than a click (16), ends here with 0.
    if (CBaseDlg::OnCommand(nKind, nId, a, b) == 2 || nKind != 16) return 0;
    if (nId == kCashTabId) {
        // The tab changes when the answer comes (ShopScreens::ResetToTab).
        if (g_pClientSession != nullptr)
            (void)g_pClientSession->requests.SendItemRequest(kCashListKind, 0, 0, 0, 0, "", "");
    } else if (nId == kCloseId) {
        OnClose();
    } else if (nId == kRidozTabId) {
        (void)ResetSelection();
    } else if (nId >= kFirstCategoryId && nId < kFirstCategoryId + kCategories) {
        // Handlers get an index counted from 0, not an id: button 1522 becomes category 2.
        OnCategoryClick(nId - kFirstCategoryId);
    } else if (nId == kBuyId) {
        // The tab at the moment of the click decides, because the two purchases read the same
        // selected number as different things.
        if (m_nMode == kModeCash)
            BuyWithCash();
        else
            BuyWithRidoz();
    } else if (nId >= kFirstCellId && nId < kFirstCellId + kCells) {
        // This is the cell on the screen, 0 to 5, not a position in the list, which also depends
        // on the scroll bar.
        OnRowClick(nId - kFirstCellId);
    } else if (nId >= kFirstPeriodId && nId <= kFirstPeriodId + kPeriods) {
        OnPeriodClick(nId - kFirstPeriodId);
    }
    return 0;
}

void CShopDlg::OnClose() {
    // BuyWithCash hides these two buttons and the buy button while its request is under way. They
    // are brought back here because closing may come before the answer, and the message box, which
    // is shared with other screens, would otherwise next open without buttons.
    if (g_pMessageBox != nullptr) {
        (void)g_pMessageBox->GetOkButton().SetState(kStateShown);
        (void)g_pMessageBox->GetCancelButton().SetState(kStateShown);
    }
    (void)m_Buy.SetState(kStateShown);
    Hide(g_pMessageBox);
    Hide(UI::GetRowWindow(UI::EUIRow::InventoryDlg));
    CloseEquipGrid();
    (void)SetState(kStateHidden);
    Hide(UI::GetRowWindow(UI::EUIRow::CodeInputDlg));
    // The lobby's lists come back only after the shop and the windows opened over it are hidden,
    // and they are shown before they are given the focus.
    LobbyScreens::ShowRoomAndUserLists();
    if (g_pRoomListDlg != nullptr) (void)g_pRoomListDlg->SetFocus(true);
    if (g_pUserListDlg != nullptr) (void)g_pUserListDlg->SetFocus(true);
}
