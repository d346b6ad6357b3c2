#pragma once
// The item list screen (g_pItemListDlg, id 2000): the entries other players put up in the server's
// item list (g_ItemListEntries, written by the 0x7700 answers), browsed on two tabs. The search tab
// narrows the item table with three combo boxes (category, sub-category, item with the list flag),
// asks for the chosen item's entries and lists them seven rows at a time, 35 scroll pixels to a row;
// a row click selects the entry and asks for it, and button 2025 answers the selected entry with the
// player's own entry (g_ItemListOwnEntry) through the join box. The gallery tab asks for every entry
// and shows them as picture cells, ten to a page over three pages, each with a button that opens the
// join box for its entry. Every walk over the table counts used entries only (index 0 or more) in
// table order, so free rows between used ones never shift what a row, a cell or a click means.
// Nothing in the client shows the screen yet: a caller shows it with SetState(5). Main thread only.
//
// Layout (relative to the screen, 339 x 659, style 0xd0, placed at (674, 59) by the UI manager): tab
// buttons 2010 (6, 42, 131, 79) and 2011 (131, 42, 255, 79) of "tex5"; background frame (1, 79,
// 338, 658); search box with combo boxes 2020 (28, 115, 167, 241), 2021 (172, 115, 313, 241) and
// 2022 (28, 148, 313, 274); own entry box with button 2025 (152, 273, 234, 292); list box with seven
// rows (22, 354 + 35 k, 297, 389 + 35 k) and scroll bar 2023 (298, 332, 319, 602); text field 2024;
// gallery page buttons 2030..2032 of "tex2" at (31, 116 + 55 p); cell i at x = 65 + 120 (i mod 2),
// y = 117 + 102 (i div 2), 120 x 102, with picture 2040 + i, button 2050 + i ("m280") and join
// button 2060 + i ("m281").
#include <kv/base/Win32Types.h>

#include <cstdint>

#include "ui/toolkit/BaseDlg.h"
#include "ui/toolkit/GUIComboBox.h"
#include "ui/toolkit/GUIEditBox.h"
#include "ui/toolkit/GUIFrameWindow.h"
#include "ui/toolkit/GUIScrollBar.h"
#include "ui/toolkit/GUIStatic.h"
#include "ui/toolkit/ImageButton.h"

class CBaseTexture;
class CGUIFont;
class CRenderer;
struct ItemData;

class CItemListDlg : public CBaseDlg {
public:
    static constexpr int kScreenId = 2000;
    static constexpr DWORD kScreenStyle = 0xd0;
    static constexpr int kScreenWidth = 339;
    static constexpr int kScreenHeight = 659;
    enum : int {
        kSearchTabId = 2010,
        kGalleryTabId = 2011,
        kCategoryId = 2020,
        kSubCategoryId = 2021,
        kItemId = 2022,
        kScrollBarId = 2023,
        kTextFieldId = 2024,
        kAnswerId = 2025,
        kFirstPageId = 2030,
        kFirstPictureId = 2040,
        kFirstNoteId = 2050,
        kFirstJoinId = 2060,
    };
    enum : int { kSearchTab = 0, kGalleryTab = 1 };
    static constexpr int kCategories = 5;
    static constexpr int kRows = 7;
    static constexpr int kRowPixels = 35;
    static constexpr int kCells = 10;
    static constexpr int kPages = 3;
    static constexpr int kHeadings = 3;
    static constexpr int kScrollBarHeight = 270;
    // The request kinds of the screen.
    static constexpr int kListKind = 1210;
    static constexpr int kLeaveKind = 1211;
    static constexpr int kAskEntryKind = 1212;
    // The most items one sub-category lists (a kind holds no more).
    static constexpr int kMaxItemLines = 1000;

    // Tab, gallery page and selection -1, no textures; the controls exist uncreated.
    CItemListDlg();
    ~CItemListDlg() override;

    // The screen and every control (search controls, then gallery controls and cells), gallery page
    // 0 and the search tab, the two atlases and the categories. 0 when the screen is not created.
    using CBaseDlg::Create;  // the base's overloads stay callable
    int Create(CRenderer* pDevice);
    // The base's, then every skin, picture and text again as the texture and text ids name them now,
    // and the categories refilled.
    void LoadTextures(CRenderer* pDevice);

    // Disabled or hidden: 1, nothing passed on. A left press on the search tab over a shown row
    // (edges included) selects that row's entry and, with a chosen item, asks for it (1212). Then
    // the base's result.
    int MsgProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    // The base's drawing (3 when hidden: nothing more), then the current tab's pictures and texts.
    int Render(CRenderer* pDevice) override;
    // The base's first (2: nothing else). Clicks: close, tabs, answer, pages, join buttons; combo
    // choices: category, sub-category, item. The base's result.
    int OnCommand(int nKind, int nId, int a, int b) override;

    // 0 the search tab, 1 the gallery tab: the controls shown and enabled for it, the heading and the
    // tab buttons' pictures. Any other value only stores the tab.
    void SetTab(int nTab);
    // The page (0..2) and the page buttons' pictures, the chosen page highlighted.
    void SetGalleryPage(int nPage);
    // SetState on every control of the search tab, and of the gallery tab.
    void ShowSearchPage(int nState);
    void ShowGalleryPage(int nState);
    // The selection dropped (the panel hidden) and every entry of the table freed.
    void ClearList();

    // The item the item box's chosen line stands for; null without a chosen line.
    [[nodiscard]] const ItemData* FindChosenItem() const;

    // The table index of the k-th used entry (k from 0); -1 when there are not that many.
    [[nodiscard]] static int UsedEntryAt(int k);
    [[nodiscard]] static int CountUsedEntries();
    // The entry row r (0..6) shows at the scroll position; -1 for none.
    [[nodiscard]] static int RowEntry(int nScrollPos, int nRow);
    // The entry cell k (0..9) of a page shows; -1 for none, and for every entry past the 30th.
    [[nodiscard]] static int GalleryEntry(int nPage, int nCell);
    // The top of the scroll range for n used entries on a bar nBarHeight pixels high: 0 for seven or
    // fewer, else the bar's height and 35 for each entry beyond seven.
    [[nodiscard]] static int ScrollMaximum(int nEntries, int nBarHeight);
    // Cell i's rectangle (frame) relative to the screen: column i mod 2, row i div 2, 120 x 102.
    [[nodiscard]] static CRectangle CellRect(int nCell);

    [[nodiscard]] int GetTab() const { return m_nTab; }
    [[nodiscard]] int GetGalleryPage() const { return m_nGalleryPage; }
    [[nodiscard]] int GetSelectedEntry() const { return m_nSelectedEntry; }
    void SetSelectedEntry(int nEntry) { m_nSelectedEntry = nEntry; }
    [[nodiscard]] CGUIComboBox& GetCombo(int n) { return m_Combos[n]; }
    [[nodiscard]] CGUIScrollBar& GetScrollBar() { return m_ScrollBar; }
    [[nodiscard]] CImageButton& GetAnswerButton() { return m_Answer; }
    [[nodiscard]] CImageButton& GetTabButton(int nTab) { return m_Tabs[nTab == kGalleryTab ? 1 : 0]; }
    [[nodiscard]] CImageButton& GetPageButton(int nPage) { return m_Pages[nPage]; }
    [[nodiscard]] CImageButton& GetPictureButton(int nCell) { return m_CellPictures[nCell]; }
    [[nodiscard]] CImageButton& GetJoinButton(int nCell) { return m_CellJoins[nCell]; }
    [[nodiscard]] CGUIWindow& GetRow(int nRow) { return m_Rows[nRow]; }
    [[nodiscard]] CGUIStatic& GetPanel() { return m_Panel; }
    [[nodiscard]] CGUIStatic& GetOwnItemName() { return m_OwnItemName; }
    [[nodiscard]] CGUIStatic& GetFirstHeading() { return m_Headings[0]; }

private:
    void CreateSearchControls(CRenderer* pDevice);
    void CreateGalleryControls(CRenderer* pDevice);
    void ApplyLooks(CRenderer* pDevice);
    void FillCategories();
    void OnCategory(int nCategory);
    void OnSubCategory(int nSubCategory);
    void AskForChosenItem();
    void OnClose();
    void OnAnswer();
    void OnJoin(int nCell);
    void RenderSearchTab(CRenderer* pDevice, int L, int T);
    void RenderGalleryTab(CRenderer* pDevice, int L, int T);
    void RenderTabLabels(int L, int T);
    [[nodiscard]] CGUIFont* BoldFont() const;
    [[nodiscard]] CGUIFont* NormalFont() const;

    int m_nTab = -1;
    int m_nGalleryPage = -1;
    int m_nSelectedEntry = -1;
    CBaseTexture* m_pTex1 = nullptr;
    CBaseTexture* m_pTex5 = nullptr;
    // The item box's lines: each line's item by its index in the kind's list, so a chosen line is
    // its item without looking a shortened name up again.
    int m_nItemKind = -1;
    int m_nItemLines = 0;
    int16_t m_nLineItems[kMaxItemLines] = {};

    CGUIFrameWindow m_Background;
    CImageButton m_Tabs[2];
    CGUIWindow m_TabDecoration;
    CGUIStatic m_Headings[kHeadings];        // first section, own entry, list
    CGUIWindow m_Ornaments[kHeadings];       // beside each heading
    CGUIWindow m_Rules[kHeadings];
    CGUIFrameWindow m_SearchBox;
    CGUIComboBox m_Combos[3];
    CGUIFrameWindow m_OwnBox;
    CGUIStatic m_OwnItemName;
    CGUIStatic m_Panel;
    CImageButton m_Answer;
    CGUIFrameWindow m_ListBox;
    CGUIFrameWindow m_ColumnHeads[3];
    CGUIFrameWindow m_ListArea;
    CGUIWindow m_Rows[kRows];
    CGUIScrollBar m_ScrollBar;
    CGUIStatic m_TextLabel;
    CGUIEditBox m_TextField;
    CGUIFrameWindow m_GalleryBox;
    CGUIFrameWindow m_GalleryArea;
    CImageButton m_Pages[kPages];
    CGUIFrameWindow m_CellFrames[kCells];
    CImageButton m_CellPictures[kCells];
    CImageButton m_CellNotes[kCells];
    CImageButton m_CellJoins[kCells];
};

// Null until the UI manager makes the screen.
extern CItemListDlg* g_pItemListDlg;
