#pragma once
// The equipment grid (g_EquipGrid): five branches of eight equipment slots, the list of what the
// selected slot can take, the equip and remove requests, and a turning preview soldier of the
// current branch. Its current branch is the branch the player fights with: the network code, the
// quick select and the firing code read it through GetInstance. The shop screens define the grid
// (screens/shop); the network tests link a recording stand-in. Main thread only: the preview
// soldier's buffers are device objects.
//
// The grid keeps no equipment of its own: every click reads the session's records
// (g_pClientSession), so the server's answer to a request is what the next frame shows.
#include <kv/base/Win32Types.h>

#include <memory>

#include "engine/math/Rectangle.h"
#include "ui/toolkit/GUIWindow.h"

class CChar;
class CClientSession;
class CRenderer;
struct ItemData;

class CEquipGrid : public CGUIWindow {
public:
    static constexpr int kBranches = 5;
    static constexpr int kSlots = 8;
    static constexpr int kTabs = 3;
    static constexpr int kVisibleRows = 4;
    // The account list's entries the list looks at, and the list's rows: the basic item first.
    static constexpr int kListedAccountItems = 30;
    static constexpr int kMaxListRows = 1 + kListedAccountItems;
    // Created with the empty name, style 5, (0, 0, 463, 661), no parent and this id. The spawn
    // map uses the same id; nothing looks windows up by id, so both keep it.
    static constexpr int kId = 41000;
    static constexpr DWORD kStyle = 5;
    static constexpr int kWidth = 463, kHeight = 661;
    // The list takes clicks only once it has slid this far out (of 200 layout pixels).
    static constexpr float kListClickSlide = 190.0f;
    // The scroll thumb's track, in pixels: one row of the list is this divided by the row count.
    static constexpr float kThumbTrack = 438.0f;
    // The layout every position is given in; the back buffer scales it.
    static constexpr float kLayoutWidth = 1024.0f, kLayoutHeight = 768.0f;

    // What row r of the list shows (BuildList).
    static constexpr int kRowInfoBox = -1;  // row 0 of a slot without a basic item

    // The rectangles zero, no textures, branch 0, nothing selected or hovered, yaw -30 degrees,
    // no preview soldier.
    CEquipGrid();
    // FreePreview, then the members and the base.
    ~CEquipGrid() override;

    // The one grid, or null while it does not exist.
    [[nodiscard]] static CEquipGrid* GetInstance();

    // CGUIWindow::Create with the values above, then LoadTextures; 1 (0 when the window was not
    // created).
    using CGUIWindow::Create;  // the base's overloads stay callable
    int Create(CRenderer* pDevice);
    // The frame atlas ("tex15"), the list atlas ("tex14") and the grid tile "UI/Temp/Grid.dds",
    // loaded with the Texture folder current; 1 when all three loaded, else 0 (a missing one
    // stays -1 and draws nothing).
    int LoadTextures(CRenderer* pDevice);
    // The preview soldier's vertex and index buffers: released when the device is lost, made
    // again after its reset (the soldier itself is kept); nothing without a soldier. 1.
    int InvalidateDeviceObjects();
    int RestoreDeviceObjects(CRenderer* pDevice);
    // The same for the one grid, nothing while it does not exist: the device hooks of the
    // application call these, so the programs that link no grid need no grid object to link.
    static void InvalidateInstanceDeviceObjects();
    static void RestoreInstanceDeviceObjects(CRenderer* pDevice);

    // Draws the grid (the base first; 3 at once while hidden): the frames, the sliding list, the
    // branch panel, the slots, the tabs, the preview soldier and the money line, all scaled from
    // the 1024 x 768 layout. Returns the base's result.
    int Render(CRenderer* pDevice) override;
    // The hit rectangles, window-relative, from the layout scaled by (sx, sy) and rounded; the
    // list's follow the slide, the row count and the first row. 1.
    int LayoutSlots(float sx, float sy);
    // The drawing steps, each at the window's screen corner (x, y) and the layout's scale; 1.
    int DrawFrame(CRenderer* pDevice, float x, float y, float sx, float sy);
    int DrawPanelFrame(CRenderer* pDevice, float x, float y, float sx, float sy);
    int DrawBranchPanel(CRenderer* pDevice, float x, float y, float sx, float sy);
    int DrawSlots(CRenderer* pDevice, float x, float y, float sx, float sy);
    int DrawTabs(CRenderer* pDevice, float x, float y, float sx, float sy);
    // The preview soldier turned, lit and drawn with its depth test; 0 without a soldier.
    int RenderPreview(CRenderer* pDevice, float x, float y, float sx, float sy);
    // The money label and the account's Ridoz; 0 (nothing drawn) without a session or while a map
    // is loaded.
    int DrawMoney(CRenderer* pDevice, float x, float y, float sx, float sy);
    // The list panel at its own screen corner (x, y): frame, row backgrounds, the rows of the
    // selected slot with their icons, names and time left, and the thumb. Rebuilds the row count
    // and the item under the mouse as it draws. 1.
    int RenderItemList(CRenderer* pDevice, float x, float y, float sx, float sy);
    // The thumb's top and length in layout pixels of the track (0..438); a length of 0 while four
    // rows or fewer fit (no thumb). A row count of 0 counts as 1.
    [[nodiscard]] float ThumbTop() const;
    [[nodiscard]] float ThumbLength() const;

    // Clicks on the branch buttons, tabs, slot rows, list rows and thumb; the wheel and the thumb
    // drag; the right button (turn the preview, or remove an item after a confirmation); the keys
    // '1' to '5', which are never consumed. 1 without looking while the grid is disabled or
    // hidden, or the web page box or the inventory is shown; else 2 when consumed, otherwise the
    // base's result.
    int MsgProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    // 5 builds the preview soldier first, 0 frees it first; then the base's. The soldier exists
    // only while the grid is shown.
    int SetState(int nState) override;

    // Deletes the preview soldier, if any; 1. Whoever hides the grid without SetState(0) calls
    // this first.
    int FreePreview();
    // A new preview soldier of the current branch (the old one deleted) holding the weapon of the
    // branch's first equipped weapon slot; 0 when the current branch is negative, else 1.
    int RebuildPreview();

    // The branch (0 to 4) whose slots the grid shows: the branch the player fights with, which the
    // respawn request carries.
    [[nodiscard]] int GetCurrentBranch() const;
    // The quick select's choice: the branch (0 to 4; any other value is ignored) becomes the
    // current one. The caller rebuilds the preview when it changed.
    void SetCurrentBranch(int nBranch);
    // The slot whose list is open, -1 none (a value outside -1..7 counts as -1).
    void SetSelectedSlot(int nSlot);
    [[nodiscard]] int GetSelectedSlot() const { return m_nSelectedSlot; }

    // Builds the list of the selected slot of the current branch from the session's records: row
    // 0 the slot's basic item (or the information box), rows 1 and on the account's weapons whose
    // type letter the slot accepts. Keeps the first row within the list, and sets what a click on
    // the hovered row equips. The drawing calls it every frame, so the mouse steps use the list of
    // the last drawn frame. Returns the row count (0 with nothing selected or without a session).
    int BuildList();
    // Row r's content after BuildList: for row 0 the slot number (its basic item) or kRowInfoBox,
    // for a later row the entry's index in the account list; kRowInfoBox outside the list.
    [[nodiscard]] int GetListRow(int nRow) const;

    [[nodiscard]] int GetRowCount() const { return m_nRowCount; }
    [[nodiscard]] int GetFirstRow() const { return m_nFirstRow; }
    [[nodiscard]] int GetHoveredRow() const { return m_nHoverRow; }
    [[nodiscard]] int GetItemUnderMouse() const { return m_nItemUnderMouse; }
    [[nodiscard]] int GetChosenTab() const { return m_nTab; }
    [[nodiscard]] int GetHoveredTab() const { return m_nHoverTab; }
    [[nodiscard]] int GetHoveredSlot() const { return m_nHoverSlot; }
    [[nodiscard]] bool IsRotating() const { return m_nRotating != 0; }
    [[nodiscard]] bool IsThumbDragged() const { return m_nThumbDrag != 0; }
    [[nodiscard]] float GetListSlide() const { return m_fListSlide; }
    [[nodiscard]] float GetPreviewYaw() const { return m_fPreviewYaw; }
    // The preview soldier while the grid is shown; null otherwise.
    [[nodiscard]] CChar* GetPreview() const { return m_pPreview.get(); }

protected:
    // The remove request for slot nSlot of branch nBranch after the player confirmed taking off
    // pAsked, the item the box named: the session, the slot's item and its token are read again,
    // since the wait ran the main loop; nothing is sent when any of them is gone or the slot holds
    // another item now (the player agreed to take off that one, not whatever came instead).
    void SendRemove(int nBranch, int nSlot, const ItemData* pAsked);
    // The equip request for the clicked row (m_nClickedRow); nothing when the row equips nothing.
    void SendEquip();
    // Scroll by one row, kept between 0 and the larger of row count - 4 and 0.
    void ScrollUp();
    void ScrollDown();
    // The pixels of the thumb track per row; a list not yet drawn counts as one row.
    [[nodiscard]] float RowStep() const;
    // Whether slot i (0..7) is open: a session exists and marks it so.
    [[nodiscard]] static bool IsSlotOpen(int nSlot);
    // The list closes and starts sliding out again from the top.
    void RestartList();
    // The list panel's rows after BuildList, from the panel's corner: row 0 (the basic item or
    // the information box) while the list is not scrolled, then the account rows in view.
    void DrawListRows(CRenderer* pDevice, float x, float y, float sx, float sy, const CClientSession& session);
    // The preview soldier shows weapon nWeapon (the old one hidden) and plays its base motion on
    // the upper body and motion 320 on the lower body; a motion already playing goes on.
    void HoldPreviewWeapon(int nWeapon);

    // Hit rectangles, window-relative and scaled; the drawing lays them out.
    CRectangle m_rcBranch[kBranches];
    CRectangle m_rcSlot[kSlots];
    CRectangle m_rcTab[kTabs];
    CRectangle m_rcListRow[kVisibleRows];
    CRectangle m_rcThumb;
    CRectangle m_rcListPanel;  // reaches outside the window
    int m_nFrameTexture = -1;
    int m_nListTexture = -1;
    int m_nGridTexture = -1;
    int m_nBranch = 0;
    int m_nTab = 0;
    int m_nHoverTab = -1;
    int m_nSelectedSlot = -1;
    int m_nHoverSlot = -1;
    int m_nRotating = 0;
    float m_fPreviewYaw = -30.0f;  // kept across rebuilds
    std::unique_ptr<CChar> m_pPreview;
    float m_fListSlide = 0.0f;  // 0..200 layout pixels
    int m_nFirstRow = 0;
    int m_nHoverRow = -1;  // counted from the top of the whole list
    int m_nRowCount = 0;
    // What a click on the hovered row equips: for row 0 the slot number, for another row the
    // account list index + 1; -1 nothing.
    int m_nItemUnderMouse = -1;
    int m_nThumbDrag = 0;
    float m_fDragRest = 0.0f;
    int m_nDragY = 0;
    int m_nClickedRow = 0;
    // The list of the last BuildList (GetListRow).
    int m_anListRows[kMaxListRows] = {};
};

// The one grid, a static object of the shop screens (GetInstance answers it).
extern CEquipGrid g_EquipGrid;
