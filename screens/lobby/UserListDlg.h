#pragma once
// The user list screen (g_pUserListDlg, "USERLIST", id 400): the narrow panel right of the room
// list with one page of up to ten players of the channel (level, guild mark, guild name and
// nickname), the page buttons and the close button that asks the logout question. It keeps no
// players of its own: every frame it draws the user-list page the session's handlers fill
// (g_UserListRows) and the session's own slot; the page number lives in the session and changes
// only with the server's answer. Shown and hidden together with the room list. Main thread only.
//
// Layout (relative to the screen, 256 x 659, style 0xd0, placed at (757, 59) by the UI manager):
// button bar (0, 26, 256, 79) skinned "tex3" (180, 433, 53, 53), borders 26; page buttons 320
// (37, 29, 96, 77) and 321 (159, 29, 218, 77) with the tooltips of "m168" and "m169", and button
// 401 (98, 29, 157, 77) between them, pictures of "tex3" and "tex5"; body frame (3, 82, 253, 647)
// "tex1" (24, 0, 41, 41), borders 20; three column headers (14|53|106|243, 85..104) "tex1"
// (0, 24, 11, 11), borders 5, labelled "m192" to "m194"; row i (13, 105 + 54 i, 242, 159 + 54 i)
// of "tex4" (0, 0, 229, 54).
#include <kv/base/Win32Types.h>

#include "ui/toolkit/BaseDlg.h"
#include "ui/toolkit/GUIFrameWindow.h"
#include "ui/toolkit/ImageButton.h"

class CGUIFont;
class CRenderer;
struct CRoomPlayerSlot;

class CUserListDlg : public CBaseDlg {
public:
    static constexpr int kScreenId = 400;
    static constexpr DWORD kScreenStyle = 0xd0;
    static constexpr int kPreviousPageId = 320;
    static constexpr int kNextPageId = 321;
    static constexpr int kMiddleButtonId = 401;  // has no action on this screen
    static constexpr int kRows = 10;
    static constexpr int kHeaders = 3;
    // The guild text's box in a row, relative to the row's top-left corner; a wider text is cut
    // in it unless the pointer is over it.
    static constexpr int kGuildLeft = 115, kGuildTop = 6, kGuildRight = 216, kGuildBottom = 27;
    // The widened guild box reaches this far past the text.
    static constexpr int kGuildWidenMargin = 10;
    static constexpr DWORD kGuildBoxColour = 0xFF2B3032u;
    static constexpr DWORD kGuildFrameColour = 0xFF000000u;

    CUserListDlg();
    ~CUserListDlg() override;

    // The screen and its controls as the layout says, then the row texture ("tex4") and the level
    // icons ("UI/Temp/Level.dds") loaded as interface textures. 0 when the screen is not created
    // (nothing else is then), else 1.
    using CBaseDlg::Create;  // the base's overloads stay callable
    int Create(CRenderer* pDevice);
    // Every picture, the two textures and the two tooltips again as the ids name them now. Called
    // by the UI manager.
    void LoadTextures(CRenderer* pDevice);

    // Notes the pointer on every WM_MOUSEMOVE, whatever the state (the guild box reads it); then a
    // disabled or hidden screen returns 1, a shown one the base's result.
    int MsgProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    // The base's first (2 returns 2); clicks only: the close button puts "m694" on the warning box
    // and shows and focuses it; 320 and 321 ask the server for the page before or after the
    // session's (PreviousPage, NextPage); nothing without a session. 0.
    int OnCommand(int nKind, int nId, int a, int b) override;
    // The base's (3 when hidden), then the headers and the page: the records with a user id of 0
    // or more packed into rows from the top (each shown), with icon, level, guild mark, "Lv" text,
    // nickname and guild text; the rows past the last player hidden. The own player's row takes
    // level and nickname from the session's own slot, and its record keeps that nickname.
    int Render(CRenderer* pDevice) override;

    // The page the page buttons ask for from page nPage: the one before (never below 0) and the
    // one after (0 when there is none: past the largest page number, or from a negative page).
    [[nodiscard]] static int PreviousPage(int nPage);
    [[nodiscard]] static int NextPage(int nPage);

    // The guild text's box of a row whose top-left corner is (nLeft, nTop), for a text nTextWidth
    // pixels wide, with the pointer at (nPointerX, nPointerY) and the back buffer nScreenWidth
    // wide (0 or less: unknown, no limit). Widened to the text plus kGuildWidenMargin when the
    // pointer is over the box (edges included) and the text is wider than it; a widened box that
    // passes the screen's right edge is moved left to end there, but never left of 0. True when
    // widened.
    [[nodiscard]] static bool GetGuildBox(int nLeft, int nTop, int nTextWidth, int nPointerX, int nPointerY,
                                          int nScreenWidth, CRectangle& box);

    // The level the screen shows for a record, 0 to 99 (the text is "Lv" level + 1): from the own
    // slot's experience for the own player (the record's player number is the own slot's), from
    // the record's otherwise; 0 without a session.
    [[nodiscard]] static int LevelOf(const CRoomPlayerSlot& record);

    [[nodiscard]] CGUIWindow& GetRow(int i) { return m_Rows[i]; }
    [[nodiscard]] CImageButton& GetPreviousButton() { return m_Previous; }
    [[nodiscard]] CImageButton& GetNextButton() { return m_Next; }
    [[nodiscard]] CImageButton& GetMiddleButton() { return m_Middle; }
    [[nodiscard]] int GetPointerX() const { return m_nPointerX; }
    [[nodiscard]] int GetPointerY() const { return m_nPointerY; }

private:
    static constexpr int kLabelBytes = 256;

    void LoadPictures(CRenderer* pDevice);
    void LoadScreenTextures(CRenderer* pDevice);
    void LoadTexts();
    // Draws one player in the row whose top-left corner is (nLeft, nTop).
    void RenderPlayer(CRenderer* pDevice, CRoomPlayerSlot& record, int nLeft, int nTop, CGUIFont* pFont);
    void RenderGuildText(CRenderer* pDevice, const CRoomPlayerSlot& record, int nLeft, int nTop,
                         CGUIFont* pFont);

    CGUIFrameWindow m_ButtonBar;
    CImageButton m_Middle;
    CImageButton m_Previous;
    CImageButton m_Next;
    CGUIFrameWindow m_Body;
    CGUIFrameWindow m_Headers[kHeaders];
    CGUIWindow m_Rows[kRows];
    int m_nRowTexture = -1;    // "tex4" in the interface's texture manager
    int m_nLevelTexture = -1;  // "UI/Temp/Level.dds"
    int m_nPointerX = 0;       // the last WM_MOUSEMOVE, client pixels of the main window
    int m_nPointerY = 0;

    char m_szHeaders[kHeaders][kLabelBytes] = {};  // "m192" to "m194"
    char m_szNoGuild[kLabelBytes] = {};            // "m195"
};

// Null until the UI manager makes the screen.
extern CUserListDlg* g_pUserListDlg;
