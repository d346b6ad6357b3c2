#pragma once
// The rows of the screen set. Every screen, box and panel of the interface is made once at start
// (UI::CreateAllUI) in a fixed order, one row each; the manager knows each row's place, state
// after creation and its turn in the reload and deletion orders, but not the screen's class. The
// code that knows the class (the client, above every screen) fills the row with four calls,
// registered by the row's key before UI::CreateAllUI runs. A row nobody filled is skipped.
// Main thread only.
#include <type_traits>

class CGUIWindow;
class CRenderer;

namespace UI {

// The keys of the rows, in creation order (the order of the window list after UI::CreateAllUI).
// Named after the screen's class, or for an object with static storage after its global.
enum class EUIRow : int {
    ToolTipWnd,         // g_ToolTipWnd
    LoginDlg,           // g_pLoginDlg
    ServerListDlg,      // g_pServerListDlg
    RoomListDlg,        // g_pRoomListDlg
    UserListDlg,        // g_pUserListDlg
    CreateRoomDlg,      // g_pCreateRoomDlg
    TrainingDlg,        // g_pTrainingDlg
    RoomLobbyDlg,       // g_pRoomLobbyDlg
    RoomSettingPanel,   // g_pRoomSettingPanel
    InventoryDlg,       // g_pInventoryDlg
    SpawnMapWnd,        // g_SpawnMapWnd
    GameExitDlg,        // g_pGameExitDlg
    ExitDlg,            // g_pExitDlg
    QuitDlg,            // g_pQuitDlg
    WarningDlg,         // g_pWarningDlg
    RoomPasswordDlg,    // g_pRoomPasswordDlg
    MessageBox,         // g_pMessageBox
    TimedMessageBox,    // g_pTimedMessageBox
    ChangeNickDlg,      // g_pChangeNickDlg
    CodeInputDlg,       // g_pCodeInputDlg
    OptionDlg,          // g_pOptionDlg
    HelpPages,          // g_pHelpPages
    ShopDlg,            // g_pShopDlg
    ItemListJoinDlg,    // g_pItemListJoinDlg
    ItemListCreateDlg,  // g_pItemListCreateDlg
    AnnounceDlg,        // g_pAnnounceDlg
    ItemListDlg,        // g_pItemListDlg
    LevelPanel,         // g_LevelPanel
    HudWnd,             // g_HudWnd
    GameResultWnd,      // g_GameResultWnd
    GameReadyWnd,       // g_GameReadyWnd
    ScoreBoardWnd,      // g_ScoreBoardWnd
    SlideNoticeWnd,     // g_SlideNoticeWnd
    ImagePopup,         // g_ImagePopup
    TeamRosterWnd,      // g_TeamRosterWnd
    InvitationDlg,      // g_pInvitationDlg
    ReconnectDlg,       // g_pReconnectDlg
    InviteDlg,          // g_pInviteDlg
    EquipGrid,          // g_EquipGrid
    ProgressWnd,        // g_ProgressWnd
    DamageEffect,       // g_DamageEffect: textures only, no window
    WebPageDlg,         // g_pWebPageDlg
    QuickSelectPanel,   // g_pQuickSelectPanel
    NoticeWnd,          // g_pNoticeWnd
};
inline constexpr int kUIRowCount = 44;

// The four calls of a row. Any may be null; a row without a create call is empty and skipped.
struct CUIRowCalls {
    // Makes the heap object with new and stores it in its global. Null for an object with static
    // storage, which exists before the program's entry.
    void (*pfnMake)() = nullptr;
    // Creates the window with the device (it registers itself with the window manager) and
    // returns it for the manager to hide and place; null when the creation failed, and then the
    // window stays unregistered and invisible. A row without a window (textures only) does its
    // work here and returns null.
    CGUIWindow* (*pfnCreate)(CRenderer* pDevice) = nullptr;
    // Loads the textures of the screen and its controls again, after the interface's textures
    // were made anew. Null for a screen that keeps its textures.
    void (*pfnLoadTextures)(CRenderer* pDevice) = nullptr;
    // Deletes the heap object (when there is one) and clears its global. Null for an object with
    // static storage, which goes at program exit, unless that object holds something that must go
    // with the set (UI::DestroyAllUI calls such a release after the heap screens).
    void (*pfnDelete)() = nullptr;
};

// Stores the calls of the row, replacing what the row held. Registering empty calls ({}) empties
// the row. Main thread only; before UI::CreateAllUI, since rows are made only there.
void RegisterRow(EUIRow key, const CUIRowCalls& calls);
// The calls the row holds (all null when nobody registered it).
[[nodiscard]] const CUIRowCalls& GetRowCalls(EUIRow key);
// Empties every row and forgets the background's reload call (the tests' fresh start).
void ClearRows();

// The lobby background's five textures (of the texture ids "tex22" to "tex26") are loaded and
// drawn by the background pass's owner, whose pointers would dangle once the interface's textures
// are made anew: the owner registers the call that loads the five again and replaces its pointers,
// and UI::LoadUITextures makes it after the shared icon atlases. Null forgets it. Main thread only.
void RegisterBackgroundReload(void (*pfnReload)(CRenderer* pDevice));
// The registered call, or null.
[[nodiscard]] auto GetBackgroundReload() -> void (*)(CRenderer* pDevice);
// The key's name as written above ("LoginDlg"), for the log; "?" for a value outside the keys.
[[nodiscard]] const char* GetRowName(EUIRow key);

// The window the row's create call returned: UI::CreateAllUI stores it (null for a failed
// creation), UI::DestroyAllUI and UI::ClearRows forget it. Main thread only.
void SetRowWindow(EUIRow key, CGUIWindow* pWindow);
// The row's window, or, while it has none (it has no screen, its creation failed, the
// set does not exist), the row's placeholder (RowPlaceholder.h): hidden, silent and logged once
// when something asks to show it. So a screen reaches another one before that one's code exists.
// Never null; for a value outside the keys the placeholder of the first row.
[[nodiscard]] CGUIWindow* GetRowWindow(EUIRow key);

// The calls of a heap screen held in the global *ppGlobal (a T*), for T with
// `int Create(CRenderer*)` (nonzero: created) and optionally `LoadTextures(CRenderer*)`:
// made with new T (deleting one left from before), created, textures reloaded when T has the
// texture function, deleted through the virtual destructor and the global cleared.
// Use: UI::RegisterRow(UI::EUIRow::LoginDlg, UI::HeapRow<&g_pLoginDlg>()).
template <auto ppGlobal>
[[nodiscard]] constexpr CUIRowCalls HeapRow() {
    using T = std::remove_pointer_t<std::remove_pointer_t<decltype(ppGlobal)>>;
    CUIRowCalls calls;
    calls.pfnMake = +[] {
        delete *ppGlobal;
        *ppGlobal = new T();
    };
    calls.pfnCreate = +[](CRenderer* pDevice) -> CGUIWindow* {
        T* pScreen = *ppGlobal;
        if (pScreen == nullptr || pScreen->Create(pDevice) == 0) return nullptr;
        return pScreen;
    };
    if constexpr (requires(T& screen, CRenderer* pDevice) { screen.LoadTextures(pDevice); }) {
        calls.pfnLoadTextures = +[](CRenderer* pDevice) {
            if (T* pScreen = *ppGlobal) (void)pScreen->LoadTextures(pDevice);
        };
    }
    calls.pfnDelete = +[] {
        delete *ppGlobal;
        *ppGlobal = nullptr;
    };
    return calls;
}

// The calls of a window with static storage *pObject of class T, with the same create and
// texture functions as above (the create call first drops the child list of an earlier creation);
// nothing is made or deleted.
// Use: UI::RegisterRow(UI::EUIRow::ToolTipWnd, UI::StaticRow<&g_ToolTipWnd>()).
template <auto pObject>
[[nodiscard]] constexpr CUIRowCalls StaticRow() {
    using T = std::remove_pointer_t<decltype(pObject)>;
    CUIRowCalls calls;
    calls.pfnCreate = +[](CRenderer* pDevice) -> CGUIWindow* {
        // A set made again in the same process (the tests' repeated starts) finds the object of
        // the last run: its old child list goes first, so its pieces are not listed twice.
        (void)pObject->Destroy();
        return pObject->Create(pDevice) != 0 ? pObject : nullptr;
    };
    if constexpr (requires(T& window, CRenderer* pDevice) { window.LoadTextures(pDevice); }) {
        calls.pfnLoadTextures = +[](CRenderer* pDevice) { (void)pObject->LoadTextures(pDevice); };
    }
    return calls;
}

}  // namespace UI
