// The screen set: made once at start in the rows' order, two left visible, reloaded after a
// language switch and deleted at exit. Each row's screen comes from the calls registered for it
// (UIRows.h); the table below holds what belongs to the set as a whole: where each window goes,
// what state it is left in, and the orders of the reload and the deletion.
#include "game/services/UIManager.h"

#include <kv/win32/Input.h>
#include <kv/win32/Message.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/file/DataFolders.h"
#include "engine/script/Script.h"
#include "engine/services/GameGlobals.h"
#include "engine/services/GameMessages.h"
#include "game/services/GUI.h"
#include "game/services/GameRenderer.h"
#include "ui/manager/UIRows.h"
#include "ui/manager/WhisperNames.h"
#include "ui/toolkit/GUIThread.h"
#include "ui/toolkit/GUIWindow.h"
#include "ui/toolkit/IconTextures.h"
#include "ui/toolkit/WindowManager.h"

bool g_bUICreated = false;

namespace {

using UI::EUIRow;

constexpr int kRootFolder = 0;
constexpr int kTextureFolder = 2;
constexpr UINT kKoreanCodePage = 949;

// What a row's window is left as after its creation.
enum class EAfterCreate {
    Hidden,            // SetState(0), then placed
    PlacedThenHidden,  // placed, then SetState(0)
    Shown,             // SetState(5), then placed
    NoWindow,          // the row only loads textures
};

struct CRowPlace {
    EUIRow key;
    bool bMoved;  // false: the window keeps the rectangle its create function gave it
    int x, y;
    EAfterCreate after;
};

constexpr EAfterCreate kHidden = EAfterCreate::Hidden;

// Creation order; positions on the 1024 x 768 lobby screen.
constexpr std::array<CRowPlace, UI::kUIRowCount> kRows = {{
    {EUIRow::ToolTipWnd, false, 0, 0, kHidden},
    {EUIRow::LoginDlg, true, 411, 288, kHidden},
    {EUIRow::ServerListDlg, true, 247, 59, kHidden},
    {EUIRow::RoomListDlg, true, 209, 59, kHidden},
    {EUIRow::UserListDlg, true, 757, 59, kHidden},
    {EUIRow::CreateRoomDlg, true, 396, 270, kHidden},
    {EUIRow::TrainingDlg, true, 396, 270, kHidden},
    {EUIRow::RoomLobbyDlg, true, 209, 59, kHidden},
    {EUIRow::RoomSettingPanel, true, 789, 59, kHidden},
    {EUIRow::InventoryDlg, true, 200, 50, kHidden},
    {EUIRow::SpawnMapWnd, true, 480, 55, kHidden},
    {EUIRow::GameExitDlg, true, 396, 292, kHidden},
    {EUIRow::ExitDlg, true, 396, 292, kHidden},
    {EUIRow::QuitDlg, true, 396, 292, kHidden},
    {EUIRow::WarningDlg, true, 396, 292, kHidden},
    {EUIRow::RoomPasswordDlg, true, 396, 292, kHidden},
    {EUIRow::MessageBox, true, 396, 292, kHidden},
    {EUIRow::TimedMessageBox, true, 396, 292, kHidden},
    {EUIRow::ChangeNickDlg, true, 396, 292, kHidden},
    {EUIRow::CodeInputDlg, true, 264, 115, kHidden},
    {EUIRow::OptionDlg, true, 350, 20, kHidden},
    {EUIRow::HelpPages, true, 100, 100, EAfterCreate::PlacedThenHidden},
    {EUIRow::ShopDlg, true, 472, 59, kHidden},
    {EUIRow::ItemListJoinDlg, true, 396, 270, kHidden},
    {EUIRow::ItemListCreateDlg, true, 396, 270, kHidden},
    {EUIRow::AnnounceDlg, true, 396, 270, kHidden},
    {EUIRow::ItemListDlg, true, 674, 59, kHidden},
    {EUIRow::LevelPanel, true, 0, 723, EAfterCreate::Shown},
    {EUIRow::HudWnd, false, 0, 0, kHidden},
    {EUIRow::GameResultWnd, false, 0, 0, kHidden},
    {EUIRow::GameReadyWnd, false, 0, 0, kHidden},
    {EUIRow::ScoreBoardWnd, false, 0, 0, kHidden},
    {EUIRow::SlideNoticeWnd, true, 1024, 0, kHidden},
    // Shown with the start-up picture, which its create function loads as its background.
    {EUIRow::ImagePopup, true, 256, 128, EAfterCreate::Shown},
    {EUIRow::TeamRosterWnd, false, 0, 0, kHidden},
    {EUIRow::InvitationDlg, true, 396, 292, kHidden},
    {EUIRow::ReconnectDlg, true, 396, 292, kHidden},
    {EUIRow::InviteDlg, true, 396, 270, kHidden},
    {EUIRow::EquipGrid, true, 8, 9, kHidden},
    {EUIRow::ProgressWnd, false, 0, 0, kHidden},
    {EUIRow::DamageEffect, false, 0, 0, EAfterCreate::NoWindow},
    {EUIRow::WebPageDlg, true, 55, 55, kHidden},
    {EUIRow::QuickSelectPanel, true, 691, 602, kHidden},
    // Its create function gives it a rectangle whose right and bottom lie before its left and top,
    // so the move is refused and it keeps that rectangle: it contains no point and never takes the
    // mouse, which is meant.
    {EUIRow::NoticeWnd, true, 625, 597, kHidden},
}};

constexpr bool RowsFollowTheKeys() {
    for (std::size_t i = 0; i < kRows.size(); ++i)
        if (static_cast<std::size_t>(kRows[i].key) != i) return false;
    return true;
}
static_assert(RowsFollowTheKeys(), "the table lists the rows in key order");

// Whose textures a language switch loads again, in this order. The help pages, the web page box
// and the damage effect keep theirs.
constexpr EUIRow kReloadOrder[] = {
    EUIRow::ToolTipWnd,       EUIRow::LoginDlg,        EUIRow::ServerListDlg,     EUIRow::RoomListDlg,
    EUIRow::UserListDlg,      EUIRow::CreateRoomDlg,   EUIRow::TrainingDlg,       EUIRow::RoomLobbyDlg,
    EUIRow::RoomSettingPanel, EUIRow::InventoryDlg,    EUIRow::SpawnMapWnd,       EUIRow::GameExitDlg,
    EUIRow::ExitDlg,          EUIRow::QuitDlg,         EUIRow::WarningDlg,        EUIRow::RoomPasswordDlg,
    EUIRow::MessageBox,       EUIRow::TimedMessageBox, EUIRow::ChangeNickDlg,     EUIRow::OptionDlg,
    EUIRow::ShopDlg,          EUIRow::ItemListJoinDlg, EUIRow::ItemListCreateDlg, EUIRow::AnnounceDlg,
    EUIRow::ItemListDlg,      EUIRow::LevelPanel,      EUIRow::HudWnd,            EUIRow::GameResultWnd,
    EUIRow::ScoreBoardWnd,    EUIRow::SlideNoticeWnd,  EUIRow::ImagePopup,        EUIRow::TeamRosterWnd,
    EUIRow::InvitationDlg,    EUIRow::ReconnectDlg,    EUIRow::InviteDlg,         EUIRow::EquipGrid,
    EUIRow::ProgressWnd,      EUIRow::CodeInputDlg,    EUIRow::GameReadyWnd,      EUIRow::NoticeWnd,
    EUIRow::QuickSelectPanel,
};

// The heap screens in the order they are deleted at exit. The last six would otherwise live until
// the process ends; deleting them too leaves nothing behind.
constexpr EUIRow kDeleteOrder[] = {
    EUIRow::LoginDlg,        EUIRow::ServerListDlg,   EUIRow::RoomListDlg,       EUIRow::UserListDlg,
    EUIRow::CreateRoomDlg,   EUIRow::TrainingDlg,     EUIRow::RoomLobbyDlg,      EUIRow::RoomSettingPanel,
    EUIRow::InventoryDlg,    EUIRow::GameExitDlg,     EUIRow::QuitDlg,           EUIRow::WarningDlg,
    EUIRow::RoomPasswordDlg, EUIRow::MessageBox,      EUIRow::TimedMessageBox,   EUIRow::ShopDlg,
    EUIRow::ItemListJoinDlg, EUIRow::ItemListCreateDlg, EUIRow::AnnounceDlg,     EUIRow::ItemListDlg,
    EUIRow::ChangeNickDlg,   EUIRow::ExitDlg,         EUIRow::InvitationDlg,     EUIRow::ReconnectDlg,
    EUIRow::InviteDlg,       EUIRow::HelpPages,       EUIRow::OptionDlg,         EUIRow::WebPageDlg,
    EUIRow::CodeInputDlg,    EUIRow::QuickSelectPanel, EUIRow::NoticeWnd,
};

static_assert(std::size(kReloadOrder) == 41, "every row but the help pages, web page box and damage effect");
static_assert(std::size(kDeleteOrder) == 31, "every heap screen");

// A line on the System channel of the log, through the main window (none without one).
void LogLine(const char* szLine) {
    constexpr LPARAM kSystemChannel = 0x8C8;
    if (g_hMainWnd)
        (void)SendMessageA(g_hMainWnd, WM_LOG_MESSAGE, reinterpret_cast<WPARAM>(szLine), kSystemChannel);
}

// One line naming every row nobody filled, or nothing when every row is filled.
void LogEmptyRows() {
    std::string strLine;
    for (const CRowPlace& row : kRows) {
        if (UI::GetRowCalls(row.key).pfnCreate != nullptr) continue;
        strLine += strLine.empty() ? "rows without a screen, skipped:" : ",";
        strLine += ' ';
        strLine += UI::GetRowName(row.key);
    }
    if (!strLine.empty()) LogLine(strLine.c_str());
}

// A failed creation is no error of the set (the screen stays unregistered and invisible); builds
// that validate say which one failed.
void LogFailedRow([[maybe_unused]] EUIRow key) {
#if defined(KV_VALIDATE) && KV_VALIDATE
    const std::string strLine = std::string("screen not created: ") + UI::GetRowName(key);
    LogLine(strLine.c_str());
#endif
}

void CreateRow(const CRowPlace& row, CRenderer* pDevice) {
    const UI::CUIRowCalls& calls = UI::GetRowCalls(row.key);
    UI::SetRowWindow(row.key, nullptr);
    if (calls.pfnCreate == nullptr) return;
    if (calls.pfnMake != nullptr) calls.pfnMake();
    CGUIWindow* pWindow = calls.pfnCreate(pDevice);
    if (row.after == EAfterCreate::NoWindow) return;
    UI::SetRowWindow(row.key, pWindow);
    if (pWindow == nullptr) {
        LogFailedRow(row.key);
        return;
    }
    switch (row.after) {
        case EAfterCreate::PlacedThenHidden:
            (void)UI::MoveWindowTo(pWindow, row.x, row.y);
            (void)pWindow->SetState(CGUIWindow::kStateHidden);
            return;
        case EAfterCreate::Shown:
        case EAfterCreate::Hidden:
            (void)pWindow->SetState(row.after == EAfterCreate::Shown ? CGUIWindow::kStateShown
                                                                     : CGUIWindow::kStateHidden);
            if (row.bMoved) (void)UI::MoveWindowTo(pWindow, row.x, row.y);
            return;
        case EAfterCreate::NoWindow:
            return;
    }
}

const char* TextureTableOfLayout() {
    const int nLayout = static_cast<int>(reinterpret_cast<std::intptr_t>(GetKeyboardLayout(0)));
    return GUI::GetCodePageFromLayout(nLayout) == kKoreanCodePage ? "Data\\texturedata_kor.lua"
                                                                   : "Data\\texturedata_eng.lua";
}

}  // namespace

int UI::CreateAllUI() {
    KV_ASSERT_THREAD(GUI::GetThreadRole());
    CRenderer* pDevice = GetGameRenderer();
    LogEmptyRows();
    for (const CRowPlace& row : kRows) CreateRow(row, pDevice);

    SetCurrentDataFolder(kTextureFolder);
    g_WeaponIconTextures.clear();
    g_VehicleIconTextures.clear();
    g_ItemIconTextures.clear();
    AppendWeaponIconTextures(pDevice);
    AppendVehicleIconTextures(pDevice);
    AppendItemIconTextures(pDevice);
    SetCurrentDataFolder(kRootFolder);

    for (char* szName : g_WhisperNames) szName[0] = '\0';
    g_bUICreated = true;
    return 1;
}

void UI::LoadUITextures() {
    KV_ASSERT_THREAD(GUI::GetThreadRole());
    // Before the set exists there is nothing to reload, and its creation loads everything anyway.
    if (!g_bUICreated) return;
    CRenderer* pDevice = GetGameRenderer();

    std::vector<std::string> names;
    GUI::GetTextureNames(names);
    SetCurrentDataFolder(kRootFolder);
    RunScriptFile(TextureTableOfLayout());

    (void)GUI::DestroyTextures();
    (void)GUI::LoadTexturesKeepingIndices(pDevice, names);
    LoadCommonTextures(pDevice);
    if (auto pfnReload = GetBackgroundReload()) pfnReload(pDevice);
    for (EUIRow key : kReloadOrder) {
        const CUIRowCalls& calls = GetRowCalls(key);
        if (calls.pfnCreate != nullptr && calls.pfnLoadTextures != nullptr) calls.pfnLoadTextures(pDevice);
    }
    SetCurrentDataFolder(kRootFolder);
}

int UI::DestroyAllUI() {
    KV_ASSERT_THREAD(GUI::GetThreadRole());
    // From here on a screen asking for another one gets its placeholder, never a deleted window.
    for (const CRowPlace& row : kRows) UI::SetRowWindow(row.key, nullptr);
    for (EUIRow key : kDeleteOrder) {
        const CUIRowCalls& calls = GetRowCalls(key);
        if (calls.pfnDelete != nullptr) calls.pfnDelete();
    }
    // Then the objects with static storage that hold something of the set's (the equipment grid's
    // preview soldier, with device buffers on the character meshes): they stay, what they hold
    // goes with the set. Kept, it would outlive the device and the meshes, and a set made again
    // in this process would restore buffers on freed meshes.
    for (const CRowPlace& row : kRows) {
        if (std::find(std::begin(kDeleteOrder), std::end(kDeleteOrder), row.key) != std::end(kDeleteOrder)) continue;
        const CUIRowCalls& calls = GetRowCalls(row.key);
        if (calls.pfnDelete != nullptr) calls.pfnDelete();
    }
    // The set is gone: a language switch from now on reloads nothing, and the atlases, which the
    // window manager's shut-down frees next, are forgotten.
    g_bUICreated = false;
    g_WeaponIconTextures.clear();
    g_VehicleIconTextures.clear();
    g_ItemIconTextures.clear();
    return 1;
}
