// The registered calls of the screen set's rows. Main thread only: the client registers its rows
// before UI::CreateAllUI, and only the manager reads them afterwards.
#include "ui/manager/UIRows.h"

#include <array>
#include <utility>

#include "ui/manager/RowPlaceholder.h"

namespace {

// One record per row, in key order; the client's start-up fills them.
std::array<UI::CUIRowCalls, UI::kUIRowCount> s_rows{};
// Stays null until the background's owner registers its call, and ClearRows sets it back to null.
void (*s_pfnBackgroundReload)(CRenderer*) = nullptr;
// A null entry means that the row has no window; GetRowWindow then answers with the placeholder at
// the same index.
std::array<CGUIWindow*, UI::kUIRowCount> s_windows{};

// Expands the indices 0 to 43 into one placeholder each, so that the placeholder at index 13 is
// built with the key QuitDlg.
template <std::size_t... I>
std::array<CRowPlaceholder, UI::kUIRowCount> MakePlaceholders(std::index_sequence<I...>) {
    return {CRowPlaceholder(static_cast<UI::EUIRow>(I))...};
}
std::array<CRowPlaceholder, UI::kUIRowCount> s_placeholders =
    MakePlaceholders(std::make_index_sequence<UI::kUIRowCount>{});

// Indexed by the key's value, so the order must follow EUIRow. A name too few would still compile
// and leave a null pointer at the end.
constexpr std::array<const char*, UI::kUIRowCount> kRowNames = {
    "ToolTipWnd",      "LoginDlg",         "ServerListDlg",   "RoomListDlg",     "UserListDlg",
    "CreateRoomDlg",   "TrainingDlg",      "RoomLobbyDlg",    "RoomSettingPanel", "InventoryDlg",
    "SpawnMapWnd",     "GameExitDlg",      "ExitDlg",         "QuitDlg",         "WarningDlg",
    "RoomPasswordDlg", "MessageBox",       "TimedMessageBox", "ChangeNickDlg",   "CodeInputDlg",
    "OptionDlg",       "HelpPages",        "ShopDlg",         "ItemListJoinDlg", "ItemListCreateDlg",
    "AnnounceDlg",     "ItemListDlg",      "LevelPanel",      "HudWnd",          "GameResultWnd",
    "GameReadyWnd",    "ScoreBoardWnd",    "SlideNoticeWnd",  "ImagePopup",      "TeamRosterWnd",
    "InvitationDlg",   "ReconnectDlg",     "InviteDlg",       "EquipGrid",       "ProgressWnd",
    "DamageEffect",    "WebPageDlg",       "QuickSelectPanel", "NoticeWnd",
};
// A key inserted before NoticeWnd raises its value to 44 and stops the build until kUIRowCount
// grows too.
static_assert(static_cast<int>(UI::EUIRow::NoticeWnd) + 1 == UI::kUIRowCount);

// Keys can be casts from int, so -1 and 44 are possible; both are refused before an array is
// indexed.
bool IsRowKey(UI::EUIRow key) {
    const int nRow = static_cast<int>(key);
    return nRow >= 0 && nRow < UI::kUIRowCount;
}

}  // namespace

void UI::RegisterRow(EUIRow key, const CUIRowCalls& calls) {
    if (IsRowKey(key)) s_rows[static_cast<std::size_t>(key)] = calls;
}

// The empty record is static because the function returns a reference, which must outlive the call
// also for a value outside the keys.
const UI::CUIRowCalls& UI::GetRowCalls(EUIRow key) {
    static constexpr CUIRowCalls kEmpty{};
    return IsRowKey(key) ? s_rows[static_cast<std::size_t>(key)] : kEmpty;
}

void UI::ClearRows() {
    s_rows.fill(CUIRowCalls{});
    s_pfnBackgroundReload = nullptr;
    s_windows.fill(nullptr);
    for (CRowPlaceholder& placeholder : s_placeholders) placeholder.ForgetLogged();
}

void UI::SetRowWindow(EUIRow key, CGUIWindow* pWindow) {
    if (IsRowKey(key)) s_windows[static_cast<std::size_t>(key)] = pWindow;
}

// A value outside the keys is treated as row 0, which keeps the index inside both arrays.
CGUIWindow* UI::GetRowWindow(EUIRow key) {
    const std::size_t nRow = IsRowKey(key) ? static_cast<std::size_t>(key) : 0;
    if (CGUIWindow* pWindow = s_windows[nRow]) return pWindow;
    return &s_placeholders[nRow];
}

void UI::RegisterBackgroundReload(void (*pfnReload)(CRenderer* pDevice)) {
    s_pfnBackgroundReload = pfnReload;
}

auto UI::GetBackgroundReload() -> void (*)(CRenderer* pDevice) {
    return s_pfnBackgroundReload;
}

const char* UI::GetRowName(EUIRow key) {
    return IsRowKey(key) ? kRowNames[static_cast<std::size_t>(key)] : "?";
}
