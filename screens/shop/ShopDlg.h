#pragma once
// The shop screen (g_pShopDlg, id 1500): weapons rented for Ridoz on the first tab, narrowed by four
// category buttons, and the Cash offers of the lobby server on the second. Both tabs list their
// items in six cells (two columns, three rows) over a scroll bar whose position counts pixels, 82
// to a row of two cells; five bullets choose the rental period and the buy button buys the
// selected item after a confirmation. The screen keeps only its selection: the weapons come from
// the item table (kind 3, table order, ShopListed), the offers from g_CashItemEntries, the
// balances and the owned items from g_pClientSession. Main thread only.
//
// Layout (relative to the screen, 541 x 659, style 0x80, placed at (472, 59) by the UI manager):
// title, tab strip and tab buttons 1510 (5, 31, 119, 79) and 1511 (119, 31, 227, 79) of "tex10";
// body, foot, list header and list frame pieces; close 10 (427, 7, 525, 23) of "tex11"; category
// buttons 1520..1523 at y 85..111 of "tex36"; cells 1540 + i at (28 + 236 (i mod 2), 117 + 84
// (i div 2)), 236 x 82, of "tex10", created hidden; the information panel's frame and pictures;
// buy 1561 (340, 512, 467, 540) of "tex14"; period bullets 1601 + k (335, 433 + 17 k), 10 x 10, of
// "tex14"; scroll bar 1531 (510, 113, 526, 365).
#include <kv/base/Win32Types.h>

#include <cstddef>

#include "engine/math/Rectangle.h"
#include "ui/toolkit/BaseDlg.h"
#include "ui/toolkit/GUIFrameWindow.h"
#include "ui/toolkit/GUIStatic.h"
#include "ui/toolkit/ImageButton.h"
#include "ui/toolkit/SkinScrollBar.h"
#include "ui/toolkit/TabButton.h"

class CGUIFont;
class CRenderer;
struct CAccountItem;
struct CCashItemEntry;
struct ItemData;

class CShopDlg : public CBaseDlg {
public:
    static constexpr int kScreenId = 1500;
    static constexpr DWORD kScreenStyle = 0x80;
    enum : int {
        kCloseId = 10,
        kRidozTabId = 1510,
        kCashTabId = 1511,
        kFirstCategoryId = 1520,
        kScrollBarId = 1531,
        kFirstCellId = 1540,
        kBuyId = 1561,
        kFirstPeriodId = 1601,
    };
    enum : int { kModeRidoz = 0, kModeCash = 1 };
    static constexpr int kCategories = 4;
    static constexpr int kCells = 6;
    static constexpr int kPeriods = 5;
    static constexpr int kVisibleRows = 3;
    static constexpr int kRowPixels = 82;  // one row of two cells on the scroll bar
    static constexpr int kWeaponKind = 3;
    static constexpr int kInfoFrameParts = 9;
    static constexpr int kListFrameParts = 4;
    static constexpr int kHeaderParts = 3;
    // The rental days of the five periods, for every text that names them.
    static constexpr int kRentalDays[kPeriods] = {3, 7, 15, 30, 90};
    // The request kind of a purchase, for both tabs.
    static constexpr int kBuyKind = 1110;
    // The item request that asks for the Cash offers and balance.
    static constexpr int kCashListKind = 1113;
    // The period flag of a period the selected item does not offer.
    static constexpr int kPeriodOff = -1;

    CShopDlg();
    ~CShopDlg() override;

    // The screen and its controls in the layout's order, the Ridoz tab and category 0 set, cell 0
    // selected, the first weapon with the shop flag selected with its bullets and its first priced
    // period. 0 when the screen is not created, or when no weapon carries the shop flag (the
    // bullets and the scroll bar are then not made), else 1. Called once by the UI manager.
    using CBaseDlg::Create;  // the base's overloads stay callable
    int Create(CRenderer* pDevice);
    // Every picture and button look again as the texture ids name them now; the bullets normal, or
    // disabled where the selected weapon has no price; category 0 and bullet 0 selected.
    void LoadTextures(CRenderer* pDevice);

    // 5: the selection reset (the Ridoz tab), then shown; 0 and the screen stays hidden when no
    // weapon carries the shop flag. Any other state hides (the base's SetState 0).
    int SetState(int nState) override;
    int SetFocus(bool bFocus) override;
    // Disabled or hidden: 1; else the base's result.
    int MsgProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    // The base screen, then the current tab: the Ridoz tab's renderer of the current category, or
    // the Cash tab's; then the balance line and, while a Cash purchase is in flight (the buy
    // button hidden), its red notice. The base's result: 3 (hidden) draws nothing more; an empty
    // Cash list draws neither the balance nor the notice.
    int Render(CRenderer* pDevice) override;
    // The Ridoz tab for the weapons of category 0 to 3: the list rules, the cells' icons, names,
    // kind lines and ammunition, and the selected weapon's panel (icon, name, description, rating
    // bars and texts, the priced periods, ownership and time left). Called between the text
    // drawing's begin and end.
    void RenderTab0(CRenderer* pDevice);
    void RenderTab1(CRenderer* pDevice);
    void RenderTab2(CRenderer* pDevice);
    void RenderTab3(CRenderer* pDevice);
    // The Cash tab: the list rules, the offers' icons and names and the selected offer's panel. 1
    // when it drew; 0 when the Cash list is empty, after it ended the text drawing itself.
    int RenderCashShop(CRenderer* pDevice);

    // The base's first (2 returns 2); clicks only: the tabs, close, categories, cells, buy and the
    // period bullets (1606 is accepted too: a period without a bullet). 0.
    int OnCommand(int nKind, int nId, int a, int b) override;

    // The tab (kModeRidoz or kModeCash) and the looks of both tab buttons; the Cash tab hides the
    // category buttons 1521..1523 and sets the bullets by the selected offer's periods.
    void SetTab(int nMode);
    // The category and the looks of the four category buttons; the selection stays.
    void SetCategory(int nCategory);
    // 1 when the weapon (its index in the weapon list) belongs to the current category of the
    // Ridoz tab, by its type letter: 0 every letter, 1 C to H, 2 J, K and T, 3 B and M to S and
    // U; 0 in the Cash tab, for another category or a weapon that does not exist.
    [[nodiscard]] int FilterItem(int nWeapon) const;

    // The list rules: the scroll range from the number of listed items and the cells shown (all
    // six above five items, else one per item). Applied whenever the list changes (showing, a
    // category, a tab) and by the renderers every frame.
    void UpdateListView();
    // The number of items the current tab lists, and the key (weapon index or offer index) of the
    // listed item at a position counted from 0; -1 past the list.
    [[nodiscard]] int CountListed() const;
    [[nodiscard]] int ListedAt(int nPosition) const;
    // The list position of the item cell i shows at the current scroll position.
    [[nodiscard]] int PositionOfCell(int nCell);
    // Marks the selected period's bullet (the renderers run it every frame too). Ridoz tab: a
    // period the weapon does not offer gives way to its first priced one; nothing while no period
    // is chosen. Cash tab: an offer's priced period is marked; an offer without periods but with
    // a price takes period 0.
    void MarkSelectedPeriod();
    // The selection reset of every showing and of the Ridoz tab button: row 0, scroll 0, the first
    // weapon with the shop flag and its periods, the Ridoz tab, then the category's first weapon.
    // False when no weapon carries the shop flag (nothing after the row and the scroll changed).
    bool ResetSelection();

    // Rows of two cells for a list of n items (n / 2 rounded up).
    [[nodiscard]] static int RowCount(int nItems);
    // The top of the scroll range for n items on a bar nBarHeight pixels high: 0 when the list
    // fits in three rows, else the bar's height plus 82 for each row beyond three.
    [[nodiscard]] static int ScrollMaximum(int nItems, int nBarHeight);
    // The list position of the first item shown at the scroll position (two per row scrolled).
    [[nodiscard]] static int FirstVisiblePosition(int nScrollPos);
    // The confirmation text of a Ridoz purchase: name, rental days and price, worded for a weapon
    // already owned (an extension) or not, and for a name holding "SSG" (byte compare). The text
    // ids' texts are read now; the name's bytes stay as they are. Written into the buffer, cut.
    static void FormatRidozConfirmation(char* szOut, std::size_t nSize, const char* szName, int nDays,
                                        int nPrice, bool bOwned);
    // The Cash offer an index names when it is listed in the Cash tab: its code known to the item
    // table with the shop flag, at most 4 characters, at most five periods; else null.
    [[nodiscard]] static const CCashItemEntry* ListedCashEntry(int nEntry);
    // The index of the first listed offer; -1 when none is listed.
    [[nodiscard]] static int FirstListedCashEntry();

    // One text the last frame wrote, as it was handed to the text drawing: what, where, the colour,
    // the format and whether it had the black shadow.
    static constexpr int kFrameTextBytes = 512;
    static constexpr int kFrameTextCapacity = 72;
    struct CFrameText {
        char szText[kFrameTextBytes];
        CRectangle rc;
        int red, green, blue;
        DWORD dwFormat;
        bool bShadow;
    };
    // The texts of the last Render in their order (a frame writes at most kFrameTextCapacity).
    [[nodiscard]] int GetFrameTextCount() const { return m_nFrameTexts; }
    [[nodiscard]] const CFrameText& GetFrameText(int n) const { return m_FrameTexts[n]; }

    // The time left the panel shows for an owned item with nSeconds to go: days and hours above a
    // day, hours and minutes above an hour, minutes and seconds above a minute, seconds above one;
    // empty for one second or less. Cut to the buffer.
    static void FormatPanelTimeLeft(int nSeconds, char* szOut, std::size_t nSize);
    // The account's record of the item: its positions searched up to the first empty one; null
    // when none refers to the item or there is no session.
    [[nodiscard]] static const CAccountItem* FindOwnedRecord(const ItemData* pItem);

    // The selection.
    [[nodiscard]] int GetMode() const { return m_nMode; }
    [[nodiscard]] int GetCategory() const { return m_nCategory; }
    [[nodiscard]] int GetSelectedPeriod() const { return m_nSelectedPeriod; }
    [[nodiscard]] int GetSelectedItem() const { return m_nSelectedItem; }
    [[nodiscard]] int GetSelectedRow() const { return m_nSelectedRow; }
    [[nodiscard]] int GetPeriodFlag(int k) const { return m_nPeriodFlags[k]; }
    // The 0x7800 kind 1113 answer selects the first offer before it opens the Cash tab.
    void SetSelectedItem(int nItem) { m_nSelectedItem = nItem; }
    void SetSelectedRow(int nRow) { m_nSelectedRow = nRow; }

    [[nodiscard]] CImageButton& GetTabButton(int nMode) {
        return nMode == kModeCash ? m_CashTab : m_RidozTab;
    }
    [[nodiscard]] CImageButton& GetCategoryButton(int n) { return m_Categories[n]; }
    [[nodiscard]] CTabButton& GetCell(int i) { return m_Cells[i]; }
    [[nodiscard]] CTabButton& GetPeriodBullet(int k) { return m_Bullets[k]; }
    [[nodiscard]] CImageButton& GetBuyButton() { return m_Buy; }
    [[nodiscard]] CImageButton& GetCloseButton() { return m_Close; }
    [[nodiscard]] CSkinScrollBar& GetScrollBar() { return m_ScrollBar; }
    [[nodiscard]] CGUIWindow& GetRatingBack() { return m_RatingBack; }

private:
    void CreateDecoration(CRenderer* pDevice);
    // The Ridoz tab's renderer for one category (the weapons it lists follow the category).
    void RenderWeaponTab(CRenderer* pDevice, int nCategory);
    void RenderWeaponCell(int nCell, const ItemData& weapon, unsigned nCodePage);
    void RenderWeaponPanel(const ItemData& weapon, unsigned nCodePage);
    void RenderOwnership(const ItemData& weapon);
    void RenderCashPanel(CRenderer* pDevice, const CCashItemEntry& entry, unsigned nCodePage);
    // The listing of a tab and category, for the renderers that draw another category than the
    // current one: the same rules as CountListed and ListedAt.
    [[nodiscard]] bool IsListedIn(int nMode, int nCategory, int nKey) const;
    [[nodiscard]] int CountListedIn(int nMode, int nCategory) const;
    [[nodiscard]] int ListedAtIn(int nMode, int nCategory, int nPosition) const;
    // The scroll range and the cells shown for a list of nListed items.
    void ShowList(int nListed);
    // Draws a text now and keeps it in the frame's texts. The rectangle is absolute.
    void WriteText(const CRectangle& rc, const char* szText, CGUIFont* pFont, int red, int green, int blue,
                   DWORD dwFormat, bool bShadow = false);
    // The screen's rectangle moved by (dx, dy).
    [[nodiscard]] CRectangle Moved(int dx, int dy) const;
    [[nodiscard]] CGUIFont* TextFont() const;
    void CreateInfoPanel(CRenderer* pDevice);
    void LoadLooks(CRenderer* pDevice);
    // The weapon at an index of the weapon list, or null.
    [[nodiscard]] static const ItemData* Weapon(int nWeapon);
    // The first weapon with the shop flag (and, when asked, accepted by FilterItem); -1 for none.
    [[nodiscard]] int FirstShopWeapon(bool bFiltered) const;
    [[nodiscard]] bool IsListed(int nKey) const;
    // The period flags and bullets for a weapon: no price gives the flag -1 and a disabled bullet;
    // the first priced period is selected (kept when none is priced).
    void SetWeaponPeriods(const ItemData& weapon);
    // The bullets of an offer: 0..C-1 normal (bullet 0 alone without periods), the others disabled.
    void SetCashPeriods(const CCashItemEntry& entry);
    void SelectCell(int nCell);
    void OnRowClick(int nCell);
    void OnCategoryClick(int nCategory);
    void OnPeriodClick(int nPeriod);
    void OnClose();
    void BuyWithRidoz();
    void BuyWithCash();

    int m_nMode = kModeRidoz;
    int m_nCategory = 0;
    int m_nSelectedPeriod = -1;
    int m_nSelectedItem = 0;  // a weapon index in the Ridoz tab, an offer index in the Cash tab
    int m_nPeriodFlags[kPeriods] = {};
    int m_nSelectedRow = 0;
    bool m_bControlsMade = false;  // the bullets and the scroll bar exist
    int m_nFrameTexts = 0;
    CFrameText m_FrameTexts[kFrameTextCapacity] = {};

    CGUIWindow m_Title;
    CGUIWindow m_Strip;
    CGUIWindow m_StripEnd;
    CImageButton m_RidozTab;
    CImageButton m_CashTab;
    CGUIFrameWindow m_Body;
    CGUIFrameWindow m_Foot;
    CGUIFrameWindow m_Header[kHeaderParts];
    CGUIFrameWindow m_ListFrame[kListFrameParts];
    CImageButton m_Close;
    CImageButton m_Categories[kCategories];
    CTabButton m_Cells[kCells];
    CGUIStatic m_Static;
    CGUIFrameWindow m_InfoFrame[kInfoFrameParts];
    CGUIWindow m_InfoPicture;
    CGUIWindow m_RatingBack;
    CImageButton m_Buy;
    CTabButton m_Bullets[kPeriods];
    CSkinScrollBar m_ScrollBar;
};

// Null until the UI manager makes the screen.
extern CShopDlg* g_pShopDlg;
