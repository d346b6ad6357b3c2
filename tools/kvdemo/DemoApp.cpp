#include "tools/kvdemo/DemoApp.h"

#include <kv/testing/BackBufferPng.h>
#include <kv/testing/ImageWriter.h>
#include "engine/file/DataAccess.h"
#include "engine/file/DataFolders.h"
#include "engine/file/PackFile.h"
#include "engine/renderer/DisplaySettings.h"
#include "engine/script/Script.h"
#include "engine/services/GameGlobals.h"
#include "engine/sound/SoundData.h"
#include "engine/sound/SoundEmitter.h"
#include "engine/sound/SoundLists.h"
#include "engine/sound/SoundManager.h"
#include "engine/texture/DebugDraw.h"
#include "tools/kvcontent/ContentSounds.h"
#include "tools/kvcontent/ContentTexts.h"
#include "tools/kvcontent/ContentTextures.h"
#include "tools/kvcontent/formats/FileOutput.h"
#include "tools/kvdemo/DemoViewWindow.h"

#include <kv/base/LastError.h>
#include <kv/crt/Stdio.h>
#include <kv/crt/StrCompat.h>
#include <kv/fs/FileOps.h>
#include <kv/fs/Find.h>
#include <kv/fs/Module.h>
#include <kv/fs/Path.h>
#include <kv/text/Ansi.h>
#include <kv/win32/Input.h>
#include <kv/win32/Message.h>
#include <kv/win32/Window.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

namespace {

// Names each wave of the sound lists that could not be loaded (a damaged pack entry, a missing
// file) and returns how many did load: a sound that exists but stays silent is no loaded wave.
int ReportUnloadedWaves(FILE* pLog) {
    constexpr int kListCount = 5;  // Effect, Weapons, Vehicle, Ambient, extra
    std::vector<const CSoundData*> seen;
    int nLoaded = 0;
    for (int nList = 0; nList < kListCount; ++nList) {
        for (int nIndex = 0; nIndex < GetSoundListSize(nList); ++nIndex) {
            const CSoundData* pSound = GetSoundListEntry(nList, nIndex);
            if (pSound == nullptr || std::find(seen.begin(), seen.end(), pSound) != seen.end()) continue;
            seen.push_back(pSound);
            if (pSound->m_pWave != nullptr)
                ++nLoaded;
            else
                std::fprintf(pLog, "kvdemo: sound entry %s could not be loaded\n", pSound->m_szName);
        }
    }
    return nLoaded;
}

constexpr int kTextureFolder = 2;
constexpr int kEffectList = 0, kAmbientList = 3;
constexpr const char* kWindowClass = "KvDemo";
constexpr DWORD kFvfScreen = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
constexpr DWORD kFvfCube = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1 | D3DFVF_TEXCOORDSIZE3(0);
constexpr D3DCOLOR kUntextured = 0xFF7F7F7Fu;

struct CScreenVertex {
    float x, y, z, rhw;
    D3DCOLOR diffuse;
    float u, v;
};
// Screen position and a direction into the cube (three texture coordinates).
struct CCubeVertex {
    float x, y, z, rhw;
    D3DCOLOR diffuse;
    float dx, dy, dz;
};

// The session the window procedure forwards to; set while a session's window exists.
std::atomic<CDemoApp*> s_pWindowApp{nullptr};

LRESULT DemoWndProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_CLOSE) {
        PostQuitMessage(0);
        return 0;
    }
    if (CDemoApp* pApp = s_pWindowApp.load()) {
        pApp->m_camera.HandleMessage(hWnd, msg, wParam, lParam);
        if (pApp->HandleMessage(hWnd, msg, wParam, lParam)) return 0;
    }
    return DefWindowProcA(hWnd, msg, wParam, lParam);
}

// The text of an id as UTF-8 for the log (the tables hold code-page bytes).
std::string ForLog(const std::string& ansi) {
    std::string utf8;
    return platform::AnsiToUtf8(ansi, utf8) ? utf8 : ansi;
}

// "\Engine.ini" beside the executable, where the display settings are read from.
bool IniPath(char (&szPath)[512]) {
    char szModule[512] = {};
    const DWORD nLength = GetModuleFileNameA(nullptr, szModule, sizeof szModule);
    if (nLength == 0 || nLength >= sizeof szModule) return false;
    if (char* pSlash = std::strrchr(szModule, '\\')) *pSlash = '\0';
    return std::snprintf(szPath, sizeof szPath, "%s\\Engine.ini", szModule) < static_cast<int>(sizeof szPath);
}

// Every pack file of the data folders, mounted or not: the data manager leaves out a damaged pack
// (its entries are then missing), so the log names those beside the ones that answer.
void ReportPacks(FILE* pLog) {
    for (int nFolder = 0; nFolder < kDataFolderCount; ++nFolder) {
        const char* szFolder = GetDataFolder(nFolder);
        if (!szFolder || !szFolder[0]) continue;
        WIN32_FIND_DATAA found{};
        HANDLE hFind = FindFirstFileA((std::string(szFolder) + "*.fpk").c_str(), &found);
        if (hFind == INVALID_HANDLE_VALUE) continue;
        do {
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
            const std::string strPath = std::string(szFolder) + found.cFileName;
            const CPackFile* pMounted = g_DataManager.m_pFirstPack;
            while (pMounted && _stricmp(pMounted->m_szPath, strPath.c_str()) != 0)
                pMounted = pMounted->m_pNextPack;
            int nEntries = 0;
            for (const CPackEntry* pEntry = pMounted ? pMounted->m_pFirstEntry : nullptr; pEntry;
                 pEntry = pEntry->m_pNext)
                ++nEntries;
            if (pMounted)
                std::fprintf(pLog, "kvdemo: pack %s: %d entries\n", strPath.c_str(), nEntries);
            else
                std::fprintf(pLog, "kvdemo: pack %s refused (damaged): its entries are missing\n",
                             strPath.c_str());
        } while (FindNextFileA(hFind, &found));
        FindClose(hFind);
    }
}

}  // namespace

CDemoApp::CDemoApp(FILE* pLog)
    : m_pLog(pLog),
      m_nEffects(static_cast<int>(
          std::count_if(kvcontent::WaveRows().begin(), kvcontent::WaveRows().end(),
                        [](const kvcontent::CWaveRow& wave) { return wave.nList == kEffectList; }))) {
    m_strWindowTitle = "";
}

CDemoApp::~CDemoApp() {
    (void)OnDestroyDeviceObjects();
}

HRESULT CDemoApp::OnCreateDeviceObjects() {
    LoadTextures();
    return 0;
}

HRESULT CDemoApp::OnDestroyDeviceObjects() {
    m_textures.Clear();
    for (CDemoQuad& quad : m_quads) quad.nTexture = -1;
    return 0;
}

// Every texture through the texture cache's loader for its place: LoadTexture finds packed files
// too (the data file is extracted for the load and removed again), LoadTextureEx and
// LoadCubeTexture read the disk file only. Names come from the texture table by id, relative to
// the Texture folder.
void CDemoApp::LoadTextures() {
    m_quads.clear();
    int nColumn = 0, nRow = 0;
    for (const kvcontent::CTextureRow& item : kvcontent::TextureRows()) {
        CDemoQuad quad;
        quad.strId = item.szId;
        quad.strName = GetScriptString(item.szId);
        quad.nLeft = 24 + nColumn * (kQuadSide + 24);
        quad.nTop = 24 + nRow * (kQuadSide + 24);
        if (++nColumn == 8) {
            nColumn = 0;
            ++nRow;
        }
        SetCurrentDataFolder(kTextureFolder);
        const char* szName = quad.strName.c_str();
        switch (item.eRole) {
            case kvcontent::EContentRole::CubeTexture:
                quad.szLoader = "LoadCubeTexture";
                quad.bCube = true;
                quad.nTexture = m_textures.LoadCubeTexture(this, szName);
                break;
            case kvcontent::EContentRole::TextureEx:
                quad.szLoader = "LoadTextureEx";
                quad.nTexture = m_textures.LoadTextureEx(this, szName, -1, -1, 0, -1, D3DFMT_UNKNOWN,
                                                         D3DPOOL_MANAGED, -1, -1);
                break;
            default:
                quad.szLoader = "LoadTexture";
                quad.nTexture = m_textures.LoadTexture(this, szName);
                break;
        }
        if (quad.nTexture >= 0)
            std::fprintf(m_pLog, "kvdemo: %s %s = \"%s\": texture %d\n", quad.szLoader, quad.strId.c_str(),
                         szName, quad.nTexture);
        else
            std::fprintf(m_pLog, "kvdemo: %s %s = \"%s\": -1, its quad is drawn untextured\n", quad.szLoader,
                         quad.strId.c_str(), szName);
        m_quads.push_back(std::move(quad));
    }
}

HRESULT CDemoApp::OnRenderFrame() {
    if (!m_pd3dDevice) return E_FAIL;
    CVector3 vIgnored;
    (void)m_camera.UpdateMouseLook(&vIgnored, nullptr);  // no input device headless: the camera stays
    SetupCamera(&m_camera);
    (void)Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF101820u, 1.0f, 0);
    if (FAILED(BeginScene())) return E_FAIL;
    DrawDebugShapes();
    DrawQuads();
    (void)EndScene();
    if (g_pSoundManager) g_pSoundManager->Update(&m_camera);
    ++m_nFramesDrawn;
    return 0;
}

// The row of quads in screen space, each showing its texture with point sampling, so the centre
// pixel is the texture's own colour; the cube's quad shows its +X face in the middle.
void CDemoApp::DrawQuads() {
    (void)SetRenderState(D3DRS_ZENABLE, FALSE);
    (void)SetRenderState(D3DRS_LIGHTING, FALSE);
    (void)SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    (void)SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT);
    (void)SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT);
    (void)SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_NONE);
    (void)SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    (void)SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    for (const CDemoQuad& quad : m_quads) {
        // The texture's own colour where there is one, the vertex grey otherwise.
        CBaseTexture* pTexture = m_textures.GetTexture(quad.nTexture);
        (void)SetTexture(0, pTexture);
        (void)SetTextureStageState(0, D3DTSS_COLOROP, pTexture ? D3DTOP_SELECTARG1 : D3DTOP_SELECTARG2);
        const float x0 = static_cast<float>(quad.nLeft) - 0.5f, y0 = static_cast<float>(quad.nTop) - 0.5f;
        const float x1 = x0 + kQuadSide, y1 = y0 + kQuadSide;
        if (quad.bCube) {
            // Looking into the cube along +X with a wide view: +X fills the middle, +Y and -Y
            // show above and below it, -Z and +Z to the left and right.
            const CCubeVertex v[4] = {{x0, y0, 0.5f, 1.0f, kUntextured, 1.0f, 2.0f, -2.0f},
                                      {x1, y0, 0.5f, 1.0f, kUntextured, 1.0f, 2.0f, 2.0f},
                                      {x0, y1, 0.5f, 1.0f, kUntextured, 1.0f, -2.0f, -2.0f},
                                      {x1, y1, 0.5f, 1.0f, kUntextured, 1.0f, -2.0f, 2.0f}};
            (void)SetVertexShader(kFvfCube);
            (void)DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(CCubeVertex));
        } else {
            const CScreenVertex v[4] = {{x0, y0, 0.5f, 1.0f, kUntextured, 0, 0},
                                        {x1, y0, 0.5f, 1.0f, kUntextured, 1, 0},
                                        {x0, y1, 0.5f, 1.0f, kUntextured, 0, 1},
                                        {x1, y1, 0.5f, 1.0f, kUntextured, 1, 1}};
            (void)SetVertexShader(kFvfScreen);
            (void)DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(CScreenVertex));
        }
    }
    (void)SetTexture(0, nullptr);
    (void)SetRenderState(D3DRS_ZENABLE, TRUE);
}

// A box standing on the origin, the three axes from it and a circle facing the camera, in world
// space under the orbiting camera, through the engine's debug shapes.
void CDemoApp::DrawDebugShapes() {
    const CMatrix4 identity = CMatrix4::Identity();
    (void)SetTransform(D3DTS_WORLD, &identity);
    (void)SetRenderState(D3DRS_LIGHTING, FALSE);
    (void)SetRenderState(D3DRS_ZENABLE, TRUE);
    // Untextured lines in their vertex colours; the circle leaves the stage as it finds it.
    (void)SetTexture(0, nullptr);
    (void)SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    (void)SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    (void)DrawDebugBox(this, CVector3(-10.0f, 0.0f, -10.0f), CVector3(10.0f, 20.0f, 10.0f), 0xFFFFFFFFu);
    (void)DrawDebugAxes(this, 25.0f);
    (void)DrawDebugCircle(this, CVector3(0.0f, 10.0f, 0.0f), 20.0f, 0xFFFFFF00u);
}

LRESULT CDemoApp::HandleMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_LBUTTONDOWN) {
        // The generated Effect entries in turn.
        const int nIndex = m_nEffects > 0 ? m_nClicks++ % m_nEffects : 0;
        m_nLastClickSound = PlaySound2D(kEffectList, nIndex, false);
        std::fprintf(m_pLog, "kvdemo: click plays Effect %d: handle %d\n", nIndex, m_nLastClickSound);
        return 1;
    }
    return CRenderer::HandleMessage(hWnd, msg, wParam, lParam);
}

CDemoSession::CDemoSession(FILE* pLog) : m_pLog(pLog), m_app(pLog) {}

CDemoSession::~CDemoSession() {
    Shutdown();
}

bool CDemoSession::Start() {
    // The display settings beside the executable (defaults when the file is missing).
    char szIni[512] = {};
    if (IniPath(szIni) && GetFileAttributesA(szIni) == INVALID_FILE_ATTRIBUTES)
        std::fprintf(m_pLog, "kvdemo: \"%s\" is missing: the display defaults stand\n", szIni);
    LoadDisplaySettings(&g_DisplaySettings);
    std::fprintf(m_pLog, "kvdemo: display %dx%d, %d-bit colour, %d-bit depth, %s\n",
                 g_DisplaySettings.m_nWidth, g_DisplaySettings.m_nHeight, g_DisplaySettings.m_nColorBit,
                 g_DisplaySettings.m_nDepthBit, g_DisplaySettings.m_nFullscreen ? "full screen" : "windowed");

    (void)InitEngine();  // data folders, packs, script state; the root becomes the thread's folder
    m_bKorean = platform::CodePageOfLayout(GetKeyboardLayout(0)) == 949;
    std::fprintf(m_pLog, "kvdemo: installation %s\n", GetDataFolder(0));
    ReportPacks(m_pLog);
    SetCurrentDataFolder(0);
    for (const char* szTable : {m_bKorean ? "Data\\textdata_kor.lua" : "Data\\textdata_eng.lua",
                                m_bKorean ? "Data\\texturedata_kor.lua" : "Data\\texturedata_eng.lua"}) {
        RunScriptFile(szTable);
        std::fprintf(m_pLog, "kvdemo: %s\n", GetScriptStatus().c_str());
    }
    for (const kvcontent::CTextRow& row : kvcontent::TextRows())
        std::fprintf(m_pLog, "kvdemo: %s = \"%s\"\n", row.szId, ForLog(GetScriptString(row.szId)).c_str());

    WNDCLASSA wc{};
    wc.lpfnWndProc = &DemoWndProc;
    wc.lpszClassName = kWindowClass;
    m_bClassRegistered = RegisterClassA(&wc) != 0;
    s_pWindowApp.store(&m_app);
    const int nWidth = g_DisplaySettings.m_nWidth > 0 ? g_DisplaySettings.m_nWidth : 1024;
    const int nHeight = g_DisplaySettings.m_nHeight > 0 ? g_DisplaySettings.m_nHeight : 768;
    m_hWnd = CreateWindowExA(0, kWindowClass, "Korvane engine demo", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                             CW_USEDEFAULT, nWidth, nHeight, nullptr, nullptr, nullptr, nullptr);
    if (!m_hWnd) {
        std::fprintf(
            m_pLog,
            "kvdemo: cannot open a window (system error %u): no display? The video system's reason is "
            "on the line above; SDL_VIDEODRIVER=offscreen runs without a display\n",
            static_cast<unsigned>(GetLastError()));
        return false;
    }
    g_hMainWnd = m_hWnd;
    ShowWindow(m_hWnd, SW_SHOWNORMAL);

    // Orbit around a point above the origin, seen from the front left and a little above, so the
    // three axes show apart and the shapes sit below the row of quads; the mouse turns the camera
    // while the right button is held (the left one plays sounds), the wheel changes the distance.
    PlaceOrbitCamera(m_app.m_camera, CVector3(0.0f, 22.0f, 0.0f), 80.0f, 20.0f, -30.0f);
    (void)m_app.m_camera.Create(nullptr, m_hWnd);
    g_pCamera = &m_app.m_camera;

    if (m_app.Create(nullptr, m_hWnd) != 0) {
        std::fprintf(m_pLog, "kvdemo: the Direct3D device could not be made\n");
        return false;
    }

    m_bSound = InitSound();
    std::fprintf(m_pLog, "kvdemo: sound %s, %d waves loaded\n", g_pSoundManager ? "started" : "off",
                 ReportUnloadedWaves(m_pLog));
    m_pAmbient = CreateSoundEmitter(kAmbientList, 0, CVector3(0.0f, 0.0f, 0.0f));
    std::fprintf(m_pLog, "kvdemo: Ambient 0 emitter %s\n", m_pAmbient ? "placed at the origin" : "missing");
    return true;
}

bool CDemoSession::Run(int nFrames) {
    const int nUntil = m_app.FramesDrawn() + nFrames;
    // Frames are skipped while no time has passed; a bounded number of tries keeps a stuck clock
    // from hanging a headless run.
    for (long nTries = 0; nFrames == 0 || m_app.FramesDrawn() < nUntil; ++nTries) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) return nFrames == 0;
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        if (FAILED(m_app.RunFrame())) {
            std::fprintf(m_pLog, "kvdemo: a frame failed\n");
            return false;
        }
        if (nFrames != 0 && nTries > 1000000) return false;
    }
    return true;
}

bool CDemoSession::ReadBackBuffer(std::vector<uint32_t>& argb, UINT& nWidth, UINT& nHeight) const {
    return platform::testing::ReadBackBuffer(m_app.m_pd3dDevice.get(), argb, nWidth, nHeight);
}

bool CDemoSession::SaveScreenshot(const std::string& strWinPath) const {
    std::vector<uint32_t> argb;
    UINT nWidth = 0, nHeight = 0;
    std::string strError;
    if (!ReadBackBuffer(argb, nWidth, nHeight)) {
        std::fprintf(m_pLog, "kvdemo: the back buffer cannot be read\n");
        return false;
    }
    const std::string png = kvcontent::WritePng(nWidth, nHeight, argb, false);
    if (png.empty() || !formats::WriteFileBytes(strWinPath, png, strError)) {
        std::fprintf(m_pLog, "kvdemo: screenshot not written: %s\n", strError.c_str());
        return false;
    }
    std::fprintf(m_pLog, "kvdemo: screenshot %ux%u written to %s\n", nWidth, nHeight, strWinPath.c_str());
    return true;
}

void CDemoSession::StopAmbient() {
    if (m_pAmbient && g_pSoundManager) g_pSoundManager->ReleaseEmitter(m_pAmbient);
    m_pAmbient = nullptr;
}

void CDemoSession::Shutdown() {
    if (m_pAmbient && g_pSoundManager) g_pSoundManager->ReleaseEmitter(m_pAmbient);
    m_pAmbient = nullptr;
    if (m_bSound) ShutdownSound();
    m_bSound = false;
    (void)m_app.OnDestroyDeviceObjects();
    (void)m_app.ReleaseDevice();
    (void)m_app.m_camera.ReleaseInput();
    if (g_pCamera == &m_app.m_camera) g_pCamera = nullptr;
    if (m_hWnd) {
        s_pWindowApp.store(nullptr);
        DestroyWindow(m_hWnd);
        if (g_hMainWnd == m_hWnd) g_hMainWnd = nullptr;
        m_hWnd = nullptr;
    }
    if (m_bClassRegistered) (void)UnregisterClassA(kWindowClass, nullptr);
    m_bClassRegistered = false;
}

int RunDemoProgram(const std::vector<std::string>& args, FILE* pLog) {
    CDemoOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--frames" && i + 1 < args.size()) {
            options.nFrames = std::atoi(args[++i].c_str());
            if (options.nFrames <= 0) {
                std::fprintf(pLog, "kvdemo: --frames needs a number above 0\n");
                return 2;
            }
        } else if (args[i] == "--screenshot" && i + 1 < args.size()) {
            // Relative to where the program was started: the demo's own folder changes later.
            std::error_code ec;
            options.strScreenshot =
                platform::fs::NativeToWindows(std::filesystem::absolute(args[++i], ec).string());
        } else {
            std::fprintf(pLog,
                         "usage: kvdemo [--frames N] [--screenshot FILE.png]\n       kvdemo --view FILE.chf "
                         "[--motion NAME] [--frames N] [--screenshot FILE.png]\n");
            return 2;
        }
    }
    if (!options.strScreenshot.empty() && options.nFrames == 0) {
        std::fprintf(pLog, "kvdemo: --screenshot needs --frames\n");
        return 2;
    }
    CDemoSession session(pLog);
    if (!session.Start()) return 1;
    if (!session.Run(options.nFrames)) return options.nFrames == 0 ? 0 : 1;
    if (!options.strScreenshot.empty() && !session.SaveScreenshot(options.strScreenshot)) return 1;
    return 0;
}
