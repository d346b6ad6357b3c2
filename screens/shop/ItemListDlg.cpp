/*
 * Runs the item list screen, a search page and a gallery page that share one background, first
 * heading and close button. Both pages read g_ItemListEntries, whose used entries may have gaps,
 * so rows and cells are translated to entry positions through UsedEntryAt. Category, sub-category
 * and item are chosen in turn, each choice clearing the list and what depends on it, and the
 * chosen item is then asked for from the server. A click on a row selects an entry for the answer
 * button; a join button in the gallery works on its own cell. Both lead to the shared join box.
 */
#include "screens/shop/ItemListDlg.h"

#include <kv/win32/Message.h>

#include <cstdio>
#include <string>

#include "engine/script/Script.h"
#include "game/services/GUISkin.h"
#include "game/tables/ItemData.h"
#include "game/tables/ItemTable.h"
#include "game/tables/ShownItemName.h"
#include "net/handlers/ItemList.h"
#include "net/services/LobbyScreens.h"
#include "net/session/ClientSession.h"
#include "net/session/EquipGridSteps.h"
#include "net/session/ItemListOwnEntry.h"
#include "screens/lobby/CodeInputDlg.h"
#include "screens/lobby/RoomListDlg.h"
#include "screens/lobby/UserListDlg.h"
#include "screens/shop/ItemDrawing.h"
#include "screens/shop/ItemListJoinDlg.h"
#include "ui/toolkit/GUIThread.h"

CItemListDlg* g_pItemListDlg = nullptr;

namespace {

constexpr int kAtlas = 512;
constexpr int kPieceSize = 11;
constexpr int kFrameBorder = 5;
constexpr DWORD kDecorationStyle = 8;
constexpr DWORD kHeadingStyle = 0xA00;
constexpr DWORD kOwnBoxTextStyle = 0x400;
// The gallery's capacity: used entries beyond this count have no cell.
constexpr int kMaxUsedShown = CItemListDlg::kPages * CItemListDlg::kCells;
constexpr const char* kScreenTitle = "ITEMLIST";
constexpr const char* kAnswerCaption = "m281_1";

// The name the player knows the item by (the item box lists it so), never the code-prefixed one.
void CopyShownName(const ItemData& item, char (&szOut)[kItemNameBytes]) {
    std::snprintf(szOut, sizeof szOut, "%s", ShownItemName(item, ItemDrawing::KeyboardCodePage()));
}
// The order matters: a line's position in the category box is passed on as the category number of
// the item table.
constexpr const char* kCategoryTexts[CItemListDlg::kCategories] = {"m282", "m283", "m284", "m142", "m285"};
constexpr const char* kHeadingTexts[CItemListDlg::kHeadings] = {"m276", "m277", "m278"};
constexpr int kHeadingTops[CItemListDlg::kHeadings] = {86, 189, 309};
// Neighbouring values bound one column head: 21 to 161, 161 to 241 and 241 to 298.
constexpr int kColumnEdges[4] = {21, 161, 241, 298};

struct CLook {
    int x, y;
};

// Sets all four pictures of a button to one atlas part.
void SetSameLook(CImageButton& button, const char* szFile, int x, int y, int w, int h) {
    // SetPicture gets no device and only records file and place, so callers follow it with Create
    // or LoadTextures.
    for (int nState = 0; nState < 4; ++nState) button.SetPicture(nState, szFile, x, y, w, h);
}

// Normal, hover, pressed and disabled pictures of one size.
void SetLooks(CImageButton& button, const char* szFile, const CLook (&looks)[4], int w, int h) {
    for (int nState = 0; nState < 4; ++nState)
        button.SetPicture(nState, szFile, looks[nState].x, looks[nState].y, w, h);
}

void SetStates(CGUIWindow* const* pWindows, int nCount, int nState) {
    for (int n = 0; n < nCount; ++n) (void)pWindows[n]->SetState(nState);
}

// The rectangle is taken by value, so callers can pass a temporary and CreateFrame still gets the
// address of a variable.
void MakeFrame(CGUIFrameWindow& frame, CGUIWindow* pParent, CRectangle rc, const char* szName = "") {
    (void)frame.CreateFrame(kFrameBorder, kFrameBorder, szName, kDecorationStyle, &rc, pParent, 0);
}

void SkinFrame(CGUIFrameWindow& frame, CRenderer* pDevice, const std::string& file, int x, int y) {
    (void)frame.SetSkin(pDevice, file.c_str(), x, y, kPieceSize, kPieceSize, kAtlas, kAtlas);
}

// A null text id makes an empty label; the text is then left for later. The skin's normal font is
// set only if the skin has one.
void CreateStatic(CGUIStatic& text, CGUIWindow* pParent, DWORD dwStyle, CRectangle rc, const char* szTextId,
                  CRenderer* pDevice) {
    (void)text.Create(szTextId != nullptr ? GetScriptString(szTextId).c_str() : "", dwStyle, &rc, pParent, 0,
                      pDevice);
    if (CGUIFont* pFont = g_GUISkin.GetNormalFont()) (void)text.SetFont(pFont);
}

}  // namespace

CItemListDlg::CItemListDlg() = default;

CItemListDlg::~CItemListDlg() = default;

int CItemListDlg::Create(CRenderer* pDevice) {
    CRectangle rc(0, 0, kScreenWidth, kScreenHeight);
    // The title bar names the screen, as the lobby's other screens' do.
    if (CBaseDlg::Create(kScreenTitle, kScreenStyle, &rc, nullptr, kScreenId, pDevice) == 0) return 0;
    // The order counts. The controls must exist before they get their looks, and ApplyLooks loads
    // the atlases with the device before SetGalleryPage and SetTab, which reload the button
    // pictures with a null device and depend on finding the atlas by name.
    CreateSearchControls(pDevice);
    CreateGalleryControls(pDevice);
    ApplyLooks(pDevice);
    SetGalleryPage(0);
    SetTab(kSearchTab);
    FillCategories();
    return 1;
}

void CItemListDlg::CreateSearchControls(CRenderer* pDevice) {
    const std::string tex5 = GetScriptString("tex5");
    MakeFrame(m_Background, this, CRectangle(1, 79, 338, 658));
    const CRectangle rcTabs[2] = {{6, 42, 131, 79}, {131, 42, 255, 79}};
    for (int n = 0; n < 2; ++n) {
        SetSameLook(m_Tabs[n], tex5.c_str(), n == 0 ? 0 : 125, 327, n == 0 ? 125 : 124, 37);
        CRectangle rcTab = rcTabs[n];
        (void)m_Tabs[n].Create("", 0, &rcTab, this, n == 0 ? kSearchTabId : kGalleryTabId, pDevice);
    }
    CRectangle rcDecoration(255, 70, 331, 79);
    (void)m_TabDecoration.Create("", kDecorationStyle, &rcDecoration, this, 0);
    for (int k = 0; k < kHeadings; ++k) {
        // The offset of this section from the first one: 0, 103 and 223. For k = 1 the heading
        // therefore runs from 189 to 207, its ornament from 193 to 203 and its rule from 196 to
        // 201.
        const int dy = kHeadingTops[k] - kHeadingTops[0];
        CreateStatic(m_Headings[k], this, kHeadingStyle, CRectangle(20, 86 + dy, 99, 104 + dy),
                     kHeadingTexts[k], pDevice);
        CRectangle rcOrnament(20, 90 + dy, 99, 100 + dy);
        (void)m_Ornaments[k].Create("", kDecorationStyle, &rcOrnament, this, 0);
        CRectangle rcRule(119, 93 + dy, 318, 98 + dy);
        (void)m_Rules[k].Create("", kDecorationStyle, &rcRule, this, 0);
        if (k == 0) {
            MakeFrame(m_SearchBox, this, CRectangle(18, 105, 320, 187));
            const CRectangle rcCombos[3] = {{28, 115, 167, 241}, {172, 115, 313, 241}, {28, 148, 313, 274}};
            // The item box first, so the two boxes above it draw their open lists over it.
            for (int n = 2; n >= 0; --n) {
                CRectangle rcCombo = rcCombos[n];
                (void)m_Combos[n].Create("", 0, &rcCombo, this, kCategoryId + n, pDevice);
            }
        } else if (k == 1) {
            MakeFrame(m_OwnBox, this, CRectangle(18, 209, 320, 299));
            CreateStatic(m_OwnItemName, this, kOwnBoxTextStyle, CRectangle(22, 213, 146, 240), nullptr,
                         pDevice);
            CreateStatic(m_Panel, this, kOwnBoxTextStyle, CRectangle(152, 214, 315, 270), nullptr, pDevice);
            // The fourth picture, for the disabled button, is the normal one again, so a disabled
            // answer button looks the same as an idle one.
            SetLooks(m_Answer, tex5.c_str(), {{276, 365}, {276, 385}, {276, 405}, {276, 365}}, 82, 19);
            CRectangle rcAnswer(152, 273, 234, 292);
            (void)m_Answer.Create("", 0, &rcAnswer, this, kAnswerId, pDevice);
        }
    }
    MakeFrame(m_ListBox, this, CRectangle(18, 331, 320, 603));
    // Three heads need four edges; the last edge, 298, is also where the list area ends and the
    // scroll bar begins.
    for (int n = 0; n < 3; ++n)
        MakeFrame(m_ColumnHeads[n], this, CRectangle(kColumnEdges[n], 334, kColumnEdges[n + 1], 353));
    MakeFrame(m_ListArea, this, CRectangle(21, 353, 298, 600));
    for (int k = 0; k < kRows; ++k) {
        // These numbers are repeated in MsgProc, which finds the clicked row by its own rectangle.
        // Both places have to change together.
        CRectangle rcRow(22, 354 + kRowPixels * k, 297, 389 + kRowPixels * k);
        (void)m_Rows[k].Create("", 0, &rcRow, this, 0);
    }
    CRectangle rcBar(298, 332, 319, 332 + kScrollBarHeight);
    (void)m_ScrollBar.Create("", CGUIScrollBar::kStyleVertical, &rcBar, this, kScrollBarId, pDevice);
    CreateStatic(m_TextLabel, this, 0, CRectangle(18, 608, 93, 634), "m279", pDevice);
    CRectangle rcField(93, 608, 320, 634);
    (void)m_TextField.Create("", 0, &rcField, this, kTextFieldId, pDevice);
}

void CItemListDlg::CreateGalleryControls(CRenderer* pDevice) {
    MakeFrame(m_GalleryBox, this, CRectangle(27, 113, 312, 631));
    MakeFrame(m_GalleryArea, this, CRectangle(64, 116, 306, 628));
    const std::string tex1 = GetScriptString("tex1");
    m_nGalleryPage = 0;
    for (int p = 0; p < kPages; ++p) {
        // Page 0 starts with the picture of the current page (top 457), the others with the plain
        // one (top 345). The step of 34 leaves a pixel between pictures 33 wide.
        SetSameLook(m_Pages[p], GetScriptString("tex2").c_str(), 34 * p, p == 0 ? 457 : 345, 33, 55);
        CRectangle rcPage(31, 116 + 55 * p, 64, 171 + 55 * p);
        (void)m_Pages[p].Create("", 0, &rcPage, this, kFirstPageId + p, pDevice);
    }
    for (int i = 0; i < kCells; ++i) {
        // The three buttons fill the 120 x 102 cell exactly: the picture takes the upper 80
        // pixels, and below it the note (52 wide) and the join button (68 wide) share the
        // remaining 22.
        const CRectangle rc = CellRect(i);
        MakeFrame(m_CellFrames[i], this, rc);
        SetLooks(m_CellPictures[i], tex1.c_str(), {{0, 218}, {0, 299}, {0, 380}, {0, 218}}, 120, 80);
        CRectangle rcPicture(rc.left, rc.top, rc.right, rc.top + 80);
        (void)m_CellPictures[i].Create("", 0, &rcPicture, this, kFirstPictureId + i, pDevice);
        SetLooks(m_CellNotes[i], tex1.c_str(), {{374, 284}, {374, 307}, {374, 330}, {374, 284}}, 52, 22);
        CRectangle rcNote(rc.left, rc.top + 80, rc.left + 52, rc.bottom);
        (void)m_CellNotes[i].Create(GetScriptString("m280").c_str(), 0, &rcNote, this, kFirstNoteId + i,
                                    pDevice);
        SetLooks(m_CellJoins[i], tex1.c_str(), {{427, 284}, {427, 307}, {427, 330}, {427, 284}}, 68, 22);
        CRectangle rcJoin(rc.left + 52, rc.top + 80, rc.right, rc.bottom);
        (void)m_CellJoins[i].Create(GetScriptString("m281").c_str(), 0, &rcJoin, this, kFirstJoinId + i,
                                    pDevice);
    }
}

// Every skin, window picture and text as the ids name them now; the button pictures stay as the
// screen set them, loaded again.
void CItemListDlg::ApplyLooks(CRenderer* pDevice) {
    const std::string tex1 = GetScriptString("tex1");
    const std::string tex5 = GetScriptString("tex5");
    SkinFrame(m_Background, pDevice, tex1, 12, 24);
    (void)m_TabDecoration.LoadTexture(pDevice, tex5.c_str(), CGUIUVRect(249, 317, 76, 9, kAtlas, kAtlas));
    for (int k = 0; k < kHeadings; ++k) {
        (void)m_Ornaments[k].LoadTexture(pDevice, tex1.c_str(), CGUIUVRect(337, 57, 79, 10, kAtlas, kAtlas));
        (void)m_Rules[k].LoadTexture(pDevice, tex1.c_str(), CGUIUVRect(0, 51, 199, 5, kAtlas, kAtlas));
    }
    (void)m_Headings[0].SetText(GetScriptString(m_nTab == kGalleryTab ? "m295" : "m276").c_str());
    // Starts at 1 because the first heading is shared by both tabs and its text, set above,
    // depends on the current one.
    for (int k = 1; k < kHeadings; ++k)
        (void)m_Headings[k].SetText(GetScriptString(kHeadingTexts[k]).c_str());
    for (CGUIFrameWindow* pFrame : {&m_SearchBox, &m_OwnBox, &m_ListBox, &m_GalleryBox})
        SkinFrame(*pFrame, pDevice, tex1, 12, 0);
    SkinFrame(m_ListArea, pDevice, tex1, 12, 12);
    SkinFrame(m_GalleryArea, pDevice, tex1, 12, 12);
    for (CGUIFrameWindow& head : m_ColumnHeads) SkinFrame(head, pDevice, tex1, 0, 24);
    for (CGUIWindow& row : m_Rows)
        (void)row.LoadTexture(pDevice, tex5.c_str(), CGUIUVRect(0, 365, 275, 35, kAtlas, kAtlas));
    (void)m_TextLabel.SetText(GetScriptString("m279").c_str());
    // The answer button says what it does: it offers the own entry to the selected one.
    (void)m_Answer.SetText(GetScriptString(kAnswerCaption).c_str());
    for (CImageButton& tab : m_Tabs) (void)tab.LoadTextures(pDevice);
    (void)m_Answer.LoadTextures(pDevice);
    for (CImageButton& page : m_Pages) (void)page.LoadTextures(pDevice);
    for (int i = 0; i < kCells; ++i) {
        SkinFrame(m_CellFrames[i], pDevice, tex1, 12, 24);
        (void)m_CellPictures[i].LoadTextures(pDevice);
        (void)m_CellNotes[i].LoadTextures(pDevice);
        (void)m_CellJoins[i].LoadTextures(pDevice);
        (void)m_CellNotes[i].SetText(GetScriptString("m280").c_str());
        (void)m_CellJoins[i].SetText(GetScriptString("m281").c_str());
    }
    // Fetched last, after the loads above, and again on each call, so the kept pointers are
    // renewed whenever the looks are. Either is null when its atlas is not loaded.
    m_pTex1 = ItemDrawing::LoadedAtlas("tex1");
    m_pTex5 = ItemDrawing::LoadedAtlas("tex5");
}

void CItemListDlg::LoadTextures(CRenderer* pDevice) {
    CBaseDlg::LoadTextures(pDevice);
    const std::string tex1 = GetScriptString("tex1");
    const std::string tex5 = GetScriptString("tex5");
    // The pictures carry the file name they were given, so they are set again with the names the
    // ids yield now; ApplyLooks further down then loads them.
    SetLooks(m_Answer, tex5.c_str(), {{276, 365}, {276, 385}, {276, 405}, {276, 365}}, 82, 19);
    for (int i = 0; i < kCells; ++i) {
        SetLooks(m_CellPictures[i], tex1.c_str(), {{0, 218}, {0, 299}, {0, 380}, {0, 218}}, 120, 80);
        SetLooks(m_CellNotes[i], tex1.c_str(), {{374, 284}, {374, 307}, {374, 330}, {374, 284}}, 52, 22);
        SetLooks(m_CellJoins[i], tex1.c_str(), {{427, 284}, {427, 307}, {427, 330}, {427, 284}}, 68, 22);
    }
    // The tab and page pictures follow the current tab and page, with the file the ids name now.
    const int nTab = m_nTab;
    // SetTab leaves the pictures alone for a value that is neither tab, so such a value is shown
    // as the search tab here. SetTab also overwrites m_nTab, which is why the value saved above is
    // put back afterwards.
    SetTab(nTab == kGalleryTab ? kGalleryTab : kSearchTab);
    m_nTab = nTab;
    // A negative page falls back to page 0, and SetGalleryPage stores that as the current page.
    SetGalleryPage(m_nGalleryPage >= 0 ? m_nGalleryPage : 0);
    ApplyLooks(pDevice);
    FillCategories();
}

void CItemListDlg::FillCategories() {
    // Emptied first, because this runs again at each LoadTextures and the lines would otherwise
    // pile up. The other two boxes hold names from the item table and are left as they are.
    CGUIComboBox& box = m_Combos[0];
    (void)box.ResetContent();
    for (const char* szTextId : kCategoryTexts) (void)box.AddString(GetScriptString(szTextId).c_str());
}

void CItemListDlg::ShowSearchPage(int nState) {
    // The first heading, ornament and rule are missing from this list on purpose: they stay
    // visible on both tabs, and SetTab only changes the heading's text. A new control of the
    // search page has to be added here, or it would stay visible over the gallery.
    CGUIWindow* const windows[] = {
        &m_Ornaments[1],   &m_Rules[1],       &m_Ornaments[2],   &m_Rules[2],  &m_Headings[1], &m_Headings[2],
        &m_OwnItemName,    &m_Panel,          &m_SearchBox,      &m_OwnBox,    &m_ListBox,     &m_ListArea,
        &m_ColumnHeads[0], &m_ColumnHeads[1], &m_ColumnHeads[2], &m_Combos[0], &m_Combos[1],   &m_Combos[2],
        &m_ScrollBar,      &m_TextField,      &m_TextLabel,      &m_Answer};
    SetStates(windows, static_cast<int>(sizeof windows / sizeof windows[0]), nState);
    for (CGUIWindow& row : m_Rows) (void)row.SetState(nState);
}

void CItemListDlg::ShowGalleryPage(int nState) {
    (void)m_GalleryBox.SetState(nState);
    (void)m_GalleryArea.SetState(nState);
    for (CImageButton& page : m_Pages) (void)page.SetState(nState);
    for (int i = 0; i < kCells; ++i) {
        (void)m_CellFrames[i].SetState(nState);
        (void)m_CellPictures[i].SetState(nState);
        (void)m_CellNotes[i].SetState(nState);
        (void)m_CellJoins[i].SetState(nState);
    }
}

// Shows one page, hides the other and moves the tab highlight. The value is stored even when it
// names neither tab; in that case the controls stay as they were, and MsgProc no longer selects
// rows because it compares with kSearchTab.
void CItemListDlg::SetTab(int nTab) {
    m_nTab = nTab;
    if (nTab != kSearchTab && nTab != kGalleryTab) return;
    const bool bSearch = nTab == kSearchTab;
    if (!bSearch) (void)m_Answer.SetState(kStateHidden);
    for (CGUIComboBox& box : m_Combos) (void)box.Enable(bSearch ? 1 : 0);
    ShowSearchPage(bSearch ? kStateShown : kStateHidden);
    ShowGalleryPage(bSearch ? kStateHidden : kStateShown);
    (void)m_Headings[0].SetText(GetScriptString(bSearch ? "m276" : "m295").c_str());
    const std::string tex5 = GetScriptString("tex5");
    // The atlas holds the pair of tabs twice, at 327 with the search tab current and at 289 with
    // the gallery tab current, so both buttons take their pictures from the same height.
    const int y = bSearch ? 327 : 289;
    SetSameLook(m_Tabs[0], tex5.c_str(), 0, y, 125, 37);
    SetSameLook(m_Tabs[1], tex5.c_str(), 125, y, 124, 37);
    // The atlas is loaded already: the buttons find it by name.
    for (CImageButton& tab : m_Tabs) (void)tab.LoadTextures(nullptr);
}

void CItemListDlg::SetGalleryPage(int nPage) {
    m_nGalleryPage = nPage;
    const std::string tex2 = GetScriptString("tex2");
    for (int p = 0; p < kPages; ++p) {
        const int x = 34 * p;
        // The current page has one picture for all four states and so does not react to the mouse;
        // the others change at 401 for both hover and pressed. A number outside the pages marks
        // none of them, and GalleryEntry then finds no entry for any cell.
        if (p == nPage)
            SetSameLook(m_Pages[p], tex2.c_str(), x, 457, 33, 55);
        else
            SetLooks(m_Pages[p], tex2.c_str(), {{x, 345}, {x, 401}, {x, 401}, {x, 345}}, 33, 55);
        (void)m_Pages[p].LoadTextures(nullptr);
    }
}

void CItemListDlg::ClearList() {
    // The selection is a position in the entry list, so it must not outlive the list it was made
    // in.
    m_nSelectedEntry = -1;
    if (m_Panel.GetState() != kStateHidden) (void)m_Panel.SetState(kStateHidden);
    ClearAccountEntryList();
}

// Finds the k-th used entry, counted from 0, and returns its position, or -1 when there are not
// that many. With list indexes -1, 4, -1, 7 at the front, k = 0 gives position 1 and k = 1 gives
// position 3: at position 1 k is lowered to 0, at position 3 it matches.
int CItemListDlg::UsedEntryAt(int k) {
    if (k < 0) return -1;
    for (int n = 0; n < kItemListRows; ++n) {
        if (g_ItemListEntries[n].listIndex < 0) continue;
        if (k-- == 0) return n;
    }
    return -1;
}

int CItemListDlg::CountUsedEntries() {
    int n = 0;
    // Uses the same test as UsedEntryAt, so that function finds an entry for every k from 0 up to
    // this count less one.
    for (const CItemListEntry& entry : g_ItemListEntries) n += entry.listIndex >= 0 ? 1 : 0;
    return n;
}

int CItemListDlg::RowEntry(int nScrollPos, int nRow) {
    if (nRow < 0 || nRow >= kRows || nScrollPos < 0) return -1;
    // The division rounds down, so a bar resting between two rows counts as the upper one.
    // Scrolled by two whole rows, row 3 shows the used entry number 5, counted from 0. Negative
    // positions are refused above, since division would round them towards row 0.
    return UsedEntryAt(nScrollPos / kRowPixels + nRow);
}

int CItemListDlg::GalleryEntry(int nPage, int nCell) {
    if (nPage < 0 || nPage >= kPages || nCell < 0 || nCell >= kCells) return -1;
    // Pages follow one another without a gap: page 2, cell 3 is the used entry 2 * kCells + 3,
    // counted from 0.
    const int k = nPage * kCells + nCell;
    return k < kMaxUsedShown ? UsedEntryAt(k) : -1;
}

// Cells run across two columns, then down. Cell 5 is column 1, row 2, which gives (185, 321, 305,
// 423), relative to the screen's own corner.
CRectangle CItemListDlg::CellRect(int nCell) {
    const int x = 65 + 120 * (nCell % 2);
    const int y = 117 + 102 * (nCell / 2);
    return {x, y, x + 120, y + 102};
}

int CItemListDlg::ScrollMaximum(int nEntries, int nBarHeight) {
    // Up to kRows entries fit without scrolling and give 0. Two entries more give the bar's height
    // plus two row heights.
    return nEntries > kRows ? nBarHeight + kRowPixels * (nEntries - kRows) : 0;
}

const ItemData* CItemListDlg::FindChosenItem() const {
    // The line number is not the table index, because OnSubCategory leaves items out; m_nLineItems
    // translates it. The check against m_nItemLines also refuses a line still selected after the
    // item box's contents were dropped.
    const int nLine = m_Combos[2].GetCurSel();
    if (nLine < 0 || nLine >= m_nItemLines) return nullptr;
    return g_ItemTable.GetItem(m_nLineItems[nLine], m_nItemKind);
}

void CItemListDlg::AskForChosenItem() {
    const ItemData* pItem = FindChosenItem();
    // Without a chosen item or a session nothing is sent, and the list stays as the caller left
    // it.
    if (pItem == nullptr || g_pClientSession == nullptr) return;
    (void)g_pClientSession->requests.SendItemAction(kListKind, pItem->Code, 0, 0, 0, nullptr);
}

void CItemListDlg::OnCategory(int nCategory) {
    ClearList();
    // Boxes 1 and 2, sub-category and item, depend on the category and are emptied along with
    // their shown text.
    for (int n = 1; n < 3; ++n) {
        (void)m_Combos[n].ResetContent();
        (void)m_Combos[n].SetText("");
    }
    // Reset before the range check, so an invalid category also leaves no item to be found by
    // FindChosenItem.
    m_nItemLines = 0;
    m_nItemKind = -1;
    if (nCategory < 0 || nCategory >= kCategories) return;
    const int nColumns = g_ItemTable.GetColumnCount(nCategory);
    for (int c = 0; c < nColumns; ++c) {
        const char* szName = g_ItemTable.GetColumnName(nCategory, c);
        if (szName != nullptr) (void)m_Combos[1].AddString(szName);
    }
}

void CItemListDlg::OnSubCategory(int nSubCategory) {
    ClearList();
    (void)m_Combos[2].ResetContent();
    (void)m_Combos[2].SetText("");
    m_nItemLines = 0;
    m_nItemKind = -1;
    // The command carries only the sub-category, so the category is read back from its box.
    const int nCategory = m_Combos[0].GetCurSel();
    if (nCategory < 0 || nCategory >= kCategories) return;
    m_nItemKind = nCategory;
    const unsigned nCodePage = ItemDrawing::KeyboardCodePage();
    const int nCount = g_ItemTable.GetItemCount(nCategory);
    // Stops at kMaxItemLines, the number of lines the screen keeps an index for; matching items
    // after that are not offered.
    for (int n = 0; n < nCount && m_nItemLines < kMaxItemLines; ++n) {
        const ItemData* pItem = g_ItemTable.GetItem(n, nCategory);
        // The second character of the item code holds the sub-category as a letter: 0 matches 'A',
        // 2 matches 'C'. Items not marked for the list are skipped.
        if (pItem == nullptr || !pItem->ItemListed || pItem->Code[1] != 'A' + nSubCategory) continue;
        (void)m_Combos[2].AddString(ShownItemName(*pItem, nCodePage));
        m_nLineItems[m_nItemLines++] = static_cast<int16_t>(n);
    }
}

// Leaves the screen for the lobby: the room and user lists come back if they exist, the code input
// box is hidden, and the server is told with the leave request when there is a session.
void CItemListDlg::OnClose() {
    (void)SetState(kStateHidden);
    CloseEquipGrid();
    if (g_pRoomListDlg != nullptr) (void)g_pRoomListDlg->SetState(kStateShown);
    if (g_pUserListDlg != nullptr) (void)g_pUserListDlg->SetState(kStateShown);
    if (g_pCodeInputDlg != nullptr) (void)g_pCodeInputDlg->SetState(kStateHidden);
    ClearList();
    if (g_pClientSession != nullptr)
        (void)g_pClientSession->requests.SendItemAction(kLeaveKind, nullptr, 0, 0, 0, nullptr);
}

void CItemListDlg::OnAnswer() {
    const CItemListOwnEntry& own = g_ItemListOwnEntry;
    // An offer needs both sides, a selected entry and an own entry that already has its item, as
    // well as the box that asks the question.
    if (m_nSelectedEntry < 0 || own.item == nullptr || g_pItemListJoinDlg == nullptr) return;
    char szName[kItemNameBytes];
    CopyShownName(*own.item, szName);
    char szQuestion[CItemListJoinDlg::kTextBytes];
    std::snprintf(szQuestion, sizeof szQuestion, "%s'%s'", GetScriptString("m288").c_str(), szName);
    char szSecond[CItemListJoinDlg::kTextBytes];
    // The cast matches %d. A cost entered through the create form fits, as ReadCost stops at
    // INT_MAX.
    std::snprintf(szSecond, sizeof szSecond, "%s%d %s", GetScriptString("m289").c_str(),
                  static_cast<int>(own.cost), GetScriptString("m288_1").c_str());
    // The offer passes true and the own entry's number and item code, with the selected position
    // as its target; OnJoin passes false and the values of the entry in the cell.
    g_pItemListJoinDlg->Fill(szQuestion, szSecond, true, own.number, m_nSelectedEntry, own.itemCode);
    (void)g_pItemListJoinDlg->SetState(kStateShown);
    (void)g_pItemListJoinDlg->SetFocus(true);
}

void CItemListDlg::OnJoin(int nCell) {
    // The cell is translated at the moment of the click, so the entry is the one that stands there
    // now, even if the list changed since the page was chosen.
    const int nEntry = GalleryEntry(m_nGalleryPage, nCell);
    if (nEntry < 0 || g_pItemListJoinDlg == nullptr) return;
    const CItemListEntry& entry = g_ItemListEntries[nEntry];
    // The entry carries only a code and a kind. If the item table has no such item there is no
    // name to ask with, and the box stays closed.
    const ItemData* pItem = g_ItemTable.GetItemIfCode(entry.itemCode, entry.itemKind);
    if (pItem == nullptr) return;
    char szName[kItemNameBytes];
    CopyShownName(*pItem, szName);
    char szQuestion[CItemListJoinDlg::kTextBytes];
    std::snprintf(szQuestion, sizeof szQuestion, "%s'%s'%s", GetScriptString("m288").c_str(), szName,
                  GetScriptString("m286").c_str());
    g_pItemListJoinDlg->Fill(szQuestion, GetScriptString("m287").c_str(), false, entry.entryId, nEntry,
                             entry.itemCode);
    (void)g_pItemListJoinDlg->SetState(kStateShown);
    (void)g_pItemListJoinDlg->SetFocus(true);
}

int CItemListDlg::OnCommand(int nKind, int nId, int a, int b) {
    const int nResult = CBaseDlg::OnCommand(nKind, nId, a, b);
    // 2 from the base ends the handling before any member is used.
    if (nResult == 2) return 2;
    if (nKind == kCommandClicked) {
        if (nId == kCloseButtonId) {
            OnClose();
        } else if (nId == kSearchTabId) {
            // The entries are dropped first because the two tabs fill the same list from different
            // requests; the search tab then asks again for the item still chosen in its box.
            ClearList();
            SetTab(kSearchTab);
            AskForChosenItem();
        } else if (nId == kGalleryTabId) {
            ClearList();
            SetTab(kGalleryTab);
            if (g_pClientSession != nullptr) {
                // The order is leave first, then the list request without an item code and with 1
                // as its next argument, where the search sends a code and 0.
                CRequestSender& requests = g_pClientSession->requests;
                (void)requests.SendItemAction(kLeaveKind, nullptr, 0, 0, 0, nullptr);
                (void)requests.SendItemAction(kListKind, nullptr, 1, 0, 0, nullptr);
            }
        } else if (nId == kAnswerId) {
            OnAnswer();
        } else if (nId >= kFirstPageId && nId < kFirstPageId + kPages) {
            // Pages and cells have consecutive ids, so subtracting the first id gives the page or
            // cell number.
            SetGalleryPage(nId - kFirstPageId);
        } else if (nId >= kFirstJoinId && nId < kFirstJoinId + kCells) {
            OnJoin(nId - kFirstJoinId);
        }
    } else if (nKind == kCommandComboChosen) {
        if (nId == kCategoryId) {
            OnCategory(a);
        } else if (nId == kSubCategoryId) {
            OnSubCategory(a);
        } else if (nId == kItemId) {
            // The old entries belong to the item chosen before, so they go before the new one is
            // asked for.
            ClearList();
            AskForChosenItem();
        }
    }
    return nResult;
}

int CItemListDlg::MsgProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    KV_ASSERT_THREAD(GUI::GetThreadRole());
    if (m_nEnabled == 0 || m_nState == kStateHidden) return 1;
    // Row selection is handled here, from the mouse position, and only on the search tab.
    if (msg == WM_LBUTTONDOWN && m_nTab == kSearchTab) {
        // The halves of lParam are signed: 0xFFFF has to be read as -1, not as 65535, for a point
        // left of or above the origin.
        const int x = static_cast<int16_t>(LOWORD(lParam));
        const int y = static_cast<int16_t>(HIWORD(lParam));
        const int nScroll = m_ScrollBar.GetPos();
        CRectangle rcScreen;
        (void)GetWindowRect(&rcScreen);
        for (int r = 0; r < kRows; ++r) {
            if (m_Rows[r].GetState() == kStateHidden) continue;
            // The row's rectangle from CreateSearchControls, moved to where the screen stands now.
            // For row 0 it covers 22 to 297 across and 354 to 389 down, and the test below counts
            // both edges as inside.
            const CRectangle rc(rcScreen.left + 22, rcScreen.top + 354 + kRowPixels * r, rcScreen.left + 297,
                                rcScreen.top + 389 + kRowPixels * r);
            if (x < rc.left || x > rc.right || y < rc.top || y > rc.bottom) continue;
            const int nEntry = RowEntry(nScroll, r);
            // A click on an empty row keeps the earlier selection and sends nothing.
            if (nEntry < 0) break;
            // The selection holds even when the request below cannot be sent for lack of a chosen
            // item or a session.
            m_nSelectedEntry = nEntry;
            const ItemData* pItem = FindChosenItem();
            if (pItem != nullptr && g_pClientSession != nullptr) {
                const CItemListEntry& entry = g_ItemListEntries[nEntry];
                (void)g_pClientSession->requests.SendItemAction(kAskEntryKind, pItem->Code, 0, entry.entryId,
                                                                entry.listIndex, nullptr);
            }
            break;
        }
    }
    // The click goes on to the base in any case, so the controls still get their input after a row
    // was selected.
    return CBaseDlg::MsgProc(msg, wParam, lParam);
}
