#pragma once
// The inventory screen (g_pInventoryDlg, id 800): the account's items in two tabs, weapons ('D'
// codes, the session's defaultItems) and other items (ownedItems), six slots at a time in two rows
// of three, and for the chosen entry its icon, name, rental time left, description and, for a
// weapon, its four ratings and the branches that may carry it and where it is equipped. The use
// button uses the chosen other item: "CB01" opens the nickname box in its item-use mode and "CB03"
// sends the use request. The screen keeps indexes into the session's lists, never pointers, and
// looks each entry up again when it draws or acts, so a reply that rebuilds the lists between two
// frames leaves nothing dangling. Render also runs the battle screen's heads-up display rule
// every frame, whether the screen is shown or not. Main thread only.
//
// Layout (relative to the screen, 493 x 615, style 0x52, placed at (200, 50) by the UI manager;
// every control has an empty name): title (16, 5, 148, 27), tab filler (232, 35, 489, 83), tabs
// 820 (10, 35, 124, 83) and 821 (124, 35, 232, 83), page body and foot (10, 83 / 580, 489, 611),
// list header (29, 84, 454, 125), list body and foot (29, 125 / 564, 454, 583), the nine pieces of
// the information frame in (36, 331, 446, 577), stat panel (55, 477, 304, 568), branch panel (316,
// 361, 437, 570), slots 830 + k at (37 + 137 c, 125 + 103 r), 136 x 102, small button 2062 (271,
// 93, 292, 114), scroll bar 861 (457, 106, 473, 351), use button 862 (312, 542, 439, 570).
#include <kv/base/Win32Types.h>

#include "screens/shop/TimeLeft.h"
#include "ui/toolkit/BaseDlg.h"
#include "ui/toolkit/GUIFrameWindow.h"
#include "ui/toolkit/ImageButton.h"
#include "ui/toolkit/SkinScrollBar.h"
#include "ui/toolkit/TabButton.h"

class CRenderer;
struct CAccountItem;

class CInventoryDlg : public CBaseDlg {
public:
    static constexpr int kScreenId = 800;
    static constexpr DWORD kScreenStyle = 0x52;
    static constexpr int kScreenWidth = 493;
    static constexpr int kScreenHeight = 615;
    enum : int {
        kWeaponTabId = 820,
        kItemTabId = 821,
        kFirstSlotId = 830,
        kScrollBarId = 861,
        kUseButtonId = 862,
        kSmallButtonId = 2062,
    };
    enum : int { kWeaponTab = 0, kItemTab = 1 };
    static constexpr int kSlots = 6;
    static constexpr int kColumns = 3;
    static constexpr int kRowHeight = 103;  // scroll pixels per row of three slots
    static constexpr int kListCapacity = 30;
    static constexpr int kInfoPieces = 9;
    static constexpr int kBranches = 5;
    static constexpr int kRatings = 4;
    // The usage value of an item that the use button accepts.
    static constexpr int kUsableItem = 2;
    static constexpr int kUseKind = 1111;
    // Locked entries' icons: red at alpha 0x50.
    static constexpr DWORD kLockedTint = 0x50FF0000u;

    // Hidden, tab 0, selected index 0.
    CInventoryDlg();
    ~CInventoryDlg() override;

    // The screen and its controls in the layout's order, tab 0 set and slot 830 selected, the use
    // button hidden. 0 when the screen is not created (nothing else is then), else 1. Called once
    // by the UI manager.
    using CBaseDlg::Create;  // the base's overloads stay callable
    int Create(CRenderer* pDevice);
    // The base's, every control's pictures again as the texture ids name them now, tab 0 and slot
    // 830 selected, the texts again. Called by the UI manager.
    void LoadTextures(CRenderer* pDevice);
    // Tab 0 or 1 current, with its pictures on both tabs; any other value changes nothing. The
    // selected index, the slots' looks and the scroll position stay.
    void SetTab(int nTab);

    // The base's: 5 shows with a fade, 0 hides.
    int SetState(int nState) override;
    // Disabled or hidden: 1. A right press returns -1, so it reaches neither the controls nor
    // counts as consumed and the windows behind get it. Every other message: the base's.
    int MsgProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    // The base's first; for clicks (16) of a shown, enabled screen whose base did not answer 2:
    // close (10) hides, a slot selects its entry, the tabs switch and the use button uses the
    // chosen other item. The base's result.
    int OnCommand(int nKind, int nId, int a, int b) override;
    // The heads-up display rule (BattleHud::ApplyHudRule) first, every frame, then the base's (3
    // when hidden: nothing else is drawn), the scroll range, the slots and the chosen entry's
    // information. The base's result.
    int Render(CRenderer* pDevice) override;

    [[nodiscard]] int GetCurrentTab() const { return m_nCurrentTab; }
    [[nodiscard]] int GetSelectedIndex() const { return m_nSelectedIndex; }
    // The position in the session's itemRecords of the other item at the selected index (the
    // entry the nickname box's use request names), or -1 when there is none.
    [[nodiscard]] int GetSelectedItemPosition() const;

    // The entry at nIndex of tab nTab's list of the session, or null: no session, an index
    // outside the list's count (which is taken as 0..30), or an empty entry.
    [[nodiscard]] static const CAccountItem* GetEntry(int nTab, int nIndex);
    // The count of tab nTab's list, kept within 0..30; 0 without a session.
    [[nodiscard]] static int GetListCount(int nTab);
    // Whether the entry may be chosen: it has an item with an index of 0 or more and is not locked.
    [[nodiscard]] static bool IsSelectable(const CAccountItem* pEntry);
    // The rows of a list of nCount entries as the scroll bar counts them: trunc(nCount / 3 + 0.5).
    [[nodiscard]] static int ListRows(int nCount);

    [[nodiscard]] CTabButton& GetSlot(int k) { return m_Slots[k]; }
    [[nodiscard]] CImageButton& GetTabButton(int nTab) { return nTab == kItemTab ? m_ItemTab : m_WeaponTab; }
    [[nodiscard]] CImageButton& GetUseButton() { return m_UseButton; }
    [[nodiscard]] CSkinScrollBar& GetScrollBar() { return m_ScrollBar; }
    [[nodiscard]] CGUIWindow& GetStatPanel() { return m_StatPanel; }
    [[nodiscard]] CGUIWindow& GetBranchPanel() { return m_BranchPanel; }

private:
    enum : int { kTextUse, kTextTimeLabel, kTextNickPrompt, kTextUseItem, kTextCount };
    static constexpr int kTextBytes = 256;

    void CreateControls(CRenderer* pDevice);
    void LoadControlPictures(CRenderer* pDevice);
    void LoadTexts();
    // All six slots to the normal look, and slot k (0..5; another value: none) to the selected one.
    void ShowSelectedSlot(int k);
    // A slot's click: the entry at the scroll row's first index plus k, when it may be chosen.
    void ClickSlot(int k);
    void UseSelectedItem();
    // The first entry of the visible rows: (scroll position / 103) x 3.
    [[nodiscard]] int FirstVisibleIndex();

    void UpdateScrollRange();
    void RenderSlots(CRenderer* pDevice);
    void RenderWeaponInfo(CRenderer* pDevice);
    void RenderItemInfo(CRenderer* pDevice);
    // The entry's time text in list ("* ") or information ("m714 : ") form; false (empty) without
    // a positive time left.
    bool FormatEntryTime(const CAccountItem& entry, bool bInformation, char* szOut, std::size_t nSize) const;

    CGUIWindow m_Title;
    CGUIWindow m_TabFiller;
    CImageButton m_WeaponTab;
    CImageButton m_ItemTab;
    CGUIFrameWindow m_PageBody, m_PageFoot;
    CGUIWindow m_ListHeader;
    CGUIFrameWindow m_ListBody, m_ListFoot;
    CGUIFrameWindow m_InfoFrame[kInfoPieces];
    CGUIWindow m_StatPanel;
    CGUIWindow m_BranchPanel;
    CTabButton m_Slots[kSlots];
    CImageButton m_SmallButton;
    CSkinScrollBar m_ScrollBar;
    CImageButton m_UseButton;

    int m_nCurrentTab = kWeaponTab;
    int m_nSelectedIndex = 0;
    CTimeUnits m_Units;
    char m_szTexts[kTextCount][kTextBytes] = {};
};

// Null until the UI manager makes the screen.
extern CInventoryDlg* g_pInventoryDlg;
