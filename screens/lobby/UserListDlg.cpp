/*
 * Draws one page of players as rows with icon, level, guild mark, nickname and guild name, and
 * asks the session for the neighbouring pages. Create builds the controls and then fetches
 * textures and texts; LoadTextures fetches them again later. Render reads the records from
 * g_UserListRows on each draw and takes the player's own level and nickname from g_pClientSession.
 * MsgProc keeps the pointer position, which the guild text needs to decide whether a long name
 * gets a wider box. The page buttons only send a request: the rows change when g_UserListRows
 * does.
 */
#include "screens/lobby/UserListDlg.h"

#include <kv/win32/Message.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/file/DataFolders.h"
#include "engine/renderer/Renderer.h"
#include "engine/script/Script.h"
#include "game/services/GUI.h"
#include "game/services/GUISkin.h"
#include "game/services/GameRenderer.h"
#include "net/services/SessionScreens.h"
#include "net/session/ClientSession.h"
#include "net/session/RoomRecords.h"
#include "ui/console/BackBufferSize.h"
#include "ui/font/GUIText.h"
#include "ui/panels/Levels.h"
#include "ui/sprite/Sprite.h"
#include "ui/toolkit/GUIThread.h"
#include "ui/toolkit/WindowManager.h"
#include "ui/toolkit/WindowText.h"

CUserListDlg* g_pUserListDlg = nullptr;

// Render takes the next element of m_Rows for each record it draws, without a bound check, so the
// array must be as long as a page of records.
static_assert(CUserListDlg::kRows == kUserListRows, "one row background per record of the page");

namespace {

constexpr int kAtlas = 512;
constexpr DWORD kPartStyle = CGUIWindow::kStyleFocusParent;
constexpr const char* kLevelTextureFile = "UI/Temp/Level.dds";
constexpr DWORD kTextFormat = 0x260;
constexpr int kRowTop = 105, kRowHeight = 54;

// One picture of a page button: texture id, atlas x and y (every picture is 59 x 48).
struct CButtonPicture {
    const char* szId;
    int x, y;
};
constexpr int kButtonWidth = 59, kButtonHeight = 48;
// Normal, hover, pressed, disabled.
constexpr CButtonPicture kPreviousPictures[4] = {
    {"tex3", 420, 0}, {"tex3", 420, 48}, {"tex3", 420, 96}, {"tex5", 360, 96}};
constexpr CButtonPicture kMiddlePictures[4] = {
    {"tex3", 360, 0}, {"tex3", 360, 48}, {"tex3", 360, 96}, {"tex5", 180, 0}};
constexpr CButtonPicture kNextPictures[4] = {
    {"tex3", 420, 144}, {"tex3", 420, 192}, {"tex3", 420, 240}, {"tex5", 420, 96}};

constexpr int kHeaderRects[CUserListDlg::kHeaders][4] = {
    {14, 85, 53, 104}, {53, 85, 106, 104}, {106, 85, 243, 104}};
constexpr const char* kHeaderIds[CUserListDlg::kHeaders] = {"m192", "m193", "m194"};

// The icon kinds that have a picture, and its cell in the row texture (21 x 21).
constexpr int kIconSide = 21;
constexpr int kIconCells[2][2] = {{193, 128}, {215, 128}};

constexpr int kHeaderColour[3] = {206, 157, 43};
constexpr int kLevelColour[3] = {167, 167, 167};
constexpr int kNickColour[3] = {135, 135, 135};
constexpr int kGuildColour[3] = {167, 167, 167};

// The table index is the button state handed to SetPicture, so the order normal, hover, pressed,
// disabled in the three tables must stay.
void SetPictures(CImageButton& button, const CButtonPicture (&pictures)[4]) {
    for (int nState = 0; nState < 4; ++nState) {
        const CButtonPicture& p = pictures[nState];
        button.SetPicture(nState, GetScriptString(p.szId).c_str(), p.x, p.y, kButtonWidth, kButtonHeight);
    }
}

// The 53 x 53 source fits the border of 26 that Create gives this frame: 26 + 1 + 26. The body (20
// + 1 + 20 = 41) and the headers (5 + 1 + 5 = 11) follow the same relation, so keep border and
// skin size in step.
void SkinBar(CGUIFrameWindow& bar, CRenderer* pDevice) {
    (void)bar.SetSkin(pDevice, GetScriptString("tex3").c_str(), 180, 433, 53, 53, kAtlas, kAtlas);
}
void SkinBody(CGUIFrameWindow& body, CRenderer* pDevice) {
    (void)body.SetSkin(pDevice, GetScriptString("tex1").c_str(), 24, 0, 41, 41, kAtlas, kAtlas);
}
void SkinHeader(CGUIFrameWindow& header, CRenderer* pDevice) {
    (void)header.SetSkin(pDevice, GetScriptString("tex1").c_str(), 0, 24, 11, 11, kAtlas, kAtlas);
}
// The source picture matches a row one to one: 242 - 13 = 229 wide and 54 high.
void LoadRowPicture(CGUIWindow& row, CRenderer* pDevice) {
    (void)row.LoadTexture(pDevice, GetScriptString("tex4").c_str(),
                          CGUIUVRect(0, 0, 229, 54, kAtlas, kAtlas));
}

void DrawLabel(int nLeft, int nTop, int nRight, int nBottom, const char* szText, CGUIFont* pFont,
               const int (&colour)[3]) {
    CRectangle rc(nLeft, nTop, nRight, nBottom);
    GUI::DrawText(&rc, szText, pFont, colour[0], colour[1], colour[2], kTextFormat, -1, -1, -1);
}

// A plain coloured rectangle from a 1 x 1 atlas with no texture bound.
void FillBox(int nLeft, int nTop, int nRight, int nBottom, DWORD dwColour) {
    // Unbinding the texture is left to the caller: RenderGuildText clears stage 0 once before its
    // two boxes.
    UI::DrawSprite(static_cast<float>(nLeft), static_cast<float>(nTop), static_cast<float>(nRight - nLeft),
                   static_cast<float>(nBottom - nTop), 0.0f, 0.0f, 1.0f, 1.0f, 1, 1,
                   static_cast<int>(dwColour));
}

}  // namespace

CUserListDlg::CUserListDlg() = default;

CUserListDlg::~CUserListDlg() = default;

int CUserListDlg::Create(CRenderer* pDevice) {
    CRectangle rc(0, 0, 256, 659);
    if (CBaseDlg::Create("USERLIST", kScreenStyle, &rc, nullptr, kScreenId, pDevice) == 0) return 0;
    // Children created first are drawn last: the buttons, headers and rows go ahead of the frames
    // they sit on, so no frame covers them.
    struct CButtonRow {
        CImageButton* pButton;
        const CButtonPicture (*pPictures)[4];
        int nId;
        CRectangle rc;
        const char* szToolTip;
    };
    const CButtonRow buttons[] = {
        {&m_Previous, &kPreviousPictures, kPreviousPageId, CRectangle(37, 29, 96, 77), "m168"},
        {&m_Middle, &kMiddlePictures, kMiddleButtonId, CRectangle(98, 29, 157, 77), nullptr},
        {&m_Next, &kNextPictures, kNextPageId, CRectangle(159, 29, 218, 77), "m169"},
    };
    for (const CButtonRow& b : buttons) {
        SetPictures(*b.pButton, *b.pPictures);
        CRectangle rcButton = b.rc;
        (void)b.pButton->Create("", 0, &rcButton, this, b.nId, pDevice);
    }
    CRectangle rcBar(0, 26, 256, 79);
    if (m_ButtonBar.CreateFrame(26, 26, "", kPartStyle, &rcBar, this, 0) != 0) SkinBar(m_ButtonBar, pDevice);
    for (int h = 0; h < kHeaders; ++h) {
        CRectangle rcHeader(kHeaderRects[h][0], kHeaderRects[h][1], kHeaderRects[h][2], kHeaderRects[h][3]);
        if (m_Headers[h].CreateFrame(5, 5, "", kPartStyle, &rcHeader, this, 0) != 0)
            SkinHeader(m_Headers[h], pDevice);
    }
    for (int i = 0; i < kRows; ++i) {
        // Row i runs from 105 + 54 i to 159 + 54 i: row 0 covers 105 to 159 and row 1 covers 159
        // to 213, so the rows touch without a gap.
        CRectangle rcRow(13, kRowTop + kRowHeight * i, 242, kRowTop + kRowHeight * (i + 1));
        if (m_Rows[i].Create("", 0, &rcRow, this, 0) != 0) LoadRowPicture(m_Rows[i], pDevice);
    }
    CRectangle rcBody(3, 82, 253, 647);
    if (m_Body.CreateFrame(20, 20, "", kPartStyle, &rcBody, this, 0) != 0) SkinBody(m_Body, pDevice);
    LoadScreenTextures(pDevice);
    LoadTexts();
    return 1;
}

// These indexes serve the sprites that RenderPlayer draws itself. The row backgrounds load "tex4"
// separately, through LoadRowPicture.
void CUserListDlg::LoadScreenTextures(CRenderer* pDevice) {
    m_nRowTexture = GUI::LoadTexture(pDevice, GetScriptString("tex4").c_str());
    m_nLevelTexture = GUI::LoadTexture(pDevice, kLevelTextureFile);
    SetCurrentDataFolder(0);  // the texture loads leave the Texture folder current
}

// Copies the labels into fixed buffers, so drawing needs no script lookup per frame. Being called
// from LoadTextures as well, it also renews the tooltips set in it.
void CUserListDlg::LoadTexts() {
    for (int h = 0; h < kHeaders; ++h)
        toolkit::CopyWindowText(m_szHeaders[h], kLabelBytes, GetScriptString(kHeaderIds[h]).c_str());
    toolkit::CopyWindowText(m_szNoGuild, kLabelBytes, GetScriptString("m195").c_str());
    m_Previous.SetToolTipText(GetScriptString("m168").c_str());
    m_Next.SetToolTipText(GetScriptString("m169").c_str());
}

// Each button gets its file names before its own LoadTextures runs, so a texture id that now names
// another file takes effect. In the reverse order the buttons would load the files named before.
void CUserListDlg::LoadPictures(CRenderer* pDevice) {
    SetPictures(m_Previous, kPreviousPictures);
    SetPictures(m_Middle, kMiddlePictures);
    SetPictures(m_Next, kNextPictures);
    for (CImageButton* pButton : {&m_Previous, &m_Middle, &m_Next}) (void)pButton->LoadTextures(pDevice);
    SkinBar(m_ButtonBar, pDevice);
    SkinBody(m_Body, pDevice);
    for (CGUIFrameWindow& header : m_Headers) SkinHeader(header, pDevice);
    for (CGUIWindow& row : m_Rows) LoadRowPicture(row, pDevice);
}

void CUserListDlg::LoadTextures(CRenderer* pDevice) {
    CBaseDlg::LoadTextures(pDevice);
    LoadPictures(pDevice);
    LoadScreenTextures(pDevice);
    LoadTexts();
}

int CUserListDlg::MsgProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    KV_ASSERT_THREAD(GUI::GetThreadRole());
    // The position is noted before the test for a disabled or hidden screen, so moves that arrive
    // in that state still count once the screen is shown. The casts keep the sign: a low word of
    // 0xFFFB is -5, not 65531.
    if (msg == WM_MOUSEMOVE) {
        m_nPointerX = static_cast<int16_t>(LOWORD(lParam));
        m_nPointerY = static_cast<int16_t>(HIWORD(lParam));
    }
    if (m_nEnabled == 0 || m_nState == kStateHidden) return 1;
    return CBaseDlg::MsgProc(msg, wParam, lParam);
}

// Page 3 gives 2, and page 0 stays 0, as does a negative page. The subtraction is done in 64 bits,
// so even INT_MIN cannot overflow.
int CUserListDlg::PreviousPage(int nPage) {
    return std::max<int64_t>(0, static_cast<int64_t>(nPage) - 1);
}

// Page 3 gives 4. INT_MAX has no next page and goes back to 0, and a page below -1 gives 0 too, so
// the result is never negative.
int CUserListDlg::NextPage(int nPage) {
    const int64_t nNext = static_cast<int64_t>(nPage) + 1;
    return nNext < 0 || nNext > INT_MAX ? 0 : static_cast<int>(nNext);
}

int CUserListDlg::OnCommand(int nKind, int nId, int a, int b) {
    if (CBaseDlg::OnCommand(nKind, nId, a, b) == 2) return 2;
    if (nKind != kCommandClicked) return 0;
    // A click on the close button puts up the text "m694"; this branch itself does not hide the
    // screen.
    if (nId == kCloseButtonId) {
        SessionScreens::ShowWarning(GetScriptString("m694").c_str());
    } else if ((nId == kPreviousPageId || nId == kNextPageId) && g_pClientSession != nullptr) {
        // The session's page is read here, not changed. Further clicks that come before it changes
        // ask for the same page again, and "previous" on page 0 asks for page 0.
        const int nPage = g_pClientSession->userListPage;
        (void)g_pClientSession->requests.RequestUserList(nId == kPreviousPageId ? PreviousPage(nPage)
                                                                                : NextPage(nPage));
    }
    return 0;
}

// The player's own record, matched by idNumber, is rated by the session's experience instead of
// the copy in the page, so the row follows the session. The level counts from 0; without a session
// it is 0, which RenderPlayer prints as "Lv1".
int CUserListDlg::LevelOf(const CRoomPlayerSlot& record) {
    if (g_pClientSession == nullptr) return 0;
    const CRoomPlayerSlot& own = g_pClientSession->ownSlot;
    return UI::GetLevelFromExp(record.profile.idNumber == own.profile.idNumber ? own.exp : record.exp);
}

// The box is filled in whatever the result, because RenderGuildText draws the name into it in both
// cases. True means that it was widened and needs a background.
bool CUserListDlg::GetGuildBox(int nLeft, int nTop, int nTextWidth, int nPointerX, int nPointerY,
                               int nScreenWidth, CRectangle& box) {
    box = CRectangle(nLeft + kGuildLeft, nTop + kGuildTop, nLeft + kGuildRight, nTop + kGuildBottom);
    // The test uses the normal box, edges included, and not the widened one: a pointer that moves
    // on into the added part lets the box shrink again.
    const bool bPointerOver =
        nPointerX >= box.left && nPointerX <= box.right && nPointerY >= box.top && nPointerY <= box.bottom;
    if (!bPointerOver || nTextWidth <= kGuildRight - kGuildLeft) return false;
    // 64-bit sums keep a very long text from overflowing; the right edge is limited to INT_MAX
    // below.
    const int64_t nWidth = static_cast<int64_t>(nTextWidth) + kGuildWidenMargin;
    int64_t nLeftEdge = box.left;
    // Shifts the box left to stay on the screen: on a width of 800, a box 300 wide at 600 would
    // end at 900, so it starts at 500. One wider than the screen starts at 0 and runs off the
    // right side. A screen width of 0 means unknown and skips the shift.
    if (nScreenWidth > 0 && nLeftEdge + nWidth > nScreenWidth)
        nLeftEdge = std::max<int64_t>(0, nScreenWidth - nWidth);
    box.left = static_cast<int>(nLeftEdge);
    box.right = static_cast<int>(std::min<int64_t>(INT_MAX, nLeftEdge + nWidth));
    return true;
}

void CUserListDlg::RenderGuildText(CRenderer* pDevice, const CRoomPlayerSlot& record, int nLeft, int nTop,
                                   CGUIFont* pFont) {
    const char* szGuild = record.profile.guildMarkId >= 1 ? record.profile.guildName : m_szNoGuild;
    int nScreenWidth = 0, nScreenHeight = 0;
    // When the back buffer's size cannot be had, the width 0 tells GetGuildBox not to shift the
    // box.
    if (!GetBackBufferSize(GetGameRenderer(), nScreenWidth, nScreenHeight)) nScreenWidth = 0;
    CRectangle box;
    if (GetGuildBox(nLeft, nTop, GUI::GetTextWidth(pFont, szGuild), m_nPointerX, m_nPointerY, nScreenWidth,
                    box)) {
        (void)pDevice->SetTexture(0, nullptr);
        // The frame is a filled box one pixel larger on each side. The second box covers its
        // middle, so the order of the two calls matters.
        FillBox(box.left - 1, box.top - 1, box.right + 1, box.bottom + 1, kGuildFrameColour);
        FillBox(box.left, box.top, box.right, box.bottom, kGuildBoxColour);
    }
    DrawLabel(box.left, box.top, box.right, box.bottom, szGuild, pFont, kGuildColour);
}

void CUserListDlg::RenderPlayer(CRenderer* pDevice, CRoomPlayerSlot& record, int nLeft, int nTop,
                                CGUIFont* pFont) {
    const float fLeft = static_cast<float>(nLeft), fTop = static_cast<float>(nTop);
    // Bound for every row: the previous row's guild box may have left no texture.
    (void)pDevice->SetTexture(0, GUI::GetTexture(m_nRowTexture));
    const int nIcon = record.profile.iconA;
    // Only 1 and 2 have a cell, found at nIcon - 1: icon 2 takes (215, 128). Another value draws
    // no icon and must not reach the table.
    if (nIcon == 1 || nIcon == 2) {
        const int(&cell)[2] = kIconCells[nIcon - 1];
        UI::DrawSprite(fLeft + 17.0f, fTop + 6.0f, kIconSide, kIconSide, static_cast<float>(cell[0]),
                       static_cast<float>(cell[1]), kIconSide, kIconSide, kAtlas, kAtlas, -1);
    }
    const int nLevel = LevelOf(record);
    // This writes into the record in g_UserListRows itself, hence the reference that is not const.
    // It has to come before the nickname label below, which then shows the session's name for the
    // player's own row.
    if (g_pClientSession != nullptr && record.profile.idNumber == g_pClientSession->ownSlot.profile.idNumber)
        toolkit::CopyWindowText(record.profile.nickname, sizeof record.profile.nickname,
                                g_pClientSession->ownSlot.profile.nickname);
    (void)pDevice->SetTexture(0, GUI::GetTexture(m_nLevelTexture));
    UI::DrawLevelIcon(nLevel, record.profile, fLeft + 40.0f, fTop + 6.0f, 1.0f, 1.0f);
    UI::DrawGuildMark(record.profile, fLeft + 92.0f, fTop + 6.0f, 1.0f, 1.0f);
    (void)pDevice->SetTexture(0, GUI::GetTexture(m_nRowTexture));
    char szLevel[16];
    // Level 0 prints "Lv1". The buffer suffices for any int: "Lv", at most eleven characters and
    // the final zero make 14 bytes.
    std::snprintf(szLevel, sizeof szLevel, "Lv%d", nLevel + 1);
    DrawLabel(nLeft + 61, nTop + 6, nLeft + 92, nTop + 27, szLevel, pFont, kLevelColour);
    DrawLabel(nLeft + 16, nTop + 29, nLeft + 213, nTop + 48, record.profile.nickname, pFont, kNickColour);
    // Last in the row, because it may leave no texture bound and its widened box can reach over
    // what the row has drawn before.
    RenderGuildText(pDevice, record, nLeft, nTop, pFont);
}

int CUserListDlg::Render(CRenderer* pDevice) {
    const int nResult = CBaseDlg::Render(pDevice);
    if (nResult == 3) return 3;
    if (pDevice == nullptr) return nResult;
    // The screen's own font comes first; the skin's bold font stands in when none is set.
    CGUIFont* pFont = GetFont() != nullptr ? GetFont() : g_GUISkin.GetBoldFont();
    (void)GUI::BeginText(pDevice);
    for (int h = 0; h < kHeaders; ++h) {
        CRectangle rc;
        (void)m_Headers[h].GetWindowRect(&rc);
        DrawLabel(rc.left, rc.top, rc.right, rc.bottom, m_szHeaders[h], pFont, kHeaderColour);
    }
    int nShown = 0;
    for (CRoomPlayerSlot& record : g_UserListRows) {
        // A negative playerId marks a record that is not drawn. The others close up: with records
        // 0 and 2 in use and 1 not, record 2 appears in row 1.
        if (record.profile.playerId < 0) continue;
        CGUIWindow& row = m_Rows[nShown++];
        // The base has already drawn the children for this frame, so the background of a row shown
        // here appears with the next draw, while its texts are drawn at once.
        if (row.IsVisible() == 0) (void)row.SetState(kStateShown);
        // From the screen's corner: a row hidden until now has not been placed by a draw yet.
        CRectangle rcRow;
        (void)row.GetRect(&rcRow);
        RenderPlayer(pDevice, record, m_rcWindow.left + rcRow.left, m_rcWindow.top + rcRow.top, pFont);
    }
    GUI::EndText(pDevice);
    // Rows past the last drawn player are hidden, so a shorter page leaves no empty backgrounds
    // behind. With no players at all, nShown is 0 and the loop covers all rows.
    for (int i = nShown; i < kRows; ++i)
        if (m_Rows[i].IsVisible() != 0) (void)m_Rows[i].SetState(kStateHidden);
    return nResult;
}
