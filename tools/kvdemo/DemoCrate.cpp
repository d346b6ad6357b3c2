/*
 * Loads one static mesh from the data folders, lights it once while writing it into vertex and
 * index buffers, and then draws those buffers each frame. Create goes from file to mesh to object
 * to buffers, and each stage needs the one before it. A failure at a later stage releases
 * everything, so the object pointer also tells Draw whether there is something to draw. The
 * current data folder is shared state that Create switches while it reads and sets back to the
 * root folder.
 */
#include "tools/kvdemo/DemoCrate.h"

#include <cstdint>

#include "engine/file/DataAccess.h"
#include "engine/file/DataFolders.h"
#include "engine/renderer/Renderer.h"
#include "models/static/StandardMesh.h"
#include "models/static/StandardMeshObject.h"

namespace {

constexpr int kCrateRootFolder = 0;
constexpr int kCrateTextureFolder = 2;
constexpr int kCrateStaticMeshFolder = 6;

// The crate's sun: from above and in front, over a cool ambient.
const CVector3 kCrateSunDirection(-0.4f, -0.8f, 0.45f);
const CVector3 kCrateSunColour(0.85f, 0.8f, 0.7f);
// Used for the baked lighting and for the device's ambient state, where each channel is cut to a
// byte: 0.35, 0.38 and 0.45 give 89, 96 and 114, packed as 0xFF596072.
const CVector3 kCrateAmbient(0.35f, 0.38f, 0.45f);

}  // namespace

// Constructor and destructor are defined here because the header only forward-declares the mesh
// types that the unique_ptr members must be able to delete.
CDemoCrate::CDemoCrate() = default;

CDemoCrate::~CDemoCrate() {
    Release();
}

bool CDemoCrate::Create(CRenderer* pRenderer, CTextureManager* pTextures, const CVector3& vPosition, FILE* pLog) {
    Release();
    SetCurrentDataFolder(kCrateStaticMeshFolder);
    CDataFile* pFile = OpenDataFile("StandardMesh\\kv_crate.smf");
    if (pFile == nullptr) {
        std::fprintf(pLog, "kvdemo: the demo crate's mesh is missing\n");
        SetCurrentDataFolder(kCrateRootFolder);
        return false;
    }
    // The materials find their textures in the Texture folder.
    SetCurrentDataFolder(kCrateTextureFolder);
    m_pMesh = std::make_unique<CStandardMesh>();
    const int nLoaded = m_pMesh->Load(pFile->m_pStream, pRenderer, pTextures, 0);
    SetCurrentDataFolder(kCrateStaticMeshFolder);
    // Closed whether or not the load worked; nLoaded is judged afterwards.
    CloseDataFile(pFile);
    SetCurrentDataFolder(kCrateRootFolder);
    int nVertices = 0, nIndices = 0;
    if (nLoaded == 1) {
        m_pObject = std::make_unique<CStandardMeshObject>(m_pMesh.get());
        m_pObject->m_Transform.SetPosition(vPosition.x, vPosition.y, vPosition.z);
        m_pObject->m_nVisible = 1;
    }
    // The order of the tests matters: a failed load leaves the object null, and GetGeometrySize
    // must fill both counts before they size the buffers. It reports success as 1, while the
    // renderer's Create reports it as 0.
    if (!m_pObject || m_pObject->GetGeometrySize(&nVertices, &nIndices) != 1 || nVertices <= 0 || nIndices <= 0 ||
        m_renderer.Create(pRenderer, kStaticVertexFormat, sizeof(StaticVertex), nVertices, 2, nIndices) != 0) {
        std::fprintf(pLog, "kvdemo: the demo crate cannot be drawn\n");
        Release();
        return false;
    }
    BYTE* pVertexBytes = nullptr;
    BYTE* pIndexBytes = nullptr;
    if (FAILED(m_renderer.Lock(&pVertexBytes, &pIndexBytes))) {
        Release();
        return false;
    }
    auto* pV = reinterpret_cast<StaticVertex*>(pVertexBytes);
    // Indices are 16 bits wide, so a vertex number can't exceed 65535.
    auto* pI = reinterpret_cast<std::uint16_t*>(pIndexBytes);
    (void)m_pObject->CalcLighting(&kCrateSunDirection, &kCrateAmbient, &kCrateSunColour, nullptr);
    (void)m_pObject->FillBuffers(0, pV, 0, pI, &m_renderer, 0);
    (void)m_renderer.Unlock();
    return true;
}

void CDemoCrate::Draw(CRenderer& renderer) {
    if (!m_pObject) return;
    D3DLIGHT8 sun{};
    sun.Type = D3DLIGHT_DIRECTIONAL;
    sun.Diffuse = {kCrateSunColour.x, kCrateSunColour.y, kCrateSunColour.z, 1.0f};
    sun.Direction = {kCrateSunDirection.x, kCrateSunDirection.y, kCrateSunDirection.z};
    (void)renderer.SetLight(0, &sun);
    (void)renderer.LightEnable(0, TRUE);
    // White passes the sun and ambient colours through unscaled.
    D3DMATERIAL8 material{};
    material.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    material.Ambient = {1.0f, 1.0f, 1.0f, 1.0f};
    (void)renderer.SetMaterial(&material);
    (void)renderer.SetRenderState(D3DRS_AMBIENT, 0xFF000000u | static_cast<DWORD>(kCrateAmbient.x * 255) << 16 |
                                                     static_cast<DWORD>(kCrateAmbient.y * 255) << 8 |
                                                     static_cast<DWORD>(kCrateAmbient.z * 255));
    (void)renderer.SetRenderState(D3DRS_LIGHTING, TRUE);
    // The position went into the object's transform before the buffers were filled, so no world
    // offset is added here.
    const CMatrix4 identity = CMatrix4::Identity();
    (void)renderer.SetTransform(D3DTS_WORLD, &identity);
    (void)m_renderer.Render(&renderer, &kCrateAmbient, -1, -1);
    (void)renderer.SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    (void)renderer.SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    (void)renderer.SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    (void)renderer.SetRenderState(D3DRS_ZENABLE, TRUE);
    (void)renderer.SetTexture(1, nullptr);
    (void)renderer.SetRenderState(D3DRS_LIGHTING, FALSE);
}

// Drops the object before the mesh whose raw pointer it was built with. It must bear repeated
// calls, as Create starts with it.
void CDemoCrate::Release() {
    m_renderer.Release();
    m_pObject.reset();
    m_pMesh.reset();
}
