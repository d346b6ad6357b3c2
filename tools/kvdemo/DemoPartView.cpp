/*
 * Shows one model file in a window and plays its animation in a loop. RunPartViewProgram parses
 * the arguments and hands the application to the window loop; OnCreateDeviceObjects picks a loader
 * by extension, leaving either a part (mesh, model and batch) or a prefab. Each frame advances the
 * animation, rewrites the vertices and draws, with m_pBatch deciding which of the two paths runs.
 * Batch and model are built on plain pointers to each other's parts, so teardown goes from batch
 * to model to mesh. Buffers are dropped and remade around a device reset while the loaded data
 * stays.
 */
#include "tools/kvdemo/DemoPartView.h"

#include <kv/crt/Stdio.h>
#include <kv/win32/Message.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "engine/file/DataFolders.h"
#include "engine/renderer/DisplaySettings.h"
#include "engine/services/GameGlobals.h"
#include "models/ase/AseModel.h"
#include "models/part/PartMesh.h"
#include "models/part/PartModel.h"
#include "models/part/PartModelBatch.h"
#include "models/prefab/PrefabMesh.h"
#include "tools/kvdemo/DemoViewWindow.h"

namespace {

constexpr int kTextureFolder = 2;
constexpr const char* kUsage =
    "usage: kvdemo --view FILE.pkf|FILE.prf|Vehicle/FILE.ase [--frames N] [--screenshot FILE.png]\n";

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool EndsWith(const std::string& s, const char* szEnd) {
    const std::string end(szEnd);
    // The length test comes first because the subtraction would wrap round for a shorter string.
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

// Case and slash direction do not matter: Vehicle\Tank.ASE is compared as vehicle/tank.ase and
// accepted, while Tank.ase without the folder is not.
bool IsPartViewFile(const std::string& strFile) {
    std::string lower = Lower(strFile);
    for (char& c : lower)
        if (c == '\\') c = '/';
    return EndsWith(lower, "pkf") || EndsWith(lower, ".prf") ||
           (EndsWith(lower, ".ase") && lower.find("vehicle/") != std::string::npos);
}

CPartViewApp::CPartViewApp(FILE* pLog, std::string strFile) : m_pLog(pLog), m_strFile(std::move(strFile)) {
    m_strWindowTitle = "";
}

// A call from the destructor runs this class's own version, while the base renderer is still
// alive.
CPartViewApp::~CPartViewApp() {
    (void)OnDestroyDeviceObjects();
}

bool CPartViewApp::LoadPart(const std::string& strPath) {
    m_pMesh = std::make_unique<CPartMesh>();
    int nLoaded = 0;
    if (EndsWith(Lower(strPath), ".ase")) {
        CAseModel model;
        const bool bRead = model.Load(strPath.c_str()) == 1;
        // The model file has been read by now; the folder changes only for the textures the build
        // loads.
        SetCurrentDataFolder(kTextureFolder);
        const std::string strName = std::filesystem::path(m_strFile).stem().string();
        nLoaded = bRead ? m_pMesh->BuildFromAse(&model, strName.c_str(), this, &m_textures) : 0;
    } else {
        FILE* pFile = kv_fopen(strPath.c_str(), "rb");
        if (pFile == nullptr) {
            std::fprintf(m_pLog, "kvdemo: cannot open %s below the installation\n", m_strFile.c_str());
            return false;
        }
        SetCurrentDataFolder(kTextureFolder);  // the materials load their textures from there
        nLoaded = m_pMesh->Load(pFile, this, &m_textures);
        std::fclose(pFile);
    }
    if (nLoaded != 1) {
        std::fprintf(m_pLog, "kvdemo: %s is not a part mesh this client reads\n", m_strFile.c_str());
        m_pMesh.reset();
        return false;
    }
    // The model is given a bare mesh pointer, so m_pMesh has to outlive it.
    m_pModel = std::make_unique<CPartModel>(m_pMesh.get());
    // The view loops the animation whatever its play mode.
    m_pModel->m_pMotion->playMode = 0;
    (void)m_pModel->PlayAnimation(1, 0);
    m_pBatch = std::make_unique<CPartModelBatch>(this, 0, 0);
    (void)m_pBatch->SetModelVisible(static_cast<std::int16_t>(m_pBatch->AddModel(m_pModel.get())), 1);
    int nVertices = 0;
    int nIndices = 0;
    // Counted after AddModel so that the part is included, and the capacities are set before
    // CreateBuffers runs; 2400 vertices give a capacity of 3400.
    m_pBatch->CountGeometry(&nVertices, &nIndices);
    m_pBatch->m_nVertexCapacity = nVertices + 1000;
    m_pBatch->m_nIndexCapacity = nIndices + 1000;
    // A new model has to be told the viewer's choice: m_bShadowNodes outlives the part and is kept
    // when the device objects are made again.
    SetShadowNodesShown(m_bShadowNodes);
    if (m_pBatch->CreateBuffers(this) != 1) {
        std::fprintf(m_pLog, "kvdemo: the part's buffers could not be made\n");
        m_pBatch.reset();
        return false;
    }
    // A mesh may have no animation; the log then gives an empty name and 0 s.
    const CNodeAnimation* pAnimation = m_pMesh->m_pAnimation.get();
    std::fprintf(
        m_pLog,
        "kvdemo: %s: part \"%s\", %zu bones, %zu nodes, %zu shadow nodes, animation \"%s\" %g s; S shows "
        "the shadow nodes\n",
        m_strFile.c_str(), m_pMesh->m_szName, m_pMesh->m_Bones.size(), m_pMesh->m_Nodes.size(),
        m_pMesh->m_ShadowNodes.size(), pAnimation ? pAnimation->m_szName : "",
        pAnimation ? pAnimation->m_fLength : 0.0f);
    return true;
}

bool CPartViewApp::LoadPrefab(const std::string& strPath) {
    FILE* pFile = kv_fopen(strPath.c_str(), "rb");
    if (pFile == nullptr) {
        std::fprintf(m_pLog, "kvdemo: cannot open %s below the installation\n", m_strFile.c_str());
        return false;
    }
    SetCurrentDataFolder(kTextureFolder);
    m_pPrefab = std::make_unique<CPrefabMesh>();
    const int nLoaded = m_pPrefab->Load(pFile, this, &m_textures);
    std::fclose(pFile);
    // A prefab that loads but has no vertex buffer is refused too, as it leaves nothing to draw.
    if (nLoaded != 1 || m_pPrefab->m_pVertexBuffer == nullptr) {
        std::fprintf(m_pLog, "kvdemo: %s is not a prefab this client reads\n", m_strFile.c_str());
        m_pPrefab.reset();
        return false;
    }
    std::fprintf(m_pLog, "kvdemo: %s: prefab, %zu bones, %zu nodes, %g s loop\n", m_strFile.c_str(),
                 m_pPrefab->m_Bones.size(), m_pPrefab->m_Nodes.size(), m_pPrefab->m_fLength);
    return true;
}

HRESULT CPartViewApp::OnCreateDeviceObjects() {
    // A repeated call keeps what is loaded instead of reading the file again.
    if (IsLoaded()) return 0;
    std::string strPath = m_strFile;
    for (char& c : strPath)
        if (c == '/') c = '\\';
    // The file is opened relative to folder 0. The loaders switch to the texture folder
    // afterwards, so this has to be set anew before each load.
    SetCurrentDataFolder(0);
    const bool bLoaded = EndsWith(Lower(strPath), ".prf") ? LoadPrefab(strPath) : LoadPart(strPath);
    return bLoaded ? 0 : E_FAIL;
}

HRESULT CPartViewApp::OnLostDevice() {
    if (m_pBatch != nullptr) (void)m_pBatch->ReleaseBuffers();
    if (m_pPrefab != nullptr) (void)m_pPrefab->ReleaseBuffers();
    return CRenderer::OnLostDevice();
}

HRESULT CPartViewApp::OnResetDevice() {
    // The base class goes first, as new buffers need a working device; the null test skips those
    // that still exist.
    const HRESULT hr = CRenderer::OnResetDevice();
    if (m_pBatch != nullptr && m_pBatch->m_pVertexBuffer == nullptr) (void)m_pBatch->CreateBuffers(this);
    if (m_pPrefab != nullptr && m_pPrefab->m_pVertexBuffer == nullptr) (void)m_pPrefab->CreateBuffers(this);
    return hr;
}

HRESULT CPartViewApp::OnDestroyDeviceObjects() {
    m_pBatch.reset();
    m_pModel.reset();
    m_pMesh.reset();
    m_pPrefab.reset();
    m_textures.Clear();
    return 0;
}

void CPartViewApp::SetShadowNodesShown(bool bShown) {
    m_bShadowNodes = bShown;
    if (m_pModel == nullptr) return;
    for (std::size_t i = 0; i < m_pModel->m_ShadowNodeFlags.size(); ++i)
        (void)m_pModel->SetShadowNodeVisible(static_cast<std::int16_t>(i), bShown ? 1 : 0);
    if (m_pBatch != nullptr) (void)m_pBatch->UpdateAllVertices();
    std::fprintf(m_pLog, "kvdemo: shadow nodes %s\n", bShown ? "shown" : "hidden");
}

LRESULT CPartViewApp::HandleMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // A prefab has no m_pModel, so S is not taken for it and goes on to the base class like other
    // keys.
    if (msg == WM_KEYDOWN && (wParam == 'S' || wParam == 's') && m_pModel != nullptr) {
        SetShadowNodesShown(!m_bShadowNodes);
        return 1;
    }
    return CRenderer::HandleMessage(hWnd, msg, wParam, lParam);
}

HRESULT CPartViewApp::OnRenderFrame() {
    if (!m_pd3dDevice || !IsLoaded()) return E_FAIL;
    CVector3 vIgnored;
    (void)m_camera.UpdateMouseLook(&vIgnored, nullptr);
    SetupCamera(&m_camera);
    // Keeps a stall from making the animation jump: 0.25 s counts as 0.1 s, 0.02 s stays as it is,
    // and zero or less becomes one sixtieth.
    const float fElapsed =
        m_fElapsedTime > 0.0f ? (m_fElapsedTime < 0.1f ? m_fElapsedTime : 0.1f) : 1.0f / 60.0f;
    // Time moves first, then the pose, then the vertices made from it; another order would draw an
    // old pose.
    if (m_pBatch != nullptr) {
        m_pBatch->AdvanceAnimations(fElapsed);
        m_pBatch->UpdateModels();
        (void)m_pBatch->UpdateVertices(0);
    } else {
        (void)m_pPrefab->AdvanceTime(fElapsed);
        (void)m_pPrefab->Animate();
        (void)m_pPrefab->UpdateVertices(0);
    }
    (void)Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF304050u, 1.0f, 0);
    if (FAILED(BeginScene())) return E_FAIL;
    (void)SetRenderState(D3DRS_LIGHTING, FALSE);
    (void)SetRenderState(D3DRS_ZENABLE, TRUE);
    (void)SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    (void)SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    (void)SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    if (m_pBatch != nullptr) {
        (void)m_pBatch->Render(this, -1);
        if (m_bShadowNodes) {
            // The shadow geometry as the point-light pass sees it, in plain white over the part.
            (void)SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME);
            (void)m_pBatch->RenderShadowPoint(this);
            (void)SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
        }
    } else {
        (void)m_pPrefab->Render(this);
    }
    (void)EndScene();
    // The window loop gets this count through the framesDrawn callback; a frame whose BeginScene
    // failed has returned earlier and is not in it.
    ++m_nFramesDrawn;
    return 0;
}

int RunPartViewProgram(const std::vector<std::string>& args, FILE* pLog) {
    std::string strFile;
    CDemoViewOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (TakeDemoViewOption(args, i, options)) continue;
        // A --view with no file after it falls through to the usage text; when given twice, the
        // last file wins.
        if (args[i] == "--view" && i + 1 < args.size()) {
            strFile = args[++i];
        } else {
            std::fprintf(pLog, "%s", kUsage);
            return 2;
        }
    }
    if (strFile.empty() || !options.IsValid()) {
        std::fprintf(pLog, "%s", kUsage);
        return 2;
    }
    LoadDisplaySettings(&g_DisplaySettings);
    (void)InitEngine();
    CPartViewApp app(pLog, strFile);
    // Orbit around the part from the front left; the right button turns, the wheel moves closer.
    PlaceOrbitCamera(app.m_camera, CVector3(0.0f, 1.2f, 0.0f), 7.0f, 15.0f, -30.0f);
    CDemoViewRun run;
    run.szTitle = "Korvane part view";
    run.options = options;
    // The callbacks hold app by reference, so it has to live until the window loop returns, as
    // this local does.
    run.framesDrawn = [&app] { return app.FramesDrawn(); };
    // A made device is not enough: the run goes ahead only when the file has loaded too.
    run.ready = [&app, pLog](bool bMade) {
        if (bMade && app.IsLoaded()) return true;
        std::fprintf(pLog, "kvdemo: the device or the part could not be made\n");
        return false;
    };
    return RunDemoViewWindow(app, app.m_camera, run, pLog);
}
