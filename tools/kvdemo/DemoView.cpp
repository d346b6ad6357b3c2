#include "tools/kvdemo/DemoView.h"

#include <kv/crt/Stdio.h>
#include <kv/fs/Path.h>
#include <kv/win32/Message.h>
#include <kv/win32/Window.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>

#include "engine/file/DataFolders.h"
#include "engine/renderer/DisplaySettings.h"
#include "engine/services/GameGlobals.h"
#include "engine/texture/DebugDraw.h"
#include "models/char/CharMesh.h"
#include "models/char/CharModelBase.h"
#include "tools/kvcontent/formats/FileOutput.h"
#include <kv/testing/ImageWriter.h>

namespace {

constexpr int kTextureFolder = 2;
constexpr const char* kViewWindowClass = "KvDemoView";
// A soldier's vertices and indices fit these with room to spare.
constexpr int kViewVertexCapacity = 4096, kViewIndexCapacity = 16384;

std::atomic<CViewApp*> s_pViewApp{nullptr};

LRESULT ViewWndProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_CLOSE) {
        PostQuitMessage(0);
        return 0;
    }
    if (CViewApp* pApp = s_pViewApp.load()) {
        pApp->m_camera.HandleMessage(hWnd, msg, wParam, lParam);
        if (pApp->HandleMessage(hWnd, msg, wParam, lParam)) return 0;
    }
    return DefWindowProcA(hWnd, msg, wParam, lParam);
}

}  // namespace

CViewApp::CViewApp(FILE* pLog, std::string strFile) : m_pLog(pLog), m_strFile(std::move(strFile)) {
    m_strWindowTitle = "";
}

CViewApp::~CViewApp() {
    (void)OnDestroyDeviceObjects();
}

HRESULT CViewApp::OnCreateDeviceObjects() {
    if (m_pModel != nullptr) return 0;
    std::string strPath = m_strFile;
    for (char& c : strPath)
        if (c == '/') c = '\\';
    SetCurrentDataFolder(0);
    FILE* pFile = kv_fopen(strPath.c_str(), "rb");
    if (pFile == nullptr) {
        std::fprintf(m_pLog, "kvdemo: cannot open %s below the installation\n", m_strFile.c_str());
        return E_FAIL;
    }
    m_pMesh = std::make_unique<CCharMesh>();
    const int nLoaded = m_pMesh->Load(pFile);
    std::fclose(pFile);
    if (nLoaded != 1) {
        std::fprintf(m_pLog, "kvdemo: %s is not a character mesh this client reads\n", m_strFile.c_str());
        m_pMesh.reset();
        return E_FAIL;
    }
    // The hit volumes beside the mesh, when there are any.
    std::string strVolumes = strPath.substr(0, strPath.size() >= 4 ? strPath.size() - 4 : 0) + ".cvf";
    if (FILE* pVolumes = kv_fopen(strVolumes.c_str(), "rb")) {
        std::fprintf(m_pLog, "kvdemo: hit volumes %s: %d\n", strVolumes.c_str(),
                     m_pMesh->LoadHitVolumes(pVolumes));
        std::fclose(pVolumes);
    }
    SetCurrentDataFolder(kTextureFolder);
    m_pModel = std::make_unique<CCharModelBase>(m_pMesh.get(), this, &m_textures, kViewVertexCapacity,
                                                kViewIndexCapacity);
    for (std::size_t i = 0; i < m_pModel->m_NodeInstances.size(); ++i)
        (void)m_pModel->SetNodeVisible(static_cast<int>(i), 1);
    (void)m_pModel->SetMotion(0, 0.0f, -1);
    (void)m_pModel->Update();
    (void)m_pModel->UpdateAllVertices();
    std::fprintf(m_pLog, "kvdemo: %s: %zu bones, %zu nodes, %zu channels; keys:", m_strFile.c_str(),
                 m_pMesh->m_Bones.size(), m_pMesh->m_Nodes.size(), m_pModel->m_Channels.size());
    for (std::size_t i = 0; i < m_pMesh->m_Motions.size() && i < 9; ++i)
        std::fprintf(m_pLog, " %zu \"%s\"", i + 1, m_pMesh->m_Motions[i]->m_szName);
    std::fprintf(m_pLog, "\n");
    return 0;
}

HRESULT CViewApp::OnLostDevice() {
    if (m_pModel != nullptr) (void)m_pModel->ReleaseBuffers();
    return CRenderer::OnLostDevice();
}

HRESULT CViewApp::OnResetDevice() {
    const HRESULT hr = CRenderer::OnResetDevice();
    if (m_pModel != nullptr && m_pModel->m_pVertexBuffer == nullptr) (void)m_pModel->CreateBuffers(this);
    return hr;
}

HRESULT CViewApp::OnDestroyDeviceObjects() {
    m_pModel.reset();
    m_pMesh.reset();
    m_textures.Clear();
    return 0;
}

bool CViewApp::SwitchMotion(int nMotion) {
    if (m_pModel == nullptr || m_pModel->SetMotion(nMotion, kFadeSeconds, -1) != 1) return false;
    std::fprintf(m_pLog, "kvdemo: fading into \"%s\"\n",
                 m_pMesh->m_Motions[static_cast<std::size_t>(nMotion)]->m_szName);
    return true;
}

LRESULT CViewApp::HandleMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_KEYDOWN && wParam >= '1' && wParam <= '9') {
        (void)SwitchMotion(static_cast<int>(wParam - '1'));
        return 1;
    }
    return CRenderer::HandleMessage(hWnd, msg, wParam, lParam);
}

HRESULT CViewApp::OnRenderFrame() {
    if (!m_pd3dDevice || m_pModel == nullptr) return E_FAIL;
    CVector3 vIgnored;
    (void)m_camera.UpdateMouseLook(&vIgnored, nullptr);
    SetupCamera(&m_camera);
    int nFlags = 0;
    // A frame of at most a tenth of a second, so a stall does not skip a fade.
    const float fElapsed =
        m_fElapsedTime > 0.0f ? (m_fElapsedTime < 0.1f ? m_fElapsedTime : 0.1f) : 1.0f / 60.0f;
    (void)m_pModel->AdvanceMotions(fElapsed, &nFlags);
    (void)m_pModel->Update();
    (void)m_pModel->UpdateVertices(0);
    (void)Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF304050u, 1.0f, 0);
    if (FAILED(BeginScene())) return E_FAIL;
    (void)SetRenderState(D3DRS_LIGHTING, FALSE);
    (void)SetRenderState(D3DRS_ZENABLE, TRUE);
    (void)SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    (void)SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    (void)SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    (void)m_pModel->Render(this, -1, 0);
    // Each bone's hit box, as the world box around its turned corners.
    const CMatrix4 identity = CMatrix4::Identity();
    (void)SetTransform(D3DTS_WORLD, &identity);
    (void)SetTexture(0, nullptr);
    (void)SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    const CMatrix4 place = CharAxisSwapMatrix().Multiply(m_pModel->m_WorldMatrix);
    for (std::size_t i = 0; i < m_pMesh->m_Bones.size(); ++i) {
        const CMeshBone& bone = *m_pMesh->m_Bones[i];
        if (bone.m_vHitExtents.LengthSq() < 0.001f) continue;
        const CMatrix4 m = bone.m_HitMatrix.Multiply(m_pModel->m_BoneMatrices[i]).Multiply(place);
        CVector3 vMin, vMax;
        for (int k = 0; k < 8; ++k) {
            const CVector3 corner((k & 1) ? bone.m_vHitExtents.x : -bone.m_vHitExtents.x,
                                  (k & 2) ? bone.m_vHitExtents.y : -bone.m_vHitExtents.y,
                                  (k & 4) ? bone.m_vHitExtents.z : -bone.m_vHitExtents.z);
            const CVector4 p = m.Transform(corner);
            if (k == 0) vMin = vMax = CVector3(p.x, p.y, p.z);
            vMin = CVector3(std::min(vMin.x, p.x), std::min(vMin.y, p.y), std::min(vMin.z, p.z));
            vMax = CVector3(std::max(vMax.x, p.x), std::max(vMax.y, p.y), std::max(vMax.z, p.z));
        }
        (void)DrawDebugBox(this, vMin, vMax, 0xFFFFE040u);
    }
    (void)EndScene();
    ++m_nFramesDrawn;
    return 0;
}

int RunViewProgram(const std::vector<std::string>& args, FILE* pLog) {
    std::string strFile, strScreenshot, strMotion;
    int nFrames = 0;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--view" && i + 1 < args.size()) {
            strFile = args[++i];
        } else if (args[i] == "--frames" && i + 1 < args.size()) {
            nFrames = std::atoi(args[++i].c_str());
        } else if (args[i] == "--motion" && i + 1 < args.size()) {
            strMotion = args[++i];
        } else if (args[i] == "--screenshot" && i + 1 < args.size()) {
            std::error_code ec;
            strScreenshot = platform::fs::NativeToWindows(std::filesystem::absolute(args[++i], ec).string());
        } else {
            std::fprintf(
                pLog, "usage: kvdemo --view FILE.chf [--motion NAME] [--frames N] [--screenshot FILE.png]\n");
            return 2;
        }
    }
    if (strFile.empty() || nFrames < 0 || (!strScreenshot.empty() && nFrames == 0)) {
        std::fprintf(pLog,
                     "usage: kvdemo --view FILE.chf [--motion NAME] [--frames N] [--screenshot FILE.png]\n");
        return 2;
    }
    LoadDisplaySettings(&g_DisplaySettings);
    (void)InitEngine();
    CViewApp app(pLog, strFile);
    WNDCLASSA wc{};
    wc.lpfnWndProc = &ViewWndProc;
    wc.lpszClassName = kViewWindowClass;
    const bool bRegistered = RegisterClassA(&wc) != 0;
    s_pViewApp.store(&app);
    const int nWidth = g_DisplaySettings.m_nWidth > 0 ? g_DisplaySettings.m_nWidth : 1024;
    const int nHeight = g_DisplaySettings.m_nHeight > 0 ? g_DisplaySettings.m_nHeight : 768;
    HWND hWnd =
        CreateWindowExA(0, kViewWindowClass, "Korvane character view", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                        CW_USEDEFAULT, nWidth, nHeight, nullptr, nullptr, nullptr, nullptr);
    int nStatus = 0;
    if (hWnd == nullptr) {
        std::fprintf(
            pLog, "kvdemo: cannot open a window: no display? SDL_VIDEODRIVER=offscreen runs without one\n");
        nStatus = 1;
    } else {
        g_hMainWnd = hWnd;
        ShowWindow(hWnd, SW_SHOWNORMAL);
        // Orbit around the soldier's middle; the right button turns, the wheel moves closer.
        CCamera& camera = app.m_camera;
        camera.m_nMode = 1;
        camera.m_vPosition = CVector3(0.0f, 1.0f, 0.0f);
        camera.m_fDistance = 4.0f;
        camera.m_fPitch = 10.0f;
        camera.m_fYaw = -30.0f;
        camera.Orbit(0.0f, 0.0f, nullptr);
        (void)camera.Create(nullptr, hWnd);
        g_pCamera = &camera;
        if (app.Create(nullptr, hWnd) != 0 || app.Model() == nullptr) {
            std::fprintf(pLog, "kvdemo: the device or the model could not be made\n");
            nStatus = 1;
        }
        if (nStatus == 0 && !strMotion.empty()) {
            const int nMotion = app.Model()->FindMotion(strMotion.c_str());
            if (!app.SwitchMotion(nMotion))
                std::fprintf(pLog, "kvdemo: no motion \"%s\"\n", strMotion.c_str());
        }
        for (long nTries = 0; nStatus == 0 && (nFrames == 0 || app.FramesDrawn() < nFrames); ++nTries) {
            MSG msg;
            bool bQuit = false;
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
                if (msg.message == WM_QUIT) bQuit = true;
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            }
            if (bQuit) break;
            if (FAILED(app.RunFrame())) {
                std::fprintf(pLog, "kvdemo: a frame failed\n");
                nStatus = 1;
            }
            if (nFrames != 0 && nTries > 1000000) nStatus = 1;
        }
        if (nStatus == 0 && !strScreenshot.empty()) {
            std::vector<uint32_t> argb;
            UINT w = 0, h = 0;
            IDirect3DSurface8* pBack = nullptr;
            std::string strError;
            if (app.m_pd3dDevice &&
                SUCCEEDED(app.m_pd3dDevice->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &pBack)) &&
                pBack != nullptr && platform::d3d::ReadSurfacePixels(pBack, argb, w, h)) {
                const std::string png = kvcontent::WritePng(w, h, argb, false);
                if (png.empty() || !formats::WriteFileBytes(strScreenshot, png, strError)) nStatus = 1;
            } else {
                nStatus = 1;
            }
            if (pBack) pBack->Release();
            std::fprintf(pLog, "kvdemo: screenshot %s\n", nStatus == 0 ? "written" : "not written");
        }
    }
    (void)app.OnDestroyDeviceObjects();
    (void)app.ReleaseDevice();
    (void)app.m_camera.ReleaseInput();
    if (g_pCamera == &app.m_camera) g_pCamera = nullptr;
    if (hWnd != nullptr) {
        s_pViewApp.store(nullptr);
        DestroyWindow(hWnd);
        if (g_hMainWnd == hWnd) g_hMainWnd = nullptr;
    }
    if (bRegistered) (void)UnregisterClassA(kViewWindowClass, nullptr);
    return nStatus;
}
