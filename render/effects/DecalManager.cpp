#include "render/effects/DecalManager.h"

#include <kv/d3d8/D3D8.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "Collision/scene/SceneItem.h"
#include "engine/camera/Camera.h"
#include "engine/file/DataFolders.h"
#include "engine/math/Matrix4.h"
#include "engine/renderer/Renderer.h"
#include "engine/services/GameGlobals.h"
#include "engine/texture/TextureManager.h"
#include "game/leveldata/LevelDrawables.h"
#include "game/options/GameOption.h"
#include "models/mesh/MeshNode.h"
#include "models/static/StandardMesh.h"
#include "models/static/StandardMeshObject.h"
#include "models/terrain/Terrain.h"
#include "render/effects/EffectRandom.h"

namespace {

constexpr int kDecalRootFolder = 0;
constexpr int kDecalTextureFolder = 2;
constexpr DWORD kDecalFvf = D3DFVF_XYZ | D3DFVF_TEX1;
// Below this length the cross product of the normal and the random vector gives no direction.
constexpr float kTangentFloor = 1e-3f;
constexpr int kTangentDraws = 4;

constexpr DecalKindRow kDecalKinds[CDecalManager::kKindCount] = {
    {"Decal\\Blood01.dds", 12.0f, 9.0f, 2500.0f},
    {"Decal\\Blood02.dds", 8.0f, 5.0f, 2500.0f},
    {"Decal\\Blood03.dds", 4.0f, 1.0f, 2500.0f},
    {"Decal\\unit_exp.dds", 100.0f, 80.0f, 4000.0f},
    {"Decal\\b_glass_a.dds", 2.0f, 1.85f, 1000.0f},
    {"Decal\\b_glass_b.dds", 2.0f, 1.85f, 1000.0f},
    {"Decal\\b_metal_a.dds", 2.0f, 1.85f, 1000.0f},
    {"Decal\\b_metal_b.dds", 2.0f, 1.85f, 1000.0f},
    {"Decal\\b_wood_a.dds", 2.0f, 1.85f, 1000.0f},
    {"Decal\\b_wood_b.dds", 2.0f, 1.85f, 1000.0f},
    {"Decal\\b_concrete_a.dds", 2.0f, 1.85f, 1000.0f},
    {"Decal\\b_concrete_b.dds", 2.0f, 1.85f, 1000.0f},
    {"Decal\\b_dirt_a.dds", 2.0f, 1.85f, 1000.0f},
    {"Decal\\b_dirt_b.dds", 2.0f, 1.85f, 1000.0f},
    {"Decal\\c_glass_a.dds", 50.0f, 35.0f, 4000.0f},
    {"Decal\\c_glass_b.dds", 50.0f, 35.0f, 4000.0f},
    {"Decal\\c_metal_a.dds", 50.0f, 35.0f, 4000.0f},
    {"Decal\\c_metal_b.dds", 50.0f, 35.0f, 4000.0f},
    {"Decal\\c_wood_a.dds", 50.0f, 35.0f, 4000.0f},
    {"Decal\\c_wood_b.dds", 50.0f, 35.0f, 4000.0f},
    {"Decal\\c_concrete_a.dds", 50.0f, 35.0f, 4000.0f},
    {"Decal\\c_concrete_b.dds", 50.0f, 35.0f, 4000.0f},
    {"Decal\\c_dirt_a.dds", 50.0f, 35.0f, 4000.0f},
    {"Decal\\c_dirt_b.dds", 50.0f, 35.0f, 4000.0f},
};

constexpr int kGlassOffset = 0;
constexpr int kMetalOffset = 2;
constexpr int kWoodOffset = 4;
constexpr int kConcreteOffset = 6;
constexpr int kDirtOffset = 8;

struct MaterialGroup {
    int nFirst, nLast;  // codes, inclusive
    int nOffset;
};
constexpr MaterialGroup kMaterialGroups[] = {
    {1, 1, kGlassOffset},     {105, 105, kGlassOffset}, {110, 111, kGlassOffset}, {114, 114, kGlassOffset},
    {101, 101, kMetalOffset}, {100, 100, kWoodOffset},  {0, 0, kDirtOffset},      {2, 11, kDirtOffset},
    {102, 104, kDirtOffset},  {112, 113, kDirtOffset},
};

bool IsFiniteDecalVector(const CVector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Stored mesh positions keep the up axis third; the world is y-up.
CVector3 DecalWorldAxes(const float v[3]) {
    return {v[0], v[2], v[1]};
}

const CMeshNode* FirstCollisionNode(const CSceneItem& surface, const CStandardMesh** ppMesh) {
    const auto* pObject = static_cast<const CStandardMeshObject*>(surface.owner);
    if (pObject == nullptr || pObject->m_pStandardMesh == nullptr) return nullptr;
    const CStandardMesh* pMesh = pObject->m_pStandardMesh;
    if (pMesh->m_Lods.empty() || pMesh->m_Lods.front() == nullptr) return nullptr;
    const CMeshNode* pNode = pMesh->m_Lods.front().get();
    if (pNode->m_pFaces == nullptr || pNode->m_pVertices == nullptr) return nullptr;
    *ppMesh = pMesh;
    return pNode;
}

// The patch of the terrain under the centre of the cell's box; null outside the grid.
const CTerrainPatch* DecalPatchOf(const CSceneItem& surface) {
    const CTerrain* pTerrain = surface.terrain;
    if (pTerrain == nullptr || pTerrain->patches.empty() || !(pTerrain->quadSize > 0.0f)) return nullptr;
    const float cx = (surface.min.x + surface.max.x) * 0.5f;
    const float cz = (surface.min.z + surface.max.z) * 0.5f;
    const float fColumn = cx / (pTerrain->quadSize * static_cast<float>(pTerrain->quadsX));
    const float fRow = cz / (pTerrain->quadSize * static_cast<float>(pTerrain->quadsZ));
    if (!(fColumn >= 0.0f) || !(fRow >= 0.0f) || fColumn >= static_cast<float>(pTerrain->patchesX) ||
        fRow >= static_cast<float>(pTerrain->patchesZ))
        return nullptr;
    const CTerrainPatch* pPatch = pTerrain->PatchAt(static_cast<int>(fRow), static_cast<int>(fColumn));
    return pPatch != nullptr && pPatch->heights != nullptr ? pPatch : nullptr;
}

bool SurfaceSeen(const CSceneItem& surface) {
    if (surface.kind == CSceneItem::kKindStandardMesh)
        return static_cast<const CStandardMeshObject*>(surface.owner)->m_nVisible != 0;
    if (surface.kind == CSceneItem::kKindTerrainCell)
        return static_cast<const TerrainCell*>(surface.owner)->visible != 0;
    return false;
}

std::uint32_t DecalByte(float f) {
    return static_cast<std::uint32_t>(std::clamp(f * 255.0f, 0.0f, 255.0f));
}

// Two unit tangents of the unit normal, turned about it by a random vector.
void DecalTangents(const CVector3& vNormal, CVector3& t1, CVector3& t2) {
    for (int i = 0; i < kTangentDraws; ++i) {
        const CVector3 c = vNormal.Cross(EffectScatter());
        if (c.LengthSq() >= kTangentFloor * kTangentFloor) {
            t1 = c.Normalize();
            t2 = vNormal.Cross(t1);
            return;
        }
    }
    // A fixed perpendicular: the normal crossed with the axis it leans on least.
    const CVector3 axis = std::fabs(vNormal.x) < 0.5f ? CVector3(1.0f, 0.0f, 0.0f) : CVector3(0.0f, 1.0f, 0.0f);
    t1 = vNormal.Cross(axis).Normalize();
    t2 = vNormal.Cross(t1);
}

}  // namespace

const DecalKindRow& DecalKindTableRow(int nKind) {
    return kDecalKinds[std::clamp(nKind, 0, CDecalManager::kKindCount - 1)];
}

int DecalGroupOffset(int nMaterial) {
    for (const MaterialGroup& g : kMaterialGroups)
        if (nMaterial >= g.nFirst && nMaterial <= g.nLast) return g.nOffset;
    return kConcreteOffset;
}

int ClipPolygonByPlane(const CVector3* pIn, int nIn, const CPlane& plane, CVector3* pOut, int nCapacity) {
    int nOut = 0;
    for (int i = 0; i < nIn; ++i) {
        const CVector3& a = pIn[i];
        const CVector3& b = pIn[(i + 1) % nIn];
        const float da = plane.DistanceToPoint(a);
        const float db = plane.DistanceToPoint(b);
        if (da >= 0.0f) {
            if (nOut >= nCapacity) return 0;
            pOut[nOut++] = a;
        }
        if ((da >= 0.0f) != (db >= 0.0f)) {
            if (nOut >= nCapacity) return 0;
            const float t = da / (da - db);
            pOut[nOut++] = a.Add(b.Subtract(a).Scale(t));
        }
    }
    return nOut;
}

CDecalManager::CDecalManager() = default;

CDecalManager::~CDecalManager() = default;

void CDecalManager::CreateBuffer(CRenderer* pRenderer) {
    auto pBuffer = std::make_unique<CVertexBuffer>();
    if (pRenderer != nullptr &&
        pRenderer->CreateVertexBuffer(kBufferBytes, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, kDecalFvf,
                                      D3DPOOL_DEFAULT, pBuffer.get()) == D3D_OK &&
        pBuffer->m_pBuffer != nullptr) {
        m_pVertexBuffer = std::move(pBuffer);
    } else {
        m_pVertexBuffer.reset();  // AddDecal answers -1 until a reset makes it
    }
}

void CDecalManager::LoadKind(CRenderer* pRenderer, CTextureManager* pTextures, DecalKind& kind,
                             const char* szFile, float fSize, float fMinSize, float fMaxDistance) {
    std::snprintf(kind.szFile, sizeof kind.szFile, "%s", szFile != nullptr ? szFile : "");
    kind.pTexture = pTextures != nullptr ? pTextures->GetTexture(pTextures->LoadTexture(pRenderer, kind.szFile))
                                         : nullptr;
    kind.fSize = fSize;
    kind.fMinSize = fMinSize;
    kind.fMaxDistance = fMaxDistance;
}

int CDecalManager::LoadTextures(CRenderer* pRenderer, CTextureManager* pTextures) {
    CreateBuffer(pRenderer);
    SetCurrentDataFolder(kDecalTextureFolder);
    for (int i = 0; i < kKindCount; ++i) {
        const DecalKindRow& row = kDecalKinds[i];
        LoadKind(pRenderer, pTextures, m_Kinds[i], row.szFile, row.fSize, row.fMinSize, row.fMaxDistance);
    }
    SetCurrentDataFolder(kDecalRootFolder);
    return 1;
}

std::int16_t CDecalManager::AddSurfaceDecal(const CVector3& vPosition, const CVector3& vNormal, int nFace,
                                            const CSceneItem* pSurface, int nBaseKind, int nMaterial,
                                            float fScale) {
    const int nKind = nBaseKind + kv_rand() % 2 + DecalGroupOffset(nMaterial);
    return static_cast<std::int16_t>(AddDecal(vPosition, vNormal, nFace, pSurface, nKind, fScale));
}

int CDecalManager::AddDecal(const CVector3& vPosition, const CVector3& vNormal, int nFace,
                            const CSceneItem* pSurface, int nKind, float fScale) {
    if (m_pVertexBuffer == nullptr) return -1;
    if (nKind < 0 || nKind >= kKindCount) return 0;
    if (nKind <= kLastBloodKind && g_Option.m_nEnableGore == 0) return 0;
    // A zero scale would divide the texture coordinates by 0; a normal without length gives no square.
    if (!(fScale > 0.0f) || !std::isfinite(fScale) || !IsFiniteDecalVector(vPosition) ||
        !IsFiniteDecalVector(vNormal) || vNormal.LengthSq() < 1e-12f)
        return 0;
    const DecalKind& kind = m_Kinds[nKind];
    const float r = EffectR();
    Square square;
    square.fHalfSize = ((1.0f - r) * kind.fMinSize + r * kind.fSize) * fScale;
    if (!(square.fHalfSize > 0.0f) || !std::isfinite(square.fHalfSize)) return 0;
    if (g_pCamera != nullptr) {
        const CVector3 vToEye = vPosition.Subtract(g_pCamera->m_vEye);
        if (std::sqrt(vToEye.LengthSq()) > kind.fMaxDistance) return 0;
    }
    square.vNormal = vNormal.Normalize();
    CVector3 t1, t2;
    DecalTangents(square.vNormal, t1, t2);
    const float s = square.fHalfSize;
    const CVector3 axes[4] = {t1, t1.Negate(), t2, t2.Negate()};
    for (int i = 0; i < 4; ++i)
        square.planes[i] = CPlane(axes[i].x, axes[i].y, axes[i].z, s - axes[i].Dot(vPosition));
    square.nKind = nKind;
    square.fLife = kLife;
    if (pSurface != nullptr) Build(nFace, square, *pSurface);
    return 1;
}

void CDecalManager::Build(int nFace, const Square& square, const CSceneItem& surface) {
    // The faces a decal may spread over: the first node's faces of a standard mesh, the patch's
    // triangles of a terrain cell; none on any other surface.
    SpreadSurface spread;
    spread.pItem = &surface;
    if (surface.kind == CSceneItem::kKindStandardMesh) {
        spread.pNode = FirstCollisionNode(surface, &spread.pMesh);
        if (spread.pNode == nullptr) return;
        spread.nFaces = std::max(spread.pNode->m_nFaceCount, 0);
    } else if (surface.kind == CSceneItem::kKindTerrainCell) {
        spread.pPatch = DecalPatchOf(surface);
        if (spread.pPatch == nullptr) return;
        spread.nFaces = 2 * surface.terrain->quadsX * surface.terrain->quadsZ;
    }
    const int nFaces = spread.nFaces;
    if (nFace < 0 || nFace >= nFaces) return;
    if (m_VisitStamps.size() < static_cast<std::size_t>(nFaces))
        m_VisitStamps.resize(static_cast<std::size_t>(nFaces), 0);
    if (++m_nVisitStamp == 0) {  // the stamps went round: every old mark must go
        std::fill(m_VisitStamps.begin(), m_VisitStamps.end(), 0u);
        m_nVisitStamp = 1;
    }
    m_Stack.clear();
    Spread first{nFace, {-1, -1, -1}, 0};
    if (BuildOnFace(nFace, square, spread, first.neighbours) < 0) return;
    m_VisitStamps[static_cast<std::size_t>(nFace)] = m_nVisitStamp;
    m_Stack.push_back(first);
    // Depth first over the neighbours in table order, each face built at most once.
    while (!m_Stack.empty()) {
        Spread& top = m_Stack.back();
        if (top.nNext >= 3) {
            m_Stack.pop_back();
            continue;
        }
        const int n = top.neighbours[top.nNext++];
        if (n < 0 || n >= nFaces || m_VisitStamps[static_cast<std::size_t>(n)] == m_nVisitStamp) continue;
        Spread next{n, {-1, -1, -1}, 0};
        if (BuildOnFace(n, square, spread, next.neighbours) < 0) continue;
        m_VisitStamps[static_cast<std::size_t>(n)] = m_nVisitStamp;
        m_Stack.push_back(next);
    }
}

int CDecalManager::BuildOnFace(int nFace, const Square& square, const SpreadSurface& spread,
                              int neighbours[3]) {
    CVector3 a[kMaxPolygonPoints];
    CVector3 b[kMaxPolygonPoints];
    const CSceneItem& surface = *spread.pItem;
    if (spread.pNode != nullptr) {
        const CMeshNode* pNode = spread.pNode;
        if (nFace < 0 || nFace >= pNode->m_nFaceCount) return -1;
        const MeshFace& face = pNode->m_pFaces[nFace];
        const std::uint16_t corners[3] = {face.a, face.b, face.c};
        const CMatrix4& world = static_cast<const CStandardMeshObject*>(surface.owner)->m_Transform.world;
        for (int i = 0; i < 3; ++i) {
            if (corners[i] >= pNode->m_nVertexCount) return -1;
            const CVector4 p = world.Transform(DecalWorldAxes(pNode->m_pVertices[corners[i]].position));
            a[i] = CVector3(p.x, p.y, p.z);
        }
        const CFaceAdjacency* pAdjacency = spread.pMesh->m_pAdjacency.get();
        for (int e = 0; e < 3; ++e)
            neighbours[e] = pAdjacency != nullptr && nFace < pAdjacency->GetFaceCount()
                                ? pAdjacency->m_Neighbours[static_cast<std::size_t>(nFace)][static_cast<std::size_t>(e)]
                                : -1;
    } else if (spread.pPatch != nullptr) {
        const CTerrainPatch* pPatch = spread.pPatch;
        const int w = surface.terrain->quadsX;
        const int nFaces = spread.nFaces;
        if (nFace < 0 || nFace >= nFaces) return -1;
        const int nQuad = nFace / 2;
        const int col = nQuad % w, row = nQuad / w;
        const float q = surface.terrain->quadSize;
        auto corner = [&](int x, int z) {
            return CVector3(static_cast<float>(x) * q, pPatch->HeightAt(x, z), static_cast<float>(z) * q)
                .Add(pPatch->origin);
        };
        if (nFace % 2 == 0) {
            a[0] = corner(col, row);
            a[1] = corner(col, row + 1);
            a[2] = corner(col + 1, row);
            neighbours[0] = nFace + 1;
            neighbours[1] = nFace - 1;
            neighbours[2] = nFace + 1 - 2 * w;
        } else {
            a[0] = corner(col + 1, row);
            a[1] = corner(col, row + 1);
            a[2] = corner(col + 1, row + 1);
            neighbours[0] = nFace + 1;
            neighbours[1] = nFace - 1;
            neighbours[2] = nFace - 1 + 2 * w;
        }
        // The spreading never leaves the patch.
        for (int e = 0; e < 3; ++e)
            if (neighbours[e] < 0 || neighbours[e] >= nFaces) neighbours[e] = -1;
    } else {
        return -1;
    }

    CVector3* pIn = a;
    CVector3* pOut = b;
    int n = 3;
    for (const CPlane& plane : square.planes) {
        n = ClipPolygonByPlane(pIn, n, plane, pOut, kMaxPolygonPoints);
        if (n < 3) return -1;  // nothing, or a point or an edge that would draw nothing
        std::swap(pIn, pOut);
    }
    const int nFirst = WriteFan(pIn, n, square);
    if (nFirst < 0) return -1;
    // An older decal whose range the new vertices overwrote would draw them: it goes now. The
    // decals written since the ring restarted lie before the new range.
    m_List.Add(Decal{nFirst, n, square.nKind, square.fLife, &surface});
    return 1;
}

int CDecalManager::WriteFan(const CVector3* pPoints, int nPoints, const Square& square) {
    const std::int32_t nFirst = m_List.Place(nPoints);
    BYTE* pData = nullptr;
    if (m_pVertexBuffer->Lock(static_cast<UINT>(nFirst * kVertexSize), static_cast<UINT>(nPoints * kVertexSize),
                              &pData, 0) != D3D_OK ||
        pData == nullptr)
        return -1;
    const float fInvSpan = 1.0f / (2.0f * square.fHalfSize);
    for (int i = 0; i < nPoints; ++i) {
        const CVector3& p = pPoints[i];
        const CVector3 lifted = p.Add(square.vNormal.Scale(kLift));
        const float u = std::clamp(std::fabs(square.planes[0].DistanceToPoint(p)) * fInvSpan, 0.0f, 1.0f);
        const float v = std::clamp(std::fabs(square.planes[2].DistanceToPoint(p)) * fInvSpan, 0.0f, 1.0f);
        const float vertex[5] = {lifted.x, lifted.y, lifted.z, u, v};
        std::memcpy(pData, vertex, sizeof vertex);
        pData += kVertexSize;
    }
    (void)m_pVertexBuffer->Unlock();
    return nFirst;
}

int CDecalManager::Update(float fFrameTime) {
    m_List.Age(fFrameTime);
    return 1;
}

int CDecalManager::Render(CRenderer* pRenderer) {
    if (pRenderer == nullptr || m_pVertexBuffer == nullptr || m_List.Items().empty()) return 0;
    CRenderer& r = *pRenderer;
    // The picture reaches the draw through stage 0's second colour argument; the level's passes
    // leave it reading the texture, and a caller that did not gets its own value back.
    DWORD dwCallerArg2 = D3DTA_TEXTURE;
    if (r.m_pd3dDevice != nullptr) (void)r.m_pd3dDevice->GetTextureStageState(0, D3DTSS_COLORARG2, &dwCallerArg2);
    (void)r.SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
    (void)r.SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TEXTURE);
    (void)r.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE2X);
    (void)r.SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TFACTOR);
    (void)r.SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    (void)r.SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_TEXTURE);
    (void)r.SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    (void)r.SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    (void)r.SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    (void)r.SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    (void)r.SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    (void)r.SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    (void)r.SetRenderState(D3DRS_ZBIAS, 2);
    (void)r.SetTexture(1, nullptr);
    (void)r.SetStreamSource(0, m_pVertexBuffer.get(), kVertexSize);
    (void)r.SetVertexShader(kDecalFvf);
    const CMatrix4 identity = CMatrix4::Identity();
    (void)r.SetTransform(D3DTS_WORLD, &identity);

    const std::uint32_t dwAmbient = DecalByte(g_vGlobalAmbient.x) << 16 | DecalByte(g_vGlobalAmbient.y) << 8 |
                                    DecalByte(g_vGlobalAmbient.z);
    int nTriangles = 0;
    for (const Decal& decal : m_List.Items()) {
        if (decal.fLife < 0.0f || decal.nVertexCount < 3) continue;
        if (decal.pSurface == nullptr || !SurfaceSeen(*decal.pSurface)) continue;
        (void)r.SetTexture(0, m_Kinds[decal.nKind].pTexture);
        (void)r.SetRenderState(D3DRS_TEXTUREFACTOR, DecalByte(std::min(decal.fLife, 1.0f)) << 24 | dwAmbient);
        const int nFan = decal.nVertexCount - 2;
        (void)r.DrawPrimitive(D3DPT_TRIANGLEFAN, static_cast<UINT>(decal.nFirstVertex), static_cast<UINT>(nFan));
        nTriangles += nFan;
    }

    (void)r.SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_CURRENT);
    (void)r.SetTextureStageState(0, D3DTSS_COLORARG2, dwCallerArg2);
    (void)r.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    (void)r.SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_CURRENT);
    (void)r.SetRenderState(D3DRS_ZBIAS, 0);
    (void)r.SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    return nTriangles;
}

int CDecalManager::InvalidateDeviceObjects(CRenderer*) {
    m_pVertexBuffer.reset();
    RemoveAll();
    return 1;
}

int CDecalManager::RestoreDeviceObjects(CRenderer* pRenderer) {
    CreateBuffer(pRenderer);
    return 1;
}

void CDecalManager::RemoveAll() {
    m_List.Clear();
}
