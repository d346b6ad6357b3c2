/*
 * Loads one static mesh or sky box export when the device objects are made, then draws it every
 * frame from the mouse-turned camera. OnCreateDeviceObjects picks the loader by the file's ending:
 * LoadMesh reads a standard or tree mesh and passes on to FillShared, which lights it and copies
 * it into the buffers of m_renderer, while LoadSky gives the sky object buffers of its own.
 * OnRenderFrame follows the same split through m_bSky. The loaders switch the current data folder,
 * which is shared state, so it is put back to the root after loading.
 */
#include "tools/kvdemo/DemoStaticView.h"

#include <algorithm>
#include <cctype>

#include "engine/file/DataAccess.h"
#include "engine/file/DataFolders.h"
#include "models/ase/AseModel.h"
#include "models/static/StandardMesh.h"
#include "models/static/StandardMeshObject.h"
#include "models/static/TreeMesh.h"
#include "models/static/TreeMeshObject.h"

namespace {

constexpr int kRootFolder = 0;
constexpr int kTextureFolder = 2;
constexpr int kStaticMeshFolder = 6;
// Compared with a path that went through Backslashed and Upper, so it must stay in capitals and
// end in a backslash.
constexpr const char* kStaticMeshPrefix = "STATICMESH\\";

// The fixed sun: from above and in front, slightly warm, over a cool ambient.
const CVector3 kSunDirection(-0.4f, -0.8f, 0.45f);
// FillShared passes these colours to the mesh's own lighting and SetSun passes them to the device,
// so both see the same sun.
const CVector3 kSunColour(0.85f, 0.8f, 0.7f);
const CVector3 kAmbient(0.35f, 0.38f, 0.45f);

// std::toupper is undefined for negative values other than EOF, and a plain char above 127 can be
// negative, hence the cast to unsigned char.
std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Ignores case. The size test must come first: for a string shorter than the ending the
// subtraction would wrap round and substr would throw.
bool EndsWith(const std::string& s, const char* szEnd) {
    const std::string end = szEnd;
    return s.size() >= end.size() && Upper(s.substr(s.size() - end.size())) == Upper(end);
}

std::string Backslashed(std::string s) {
    for (char& c : s)
        if (c == '/') c = '\\';
    return s;
}

}  // namespace

CStaticViewApp::CStaticViewApp(FILE* pLog, std::string strFile)
    : m_pLog(pLog), m_strFile(std::move(strFile)) {
    m_strWindowTitle = "";
}

CStaticViewApp::~CStaticViewApp() {
    (void)OnDestroyDeviceObjects();
}

// Slashes and case are evened out first, so "StaticMesh/SkyBox/a.ase" is tested as
// "STATICMESH\SKYBOX\A.ASE" and accepted. Whether the path lies below StaticMesh is not tested
// here but in OnCreateDeviceObjects.
bool CStaticViewApp::Shows(const std::string& strFile) {
    const std::string path = Upper(Backslashed(strFile));
    if (EndsWith(path, ".smf") || EndsWith(path, ".tmf")) return true;
    return EndsWith(path, ".ase") && path.find("SKYBOX\\") != std::string::npos;
}

// Does not put the root folder back on any path out; OnCreateDeviceObjects does that after success
// and failure alike.
bool CStaticViewApp::LoadMesh(const std::string& strPath, bool bTree) {
    // Opened in the StaticMesh folder (packed or loose), read with the Texture folder current so
    // the materials find their textures, closed again where it was opened.
    SetCurrentDataFolder(kStaticMeshFolder);
    CDataFile* pFile = OpenDataFile(strPath.c_str());
    if (pFile == nullptr) {
        std::fprintf(m_pLog, "kvdemo: cannot open %s in the StaticMesh folder\n", strPath.c_str());
        return false;
    }
    SetCurrentDataFolder(kTextureFolder);
    int nLoaded = -1;
    if (bTree) {
        auto pMesh = std::make_unique<CTreeMesh>();
        nLoaded = pMesh->Load(pFile->m_pStream, this, &m_textures, 0);
        // The object is built on the raw pointer while the local still owns the mesh. Moving the
        // unique_ptr into m_pMesh leaves the mesh at the same address, so the object's pointer
        // stays good.
        m_pObject = std::make_unique<CTreeMeshObject>(pMesh.get());
        m_pMesh = std::move(pMesh);
    } else {
        auto pMesh = std::make_unique<CStandardMesh>();
        nLoaded = pMesh->Load(pFile->m_pStream, this, &m_textures, 0);
        m_pObject = std::make_unique<CStandardMeshObject>(pMesh.get());
        m_pMesh = std::move(pMesh);
    }
    SetCurrentDataFolder(kStaticMeshFolder);
    CloseDataFile(pFile);
    // The object exists by now even when the read failed, so both are dropped, the object first
    // because it was built on the mesh. IsLoaded then reports false.
    if (nLoaded != 1) {
        std::fprintf(m_pLog, "kvdemo: %s is not a %s mesh this client reads\n", strPath.c_str(),
                     bTree ? "tree" : "standard");
        m_pObject.reset();
        m_pMesh.reset();
        return false;
    }
    m_pObject->m_nVisible = 1;
    return FillShared();
}

// Sizes the shared buffers for this one object, then lights it and fills them from vertex 0 and
// index 0, as nothing else shares them.
bool CStaticViewApp::FillShared() {
    int nVertices = 0, nIndices = 0;
    auto* pTree = dynamic_cast<CTreeMeshObject*>(m_pObject.get());
    auto* pStandard = dynamic_cast<CStandardMeshObject*>(m_pObject.get());
    // LoadMesh makes just these two kinds of object, so one that is not a tree is a standard mesh
    // and pStandard is not null.
    const int nSized = pTree != nullptr ? pTree->GetGeometrySize(&nVertices, &nIndices)
                                        : pStandard->GetGeometrySize(&nVertices, &nIndices);
    // The counts are tested before Create, so an empty mesh ends here with a log line and no
    // buffers are asked for.
    if (nSized != 1 || nVertices <= 0 || nIndices <= 0 ||
        m_renderer.Create(this, kStaticVertexFormat, sizeof(StaticVertex), nVertices, 2, nIndices) != 0) {
        std::fprintf(m_pLog, "kvdemo: %s has nothing to draw\n", m_strFile.c_str());
        return false;
    }
    BYTE* pVertexBytes = nullptr;
    BYTE* pIndexBytes = nullptr;
    if (FAILED(m_renderer.Lock(&pVertexBytes, &pIndexBytes))) return false;
    auto* pV = reinterpret_cast<StaticVertex*>(pVertexBytes);
    auto* pI = reinterpret_cast<std::uint16_t*>(pIndexBytes);
    const CVector3 none(0, 0, 0);
    if (pTree != nullptr) {
        (void)pTree->CalcLighting(&kSunDirection, &kAmbient, &kSunColour, nullptr);
        (void)pTree->FillBuffers(0, pV, 0, pI, &m_renderer);
    } else {
        (void)pStandard->CalcLighting(&kSunDirection, &kAmbient, &kSunColour, nullptr);
        (void)pStandard->FillBuffers(0, pV, 0, pI, &m_renderer, 0);
    }
    (void)m_renderer.Unlock();
    std::size_t nItems = 0;
    for (const auto& pBatch : m_renderer.m_Batches) nItems += pBatch->m_Items.size();
    std::fprintf(m_pLog, "kvdemo: %s: \"%s\", %d vertices, %d indices, %zu batches, %zu items\n",
                 m_strFile.c_str(), m_pMesh->m_szName, nVertices, nIndices, m_renderer.m_Batches.size(),
                 nItems);
    return true;
}

// Works on locals and hands them to the members at the very end, so a failed load leaves m_pMesh,
// m_pObject and m_bSky as they were.
bool CStaticViewApp::LoadSky(const std::string& strPath) {
    SetCurrentDataFolder(kStaticMeshFolder);
    CAseModel model;
    if (model.Load(strPath.c_str()) != 1) {
        std::fprintf(m_pLog, "kvdemo: cannot read the export %s\n", strPath.c_str());
        return false;
    }
    // The export is read with the StaticMesh folder current; the switch comes before the build
    // because that is where the textures are looked up.
    SetCurrentDataFolder(kTextureFolder);
    auto pMesh = std::make_unique<CStandardMesh>();
    (void)pMesh->BuildFromAse(&model, this, &m_textures, 0);
    auto pSky = std::make_unique<CStandardMeshObject>(pMesh.get(), this);
    // White ambient and a black sun give even light whatever the direction. This has to come
    // before CreateBuffers so that the lit vertices are the ones available to it.
    const CVector3 up(0, 1, 0), white(1, 1, 1), black(0, 0, 0);
    (void)pSky->CalcLighting(&up, &white, &black, nullptr);
    if (pSky->CreateBuffers(this) != 1) {
        std::fprintf(m_pLog, "kvdemo: %s has no faces to show\n", strPath.c_str());
        return false;
    }
    std::fprintf(m_pLog, "kvdemo: sky box %s: %zu levels of detail, %d faces drawn\n", strPath.c_str(),
                 pMesh->m_Lods.size(), pSky->m_pOwnFaceCounts[0]);
    m_pMesh = std::move(pMesh);
    m_pObject = std::move(pSky);
    m_bSky = true;
    return true;
}

// A second call with an object already loaded does nothing; OnDestroyDeviceObjects clears the
// object, so the next call after it loads afresh.
HRESULT CStaticViewApp::OnCreateDeviceObjects() {
    if (m_pObject != nullptr) return 0;
    std::string strPath = Backslashed(m_strFile);
    // rfind with position 0 matches at the very start only. The prefix is then cut off the path in
    // its own case: "StaticMesh/TreeMesh/kv_pine.tmf" becomes "TreeMesh\kv_pine.tmf", relative to
    // the folder the loaders make current.
    if (Upper(strPath).rfind(kStaticMeshPrefix, 0) != 0) {
        std::fprintf(m_pLog, "kvdemo: %s does not lie below StaticMesh\n", m_strFile.c_str());
        return E_FAIL;
    }
    strPath = strPath.substr(std::string(kStaticMeshPrefix).size());
    bool bLoaded = false;
    if (EndsWith(strPath, ".ase"))
        bLoaded = LoadSky(strPath);
    else
        bLoaded = LoadMesh(strPath, EndsWith(strPath, ".tmf"));
    SetCurrentDataFolder(kRootFolder);
    return bLoaded ? 0 : E_FAIL;
}

// Also run by the destructor. The object goes before the mesh it was built on, and the textures go
// last because the mesh was loaded with them.
HRESULT CStaticViewApp::OnDestroyDeviceObjects() {
    m_renderer.Release();
    m_pObject.reset();
    m_pMesh.reset();
    m_textures.Clear();
    return 0;
}

// The middle of the mesh's box in its own space. The sky follows the eye, so it reports the
// origin, as does a view with nothing loaded.
CVector3 CStaticViewApp::Centre() const {
    if (m_bSky || m_pMesh == nullptr) return {0.0f, 0.0f, 0.0f};
    const CBoundBox& b = m_pMesh->m_Box;
    return {(b.min.x + b.max.x) / 2, (b.min.y + b.max.y) / 2, (b.min.z + b.max.z) / 2};
}

float CStaticViewApp::Size() const {
    if (m_bSky || m_pMesh == nullptr) return 1.0f;
    const CBoundBox& b = m_pMesh->m_Box;
    return std::max({b.max.x - b.min.x, b.max.y - b.min.y, b.max.z - b.min.z, 1.0f});
}

// The white material lets the light colours through unchanged. The ambient is packed into a colour
// with fractions cut off: 0.35, 0.38 and 0.45 become 89, 96 and 114, that is 0xFF596072.
void CStaticViewApp::SetSun() {
    // What the scene passes do around the static-object passes: light 0 is the sun, lighting on.
    D3DLIGHT8 sun{};
    sun.Type = D3DLIGHT_DIRECTIONAL;
    sun.Diffuse = {kSunColour.x, kSunColour.y, kSunColour.z, 1.0f};
    sun.Direction = {kSunDirection.x, kSunDirection.y, kSunDirection.z};
    (void)SetLight(0, &sun);
    (void)LightEnable(0, TRUE);
    D3DMATERIAL8 material{};
    material.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    material.Ambient = {1.0f, 1.0f, 1.0f, 1.0f};
    (void)SetMaterial(&material);
    (void)SetRenderState(D3DRS_AMBIENT, 0xFF000000u | static_cast<DWORD>(kAmbient.x * 255) << 16 |
                                            static_cast<DWORD>(kAmbient.y * 255) << 8 |
                                            static_cast<DWORD>(kAmbient.z * 255));
    (void)SetRenderState(D3DRS_LIGHTING, TRUE);
}

// Run after each pass so that blend, alpha test, cull and depth states set during it do not reach
// the next. Lighting is left alone, which keeps the sun on between the opaque and the alpha pass.
void CStaticViewApp::RestorePassStates() {
    (void)SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    (void)SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    (void)SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    (void)SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    (void)SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
    (void)SetRenderState(D3DRS_ALPHAREF, 0);
    (void)SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    (void)SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    (void)SetRenderState(D3DRS_ZENABLE, TRUE);
}

HRESULT CStaticViewApp::OnRenderFrame() {
    if (!m_pd3dDevice || m_pObject == nullptr) return E_FAIL;
    CVector3 vIgnored;
    (void)m_camera.UpdateMouseLook(&vIgnored, nullptr);
    SetupCamera(&m_camera);
    // Row 3 of the inverse view matrix is the camera's position in the world and row 2 its viewing
    // direction, so SetupCamera must have run for this frame.
    const CVector3 vEye(m_matInvView.m[3][0], m_matInvView.m[3][1], m_matInvView.m[3][2]);
    const CVector3 vView(m_matInvView.m[2][0], m_matInvView.m[2][1], m_matInvView.m[2][2]);
    (void)Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF304050u, 1.0f, 0);
    if (FAILED(BeginScene())) return E_FAIL;
    (void)SetTexture(0, nullptr);
    (void)SetTexture(1, nullptr);
    if (m_bSky) {
        // The sky moves with the eye and stays behind everything.
        auto* pSky = static_cast<CStandardMeshObject*>(m_pObject.get());
        // Centred on the eye, the box shows no parallax as the camera moves. With depth test and
        // writes off it needs no particular size, and the texture alone gives the colour.
        pSky->m_Transform.SetPosition(vEye.x, vEye.y, vEye.z);
        (void)SetRenderState(D3DRS_LIGHTING, FALSE);
        (void)SetRenderState(D3DRS_ZENABLE, FALSE);
        (void)SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
        (void)SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        (void)SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        (void)SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
        (void)pSky->Render(this, -1, -1);
        RestorePassStates();
    } else {
        if (auto* pTree = dynamic_cast<CTreeMeshObject*>(m_pObject.get())) {
            // Distance along the horizontal view direction, as the scene pass measures it.
            const CVector3 d = CVector3(vView.x, 0.0f, vView.z).Normalize();
            const CVector4 c = pTree->m_Transform.world.Transform(Centre());
            // Both points are projected on the flattened view direction and subtracted, so height
            // and pitch do not count. Looking along +z from z = -50 at a centre at z = 0 gives 0 -
            // (-50) = 50. It is set before the renderer draws.
            pTree->m_fCameraDistance = d.x * c.x + d.z * c.z - (d.x * vEye.x + d.z * vEye.z);
        }
        const CMatrix4 identity = CMatrix4::Identity();
        (void)SetTransform(D3DTS_WORLD, &identity);
        SetSun();
        (void)m_renderer.Render(this, &kAmbient, -1, -1);
        RestorePassStates();
        (void)m_renderer.SortAlphaObjects(&vEye, &vView);
        (void)m_renderer.RenderAlpha(this, &kAmbient, -1, -1);
        RestorePassStates();
        (void)SetRenderState(D3DRS_LIGHTING, FALSE);
    }
    (void)EndScene();
    // Counts finished frames; the early failures above do not reach it.
    ++m_nFramesDrawn;
    return 0;
}
