// WinMain: start-up in its fixed order, the main loop, and the shut-down in reverse. Every exit
// from the window on releases what exists, in the shut-down's order.
#include "game/client/ClientEntry.h"
#include "game/client/ClientUIRows.h"
#include "game/client/LoginMode.h"

#include "engine/camera/Camera.h"
#include "engine/file/DataFolders.h"
#include "engine/renderer/DisplayModeCheck.h"
#include "engine/renderer/DisplaySettings.h"
#include "engine/script/Script.h"
#include "engine/services/CharData.h"
#include "engine/services/GameData.h"
#include "engine/services/GameGlobals.h"
#include "engine/services/LoadingThread.h"
#include "engine/sound/SoundManager.h"
#include "game/app/GameApp.h"
#include "game/client/MainLoop.h"
#include "game/client/PostMan.h"
#include "game/client/SystemMessages.h"
#include "game/datakey/DataTableKey.h"
#include "game/filecodes/FileCodeTable.h"
#include "game/loading/EngineData.h"
#include "game/loading/GameManagers.h"
#include "game/loading/LoadingThread.h"
#include "game/options/ApplyOption.h"
#include "game/options/GameOption.h"
#include "game/options/OptionFile.h"
#include "game/services/GUI.h"
#include "game/services/UIManager.h"
#include "game/system/SystemInfo.h"
#include "game/tables/DataScriptFile.h"
#include "game/tables/ItemTable.h"
#include "game/wordfilter/WordFilter.h"
#include "net/handlers/HandlerSet.h"
#include "net/handlers/ItemList.h"
#include "net/session/ClientSession.h"
#include "net/session/ItemListOwnEntry.h"
#include "net/session/LoginRecord.h"
#include "net/session/SessionEndpoints.h"
#include "render/effects/DamageEffect.h"
#include "render/effects/Effects.h"
#include "render/postprocess/PostProcess.h"
#include "soldier/chars/SoldierList.h"
#include "ui/console/Console.h"
#include "ui/services/LoopTop.h"
#include "ui/toolkit/WindowManager.h"

#include <kv/app/WinMain.h>
#include <kv/base/LastError.h>
#include <kv/crt/Stdio.h>
#include <kv/win32/Cursor.h>
#include <kv/win32/Display.h>
#include <kv/win32/Handle.h>
#include <kv/win32/Input.h>
#include <kv/win32/Message.h>
#include <kv/win32/MessageBox.h>
#include <kv/win32/Mutex.h>
#include <kv/win32/Window.h>

#include <cstdio>
#include <cstring>
#include <string>

HINSTANCE g_hInstance = nullptr;

namespace {

constexpr const char* kWindowClass = "Korvane";
constexpr const char* kWindowTitle = "Korvane";
constexpr int kSystemFolder = 1, kDataFolder = 7;
constexpr int kRequiredItemVersion = 4;
constexpr int kConsoleSize = 500;

// What start-up made so far; the shut-down releases exactly that, in its own order.
struct CStartupState {
    bool bDisplayRead = false;
    bool bClassRegistered = false;
    bool bStickyKeysChanged = false;
    STICKYKEYS stickyKeys{};
    bool bOptionsLoaded = false;
    bool bWorldStarted = false;  // screens, map list and sound asked for: the game's objects may exist
    bool bSound = false;
};

CRenderer::Direct3DFactory g_pfnDirect3DFactory = nullptr;  // tests only

void Box(const char* szText, const char* szCaption) {
    MessageBoxA(g_hMainWnd, szText, szCaption, MB_OK);
}

void LogRaise(HWND) {
    ClientLog("another start of the client raised this window");
}

// "shut-down: <what> written", or, for a write that failed, the failure with its reason (the
// thread's last error the write left).
void LogSettingsWrite(bool bWritten, const char* szWhat) {
    char szLine[160];
    if (bWritten) {
        std::snprintf(szLine, sizeof szLine, "shut-down: %s written", szWhat);
    } else {
        const DWORD dwError = GetLastError();
        std::snprintf(szLine, sizeof szLine, "shut-down: %s not written: %s (error %lu)", szWhat,
                      platform::LastErrorText(dwError), static_cast<unsigned long>(dwError));
    }
    ClientLog(szLine);
}

void ShutDown(CStartupState& state) {
    // The loader shares the game's objects: it ends (a map load asked to stop, the engine data run
    // to their end) before anything it could touch goes.
    StopLoadingThread();
    if (state.bWorldStarted) {
        // The level still loaded points into what goes below (its vehicles' sound records into the
        // sound manager's lists, its units' flames into the effects): it goes first, so nothing of it
        // outlives them and a client started again in this process never runs a freed world.
        ClearGameData();
        ClientLog("shut-down: level released");
        if (g_pClientSession) {
            g_pClientSession->Reset();
            delete g_pClientSession;
            g_pClientSession = nullptr;
            ClientLog("shut-down: session closed");
        }
        ReleaseGameManagers();
        ReleaseBlobShadows();
        ReleaseEffects();
        CharData::Clear();
        CharData::Release();
        PostProcess::ReleaseShaders();
        PostProcess::ReleaseTargets();
        ClientLog("shut-down: game objects released");
    }
    if (state.bOptionsLoaded) LogSettingsWrite(SaveOption() == 1, "options");
    if (state.bWorldStarted) {
        g_DamageEffect.ReleaseTextures();
        (void)UI::DestroyAllUI();
    }
    if (g_pConsole) {
        delete g_pConsole;
        g_pConsole = nullptr;
    }
    if (state.bWorldStarted) GUI::Shutdown();
    if (g_pGameApp) {
        delete g_pGameApp;
        g_pGameApp = nullptr;
    }
    if (g_pCamera) {
        delete g_pCamera;
        g_pCamera = nullptr;
    }
    if (state.bSound) ShutdownSound();
    ClientLog("shut-down: screens, console, renderer, camera and sound released");
    if (state.bDisplayRead)
        LogSettingsWrite(SaveDisplaySettings(&g_DisplaySettings) == 0, "display settings");
    if (state.bStickyKeysChanged) {
        (void)SystemParametersInfoA(SPI_SETSTICKYKEYS, sizeof state.stickyKeys, &state.stickyKeys, 0);
        ClientLog("shut-down: sticky keys restored");
    }
    ClipCursor(nullptr);
    if (g_hMainWnd) {
        ClientLog("shut-down: window closed");
        // The class can only go once its window has: the window is destroyed here, not left to the
        // end of the process, so the single-instance lock is given back as well.
        HWND hWnd = g_hMainWnd;
        g_hMainWnd = nullptr;
        (void)DestroyWindow(hWnd);
    }
    if (state.bClassRegistered) (void)UnregisterClassA(kWindowClass, g_hInstance);
    platform::SetRaiseObserver(nullptr);
}

// Step 8: the data tables. False after the failing table's box.
bool LoadDataTables() {
    SetCurrentDataFolder(kDataFolder);
    if (FILE* pCodes = kv_fopen("FileCodes.bin", "rb")) {
        g_FileCodeTable.Load(pCodes, kDataTableKey);
        std::fclose(pCodes);
    }
    if (!g_WordFilter.Load()) {
        // The list is checked against the file code table: when the table has no entry for it
        // ("FileCodes.bin" missing or damaged), that file is the one that failed.
        Box(CWordFilter::IsListed() ? "Unifilterword" : "FileCodes.bin", "Message");
        return false;
    }
    struct CTable {
        const char* szFile;
        int nKind;
    };
    for (const CTable& table :
         {CTable{"items.bin", kDataScriptItems}, CTable{"weapondata.bin", kDataScriptWeapons},
          CTable{"branch.bin", kDataScriptBranches}}) {
        SetCurrentDataFolder(kDataFolder);
        if (LoadDataByScriptFile(table.szFile, table.nKind, kDataTableKey) != 1) {
            Box(table.szFile, "Message");
            return false;
        }
    }
    if (g_ItemTable.GetFileVersion() != kRequiredItemVersion) {
        const std::string strText = GetScriptString("m732");
        const std::string strCaption = GetScriptString("m417");
        Box(strText.c_str(), strCaption.c_str());
        return false;
    }
    return true;
}

// Puts right a display mode the display does not take and a gamma outside the options, with a
// line in the log that names the mode asked for and the desktop's usable area.
void CorrectAndLogDisplaySettings() {
    const int nAskedWidth = g_DisplaySettings.m_nWidth, nAskedHeight = g_DisplaySettings.m_nHeight;
    if (!CorrectDisplaySettings(&g_DisplaySettings)) return;
    RECT rcDesktop{};
    const bool bDesktop = SystemParametersInfoA(SPI_GETWORKAREA, 0, &rcDesktop, 0) != 0;
    char szLine[192];
    std::snprintf(
        szLine, sizeof szLine,
        "display settings corrected to %d x %d, gamma %.2f (asked for %d x %d; the desktop's usable "
        "area %ld x %ld)",
        g_DisplaySettings.m_nWidth, g_DisplaySettings.m_nHeight,
        static_cast<double>(g_DisplaySettings.m_fGamma), nAskedWidth, nAskedHeight,
        bDesktop ? static_cast<long>(rcDesktop.right - rcDesktop.left) : 0L,
        bDesktop ? static_cast<long>(rcDesktop.bottom - rcDesktop.top) : 0L);
    ClientLog(szLine);
}

// Steps 5 and 6: the display settings, the class and the window. False when no window opens.
bool OpenMainWindow(CStartupState& state, int nShowCmd) {
    SetCurrentDataFolder(kSystemFolder);
    (void)LoadDisplaySettings(&g_DisplaySettings);
    // A mode or gamma the options never offer (a hand-edited file, or a mode chosen on a larger
    // desktop) would fail at the first round's display change or open the round partly off the
    // screen; the corrected values are written back at exit.
    CorrectAndLogDisplaySettings();
    state.bDisplayRead = true;
    g_DisplaySettings.m_nUnused = 1;  // the framework may size the window when it runs windowed
    g_DisplaySettings.m_nFullscreen = 0;
    g_LobbyDisplaySettings = CDisplaySettings{1024, 768, 32, 24, 1, -1, 1.0f, 0};
    DEVMODEA mode{};
    mode.dmSize = sizeof mode;
    mode.dmPelsWidth = 1024;
    mode.dmPelsHeight = 768;
    mode.dmBitsPerPel = 32;
    mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT | DM_BITSPERPEL;
    (void)ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN);

    WNDCLASSA wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = &PostMan;
    wc.hInstance = g_hInstance;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = kWindowClass;
    state.bClassRegistered = RegisterClassA(&wc) != 0;
    const DWORD dwStyle = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN;
    HWND hWnd = CreateWindowExA(0, kWindowClass, kWindowTitle, dwStyle, 0, 0, 1024, 768, nullptr, nullptr,
                                g_hInstance, nullptr);
    if (hWnd == nullptr) {
        std::fprintf(stderr,
                     "Korvane: the window could not be opened (no display?); SDL_VIDEODRIVER=offscreen runs "
                     "without one\n");
        return false;
    }
    g_hMainWnd = hWnd;
    const RECT rcClip{0, 0, g_LobbyDisplaySettings.m_nWidth, g_LobbyDisplaySettings.m_nHeight};
    ClipCursor(&rcClip);
    RECT rc{0, 0, g_LobbyDisplaySettings.m_nWidth, g_LobbyDisplaySettings.m_nHeight};
    (void)AdjustWindowRect(&rc, dwStyle, FALSE);
    (void)SetWindowPos(hWnd, HWND_TOPMOST, 0, 0, rc.right - rc.left, rc.bottom - rc.top, 0);
    (void)ShowWindow(hWnd, nShowCmd);
    (void)UpdateWindow(hWnd);
    platform::SetRaiseObserver(&LogRaise);
    ClientLog("main window opened");
    return true;
}

void LowerStickyKeysHotKey(CStartupState& state) {
    state.stickyKeys.cbSize = sizeof state.stickyKeys;
    if (!SystemParametersInfoA(SPI_GETSTICKYKEYS, sizeof state.stickyKeys, &state.stickyKeys, 0)) return;
    STICKYKEYS lowered = state.stickyKeys;
    lowered.dwFlags &= ~SKF_HOTKEYACTIVE;
    state.bStickyKeysChanged = SystemParametersInfoA(SPI_SETSTICKYKEYS, sizeof lowered, &lowered, 0) != 0;
}

int Fail(CStartupState& state) {
    ClientLog("start-up failed");
    ShutDown(state);
    return -1;
}

}  // namespace

void SetClientDirect3DFactoryForTests(CRenderer::Direct3DFactory factory) {
    g_pfnDirect3DFactory = factory;
}

int WinMain(HINSTANCE hInstance, HINSTANCE, LPSTR lpCmdLine, int nShowCmd) {
    // 1: an updater that still runs is ended.
    HANDLE hUpdater = OpenMutexA(SYNCHRONIZE, FALSE, "KV_UPDATER");
    if (hUpdater != nullptr && WaitForSingleObject(hUpdater, 0) == WAIT_TIMEOUT)
        (void)KillUpdaterProcess("KVUpdater.exe");

    // 2: one client at a time; a second start raises the first.
    if (HWND hOther = FindWindowA(kWindowClass, kWindowTitle)) {
        (void)ShowWindow(hOther, SW_SHOW);
        (void)SetWindowPos(hOther, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        (void)SetForegroundWindow(hOther);
        return 0;
    }

    // 3, 4: the engine core and the text tables of the keyboard's language.
    g_hInstance = hInstance;
    (void)InitEngine();
    // Sessions register the handler functions when they are made, so the set is in place first;
    // the item list starts with every row free and without an own entry.
    InstallPacketHandlers();
    ClearAccountEntryList();
    ClearItemListOwnEntry();
    const UINT nCodePage =
        GUI::GetCodePageFromLayout(static_cast<int>(reinterpret_cast<uintptr_t>(GetKeyboardLayout(0))));
    const bool bKorean = nCodePage == 949;
    RunScriptFile(bKorean ? "Data\\textdata_kor.lua" : "Data\\textdata_eng.lua");
    RunScriptFile(bKorean ? "Data\\texturedata_kor.lua" : "Data\\texturedata_eng.lua");
    g_Option.m_nSelectLanguage = bKorean ? 0 : 1;

    // 5, 6: old files, the display settings, the window.
    DeleteObsoleteFiles();
    CStartupState state;
    if (!OpenMainWindow(state, nShowCmd)) return Fail(state);

    // 7, 8: sticky keys, the data tables.
    LowerStickyKeysHotKey(state);
    if (!LoadDataTables()) return Fail(state);
    ClientLog("data tables loaded");

    // 9: the camera and the options.
    g_pCamera = new CCamera();
    const HRESULT hrCamera = g_pCamera->Create(hInstance, g_hMainWnd);
    g_pCamera->m_fDistance = g_fViewDistance;
    g_pCamera->m_fNear = 5.0f;
    g_pCamera->m_fFar = 5000.0f;
    (void)LoadOption();
    state.bOptionsLoaded = true;
    (void)ApplyOption();
    if (FAILED(hrCamera)) {
        Box("The camera's input device could not be created.", "Korvane");
        return Fail(state);
    }

    // 10: the application object, the renderer.
    g_pGameApp = new CGameApp();
    g_pGameApp->m_pSystemMessages = &g_SystemMessageLines;
    if (g_pfnDirect3DFactory) g_pGameApp->SetDirect3DFactoryForTests(g_pfnDirect3DFactory);
    if (FAILED(g_pGameApp->Create(hInstance, g_hMainWnd))) return Fail(state);  // the renderer showed its box
    if (g_Option.m_nAutoSetUp) {
        SetCurrentDataFolder(kSystemFolder);
        (void)GatherSystemInfo(g_pGameApp);
        (void)ApplyDefaultGraphicOptions();
        // The automatic choice knows nothing of the desktop: on one too small for it the round
        // would open partly off the screen.
        CorrectAndLogDisplaySettings();
    }
    ClientLog("renderer created");

    // 11 to 13: the window manager, the console, the screens, the map list and the sound.
    state.bWorldStarted = true;
    GUI::Initialize(g_pGameApp, g_hMainWnd);
    g_pConsole = new CConsole();
    if (g_pConsole->Create(g_pGameApp, kConsoleSize, kConsoleSize) < 0) {
        delete g_pConsole;  // a console without its window would only hold lines nobody sees
        g_pConsole = nullptr;
    }
    RegisterClientUIRows();
    (void)UI::CreateAllUI();
    BuildMapNameList();
    state.bSound = InitSound();
    ClientLog(state.bSound ? "sound started" : "sound not started");

    // 14, 15: the command line.
    if (lpCmdLine == nullptr || lpCmdLine[0] == '\0') {
        ShutDown(state);
        return 0;
    }
    g_nLoginMode = ParseLoginMode(lpCmdLine);
    char szMode[64];
    std::snprintf(szMode, sizeof szMode, "login mode %d", g_nLoginMode);
    ClientLog(szMode);
    // Where the authentication server listens: the local test servers pick free ports and name them
    // in the settings.
    ReadSessionEndpoints();

    // 16, 17: the loading thread, then the main loop until it ends.
    g_bEngineDataLoaded.store(0, std::memory_order_release);
    StartLoadingThread(nullptr);
    MSG peek{};
    (void)PeekMessageA(&peek, nullptr, 0, 0, PM_NOREMOVE);
    ClientLog("start-up done: main loop running");
    // Between two passes nothing is on the stack but this loop: the teardown that handlers and
    // boxes asked for (a logout, a session or connection to delete) runs here.
    while (MainLoop() < 1) RunLoopTopTasks();
    RunLoopTopTasks();
    ClientLog("main loop ended");
    // A character file the engine data could not read ends the client like a data table does: the
    // loader showed its box and asked the window to close; the run then ends with -1.
    StopLoadingThread();
    if (HasEngineDataLoadFailed()) return Fail(state);
    ShutDown(state);
    return 0;
}
