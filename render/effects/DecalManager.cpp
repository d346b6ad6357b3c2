/*
 * Places, ages and draws decals whose triangles are cut from the surface they lie on. AddDecal
 * checks a request, picks a random size and turn and makes four bounding planes. BuildSquare then
 * walks from the hit face to its neighbours, ClipFace cuts each face into member scratch arrays,
 * and WriteFans copies these into the vertex ring and enters each fan in m_List, from which Render
 * draws. Because the scratch arrays, clip buffers and visit stamps are shared members, one decal
 * must be finished before the next begins. LoadTextures has to run first, as it makes the ring and
 * fills the kinds; after a device reset RestoreDeviceObjects makes the ring again.
 */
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
#include "models/static/StandardMeshObject.h"
#include "models/terrain/Terrain.h"
#include "render/effects/DecalSurface.h"
#include "render/effects/EffectRandom.h"

namespace {

constexpr int kDecalRootFolder = 0;
constexpr int kDecalTextureFolder = 2;
// Three position floats and two texture floats, 5 x 4 = 20 bytes: this must agree with kVertexSize
// and with the layout of RingVertex.
constexpr DWORD kDecalFvf = D3DFVF_XYZ | D3DFVF_TEX1;
// Below this length the cross product of the normal and the random vector gives no direction.
constexpr float kTangentFloor = 1e-3f;
// Random tries DecalTangents makes before it falls back to a fixed direction, so the loop always
// ends.
constexpr int kTangentDraws = 4;

// The row index is the kind number, so the order is fixed by kBulletHoleBase, kScorchBase,
// kLastBloodKind and the group offsets. A metal bullet hole is 4 + 2 = row 6 or 7, a dirt scorch
// mark 14 + 8 = row 22 or 23. After the name come the largest half-size, the smallest, and the
// greatest distance from the eye.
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

// The offsets go up in twos because each group holds an a and a b picture, between which
// AddSurfaceDecal picks at random.
constexpr int kGlassOffset = 0;
constexpr int kMetalOffset = 2;
constexpr int kWoodOffset = 4;
constexpr int kConcreteOffset = 6;
constexpr int kDirtOffset = 8;

struct MaterialGroup {
    int nFirst, nLast;  // codes, inclusive
    int nOffset;
};
// The ranges do not overlap, so their order does not matter. Codes in none of them, such as 12 or
// 106, get the concrete group from DecalGroupOffset.
constexpr MaterialGroup kMaterialGroups[] = {
    {1, 1, kGlassOffset},     {105, 105, kGlassOffset}, {110, 111, kGlassOffset}, {114, 114, kGlassOffset},
    {101, 101, kMetalOffset}, {100, 100, kWoodOffset},  {0, 0, kDirtOffset},      {2, 11, kDirtOffset},
    {102, 104, kDirtOffset},  {112, 113, kDirtOffset},
};

bool IsFiniteDecalVector(const CVector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The kind decides which type owner is cast to, so it must be tested before the cast. An item of
// another kind counts as unseen and its decals are not drawn.
bool SurfaceSeen(const CSceneItem& surface) {
    if (surface.kind == CSceneItem::kKindStandardMesh)
        return static_cast<const CStandardMeshObject*>(surface.owner)->m_nVisible != 0;
    if (surface.kind == CSceneItem::kKindTerrainCell)
        return static_cast<const TerrainCell*>(surface.owner)->visible != 0;
    return false;
}

// Clamped before the cast, since converting a float outside the integer's range is undefined. The
// fraction is dropped: 0.5 gives 127.
std::uint32_t DecalByte(float f) {
    return static_cast<std::uint32_t>(std::clamp(f * 255.0f, 0.0f, 255.0f));
}

// Two unit tangents of the unit normal, turned about it by a random vector.
void DecalTangents(const CVector3& vNormal, CVector3& t1, CVector3& t2) {
    for (int i = 0; i < kTangentDraws; ++i) {
        // A random vector almost parallel to the normal gives a very short product whose direction
        // is mostly rounding error, so it is drawn again.
        const CVector3 c = vNormal.Cross(EffectScatter());
        if (c.LengthSq() >= kTangentFloor * kTangentFloor) {
            t1 = c.Normalize();
            // The normal and t1 are perpendicular unit vectors, so this product already has length
            // 1.
            t2 = vNormal.Cross(t1);
            return;
        }
    }
    // A fixed perpendicular: the normal crossed with the axis it leans on least.
    const CVector3 axis = std::fabs(vNormal.x) < 0.5f ? CVector3(1.0f, 0.0f, 0.0f) : CVector3(0.0f, 1.0f, 0.0f);
    // For a unit normal the product cannot vanish: with |x| below 0.5 the X axis leaves a length
    // of at least 0.86, otherwise |y| is at most 0.87 and the Y axis leaves at least 0.5.
    t1 = vNormal.Cross(axis).Normalize();
    t2 = vNormal.Cross(t1);
}

}  // namespace

// Out-of-range kinds are pulled to the nearest row: -3 reads row 0 and 30 reads row 23.
const DecalKindRow& DecalKindTableRow(int nKind) {
    return kDecalKinds[std::clamp(nKind, 0, CDecalManager::kKindCount - 1)];
}

int DecalGroupOffset(int nMaterial) {
    for (const MaterialGroup& g : kMaterialGroups)
        if (nMaterial >= g.nFirst && nMaterial <= g.nLast) return g.nOffset;
    return kConcreteOffset;
}

// Walks the edges a to b, writing a when it is on the kept side and then the point where the edge
// crosses the plane. pOut must not overlap pIn, which is still being read. A convex polygon gains
// at most one point per plane, so a triangle cut by four planes needs at most 3 + 4 = 7 places.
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
            // The two distances lie on different sides, so the divisor is not 0. With da = 3 and
            // db = -1, t is 0.75, three quarters of the way to b.
            const float t = da / (da - db);
            pOut[nOut++] = a.Add(b.Subtract(a).Scale(t));
        }
    }
    return nOut;
}

CDecalManager::CDecalManager() = default;

CDecalManager::~CDecalManager() = default;

// The new buffer is held locally until creation has succeeded. On failure the member is emptied,
// so a null m_pVertexBuffer is the one sign of a missing ring that the other methods test.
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
    // A null name becomes an empty one. The texture is loaded by the stored name, so a name over
    // 127 characters is looked up in its cut form.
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

// With base 4 and material 101 the kind is 4 + 0 or 1 + 2, thus 6 or 7. AddDecal answers -1, 0 or
// 1, which fits the narrower return type.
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
    // Blends between the kind's two sizes, then scales. Kind 4 with r = 0.5 and scale 2 gives
    // (0.925 + 1.0) x 2 = 3.85.
    const float fHalfSize = ((1.0f - r) * kind.fMinSize + r * kind.fSize) * fScale;
    // ClipFace divides by the half-size. This also refuses a kind whose sizes are still 0 because
    // LoadTextures has not run, and a product that overflowed.
    if (!(fHalfSize > 0.0f) || !std::isfinite(fHalfSize)) return 0;
    // Without a camera the distance limit is not applied.
    if (g_pCamera != nullptr) {
        const CVector3 vToEye = vPosition.Subtract(g_pCamera->m_vEye);
        if (std::sqrt(vToEye.LengthSq()) > kind.fMaxDistance) return 0;
    }
    const CVector3 vUnit = vNormal.Normalize();
    CVector3 t1, t2;
    DecalTangents(vUnit, t1, t2);
    const DecalSquare square = MakeDecalSquare(vPosition, vUnit, t1, t2, fHalfSize, nKind, kLife);
    if (pSurface != nullptr) BuildSquare(nFace, square, *pSurface);
    return 1;
}

DecalSquare MakeDecalSquare(const CVector3& vPosition, const CVector3& vNormal, const CVector3& t1,
                            const CVector3& t2, float fHalfSize, int nKind, float fLife) {
    DecalSquare square;
    const CVector3 axes[4] = {t1, t1.Negate(), t2, t2.Negate()};
    // A plane's value is fHalfSize plus the distance from the centre along its axis. For t1 = (1,
    // 0, 0), centre x = 10 and half-size 2 the first plane gives 0 at x = 8, 2 at the centre and 4
    // at x = 12. No plane limits the square along the normal, so its reach in depth depends on
    // which faces are connected.
    for (int i = 0; i < 4; ++i)
        square.planes[i] = CPlane(axes[i].x, axes[i].y, axes[i].z, fHalfSize - axes[i].Dot(vPosition));
    square.vNormal = vNormal;
    square.fHalfSize = fHalfSize;
    square.nKind = nKind;
    square.fLife = fLife;
    return square;
}

// Flood fill with its own stack instead of recursion, so a surface with many small faces cannot
// exhaust the call stack. Fans are gathered first and written at the end, which lets WriteFans
// lock the ring once for several.
void CDecalManager::BuildSquare(int nFace, const DecalSquare& square, const CSceneItem& surface) {
    if (m_pVertexBuffer == nullptr) return;
    DecalSurface spread;
    if (!FindDecalSurface(surface, spread)) return;
    const int nFaces = spread.nFaces;
    if (nFace < 0 || nFace >= nFaces) return;
    // The array is shared by surfaces of different sizes and only grows. New entries hold 0, a
    // value the current stamp never keeps, so they read as not visited.
    if (m_VisitStamps.size() < static_cast<std::size_t>(nFaces))
        m_VisitStamps.resize(static_cast<std::size_t>(nFaces), 0);
    if (++m_nVisitStamp == 0) {  // the stamps went round: every old mark must go
        std::fill(m_VisitStamps.begin(), m_VisitStamps.end(), 0u);
        m_nVisitStamp = 1;
    }
    m_Stack.clear();
    m_FanVertices.clear();
    m_FanSizes.clear();
    // A face is clipped once: one that kept nothing would keep nothing from any other neighbour.
    m_VisitStamps[static_cast<std::size_t>(nFace)] = m_nVisitStamp;
    Spread first{nFace, {-1, -1, -1}, 0};
    // When the hit face itself keeps nothing the walk does not start, even if a neighbour lies
    // inside the square.
    if (!ClipFace(nFace, square, spread, first.neighbours)) return;
    m_Stack.push_back(first);
    // Depth first over the neighbours in table order.
    while (!m_Stack.empty()) {
        // The push_back below may move the stack's storage, so top must not be used after it.
        // nNext is advanced before that, and the face resumes at its next neighbour once the
        // pushed one is done.
        Spread& top = m_Stack.back();
        if (top.nNext >= 3) {
            m_Stack.pop_back();
            continue;
        }
        const int n = top.neighbours[top.nNext++];
        if (n < 0 || n >= nFaces || m_VisitStamps[static_cast<std::size_t>(n)] == m_nVisitStamp) continue;
        // Marked before clipping, so a face reached again from another neighbour is not cut and
        // drawn twice.
        m_VisitStamps[static_cast<std::size_t>(n)] = m_nVisitStamp;
        Spread next{n, {-1, -1, -1}, 0};
        // Only a face that kept something is pushed, which stops the walk at the square's border.
        if (ClipFace(n, square, spread, next.neighbours)) m_Stack.push_back(next);
    }
    WriteFans(square, surface);
}

bool CDecalManager::ClipFace(int nFace, const DecalSquare& square, const DecalSurface& surface, int neighbours[3]) {
    CVector3* pIn = m_Clip[0];
    CVector3* pOut = m_Clip[1];
    if (!DecalFaceTriangle(surface, nFace, pIn, neighbours)) return false;
    // While the triangle lies wholly on the kept side of the planes the clipping would copy it
    // unchanged; wholly on the far side of one it would leave nothing. Only a plane across it clips.
    int nPlane = 0;
    for (; nPlane < 4; ++nPlane) {
        const CPlane& plane = square.planes[nPlane];
        const float d0 = plane.DistanceToPoint(pIn[0]);
        const float d1 = plane.DistanceToPoint(pIn[1]);
        const float d2 = plane.DistanceToPoint(pIn[2]);
        if (d0 < 0.0f && d1 < 0.0f && d2 < 0.0f) return false;
        if (!(d0 >= 0.0f && d1 >= 0.0f && d2 >= 0.0f)) break;
    }
    int n = 3;
    // Clipping resumes at the first plane that cuts the triangle. The planes before it need no
    // second look, because clipping only makes the polygon smaller. If no plane cut it, nPlane is
    // 4 and the triangle goes on unchanged.
    for (; nPlane < 4; ++nPlane) {
        n = ClipPolygonByPlane(pIn, n, square.planes[nPlane], pOut, kMaxPolygonPoints);
        if (n < 3) return false;  // nothing, or a point or an edge that would draw nothing
        // The result becomes the next input, so after the loop pIn holds the final polygon,
        // whichever buffer that is.
        std::swap(pIn, pOut);
    }
    // Planes 0 and 2 run from 0 at one edge to twice the half-size at the opposite one, so this
    // factor maps them to 0 to 1. With half-size 2 the centre gives 2 x 0.25 = 0.5. The clamp
    // below absorbs rounding at the edges.
    const float fInvSpan = 1.0f / (2.0f * square.fHalfSize);
    for (int i = 0; i < n; ++i) {
        const CVector3& p = pIn[i];
        // Every face is lifted along the square's normal rather than its own, so corners shared by
        // neighbouring faces stay together.
        const CVector3 lifted = p.Add(square.vNormal.Scale(kLift));
        const float u = std::clamp(std::fabs(square.planes[0].DistanceToPoint(p)) * fInvSpan, 0.0f, 1.0f);
        const float v = std::clamp(std::fabs(square.planes[2].DistanceToPoint(p)) * fInvSpan, 0.0f, 1.0f);
        m_FanVertices.push_back(RingVertex{{lifted.x, lifted.y, lifted.z, u, v}});
    }
    m_FanSizes.push_back(n);
    return true;
}

void CDecalManager::WriteFans(const DecalSquare& square, const CSceneItem& surface) {
    const RingVertex* pVertices = m_FanVertices.data();
    for (std::size_t i = 0; i < m_FanSizes.size();) {
        // The fans that follow this one in the ring until it would restart: one lock for all.
        const std::int32_t nFirst = m_List.Place(m_FanSizes[i]);
        std::int32_t nRun = 0;
        std::size_t j = i;
        // With nFirst = 23990 and fans of 5, 4 and 6 vertices the run takes two and ends at 23999,
        // as the third would reach 24005. The next round then asks Place again, which depends on
        // the Add calls below having listed this run.
        for (; j < m_FanSizes.size() && nFirst + nRun + m_FanSizes[j] <= kMaxVertices; ++j) nRun += m_FanSizes[j];
        BYTE* pData = nullptr;
        // Flags of 0 keep the rest of the buffer, from which older decals are still drawn. If the
        // lock fails, runs already written stay listed and the remaining fans are dropped, so no
        // decal is listed without its vertices.
        if (m_pVertexBuffer->Lock(static_cast<UINT>(nFirst * kVertexSize), static_cast<UINT>(nRun * kVertexSize),
                                  &pData, 0) != D3D_OK ||
            pData == nullptr)
            return;
        std::memcpy(pData, pVertices, static_cast<std::size_t>(nRun) * sizeof(RingVertex));
        (void)m_pVertexBuffer->Unlock();
        pVertices += nRun;
        // An older decal whose range the new vertices overwrote would draw them: it goes now. The
        // decals written since the ring restarted lie before the new range.
        for (std::int32_t nAt = nFirst; i < j; nAt += m_FanSizes[i++])
            m_List.Add(Decal{nAt, m_FanSizes[i], square.nKind, square.fLife, &surface});
    }
}

int CDecalManager::Update(float fFrameTime) {
    m_List.Age(fFrameTime);
    return 1;
}

int CDecalManager::Render(CRenderer* pRenderer) {
    // Leaves before any device state is touched.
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
    // The ring holds world positions, so the world matrix must not move them again.
    const CMatrix4 identity = CMatrix4::Identity();
    (void)r.SetTransform(D3DTS_WORLD, &identity);

    // The texture factor is alpha, red, green, blue from the top byte down. Each decal adds its
    // alpha in the loop: a life of 1 or more gives 255, a life of 0.25 gives 63.
    const std::uint32_t dwAmbient = DecalByte(g_vGlobalAmbient.x) << 16 | DecalByte(g_vGlobalAmbient.y) << 8 |
                                    DecalByte(g_vGlobalAmbient.z);
    int nTriangles = 0;
    // Oldest first, so where decals overlap the newer one is blended on top.
    for (const Decal& decal : m_List.Items()) {
        if (decal.fLife < 0.0f || decal.nVertexCount < 3) continue;
        if (decal.pSurface == nullptr || !SurfaceSeen(*decal.pSurface)) continue;
        (void)r.SetTexture(0, m_Kinds[decal.nKind].pTexture);
        (void)r.SetRenderState(D3DRS_TEXTUREFACTOR, DecalByte(std::min(decal.fLife, 1.0f)) << 24 | dwAmbient);
        // A fan of n vertices has n - 2 triangles: 7 vertices make 5. DrawPrimitive takes this
        // count, not the number of vertices.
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
    // Blending stays on, alpha testing off and the world matrix at identity; later drawing has to
    // set what it needs.
    return nTriangles;
}

// Direct3D 8 cannot reset the device while a default-pool buffer exists. The list is emptied with
// it, since its entries index vertices that are gone.
int CDecalManager::InvalidateDeviceObjects(CRenderer*) {
    m_pVertexBuffer.reset();
    RemoveAll();
    return 1;
}

// Returns 1 even when creation fails; AddDecal then shows the failure by answering -1.
int CDecalManager::RestoreDeviceObjects(CRenderer* pRenderer) {
    CreateBuffer(pRenderer);
    return 1;
}

void CDecalManager::RemoveAll() {
    m_List.Clear();
}
