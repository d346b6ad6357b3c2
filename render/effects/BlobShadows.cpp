/*
 * Darkens the level triangles around a caster to show its shadow, and owns the shared objects this
 * needs. A draw queries the scene tree around the caster, copies the sun-facing triangles into one
 * global vertex array, limits them with two clip planes and submits them in a single call.
 * InitBlobShadows must run before drawing and ReleaseBlobShadows ends the objects' lives; the
 * invalidate and restore pair touches only the shadow map's targets.
 */
#include "render/effects/BlobShadows.h"

#include <kv/d3d8/D3D8.h>

#include <algorithm>
#include <cmath>

#include "Collision/scene/SceneHirerachyTree.h"
#include "engine/file/DataFolders.h"
#include "engine/renderer/Renderer.h"
#include "game/leveldata/LevelDrawables.h"
#include "game/services/GameRenderer.h"
#include "models/shadow/BlobShadow.h"
#include "models/shadow/ShadowMap.h"
#include "render/effects/Effects.h"

BlobReceiverVertex* g_pBlobReceivers = nullptr;
CShadowMap* g_pShadowMap = nullptr;
CBlobShadow* g_pBlobShadow = nullptr;

namespace {

constexpr int kBlobRootFolder = 0;
constexpr int kBlobTextureFolder = 2;
// Must describe BlobReceiverVertex exactly: three floats of position followed by the packed
// colour.
constexpr DWORD kBlobReceiverFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE;
constexpr DWORD kBlobClipPlanes = 0x3;  // user clip planes 0 and 1
// The receivers lie exactly on level triangles that may already be in the depth buffer; the bias
// lets them win the depth test instead of flickering against them.
constexpr int kBlobZBias = 5;

// Faces the sun: n . L of 0 or more. A zero normal (a degenerate triangle) and one that is no
// number face away.
bool FacesSun(const CVector3& n, const CVector3& vLight) {
    // Without this test a zero normal would give a product of 0 and pass as facing the sun.
    if (n.x == 0.0f && n.y == 0.0f && n.z == 0.0f) return false;
    return n.Dot(vLight) >= 0.0f;
}

// Copies the facing triangles of the scene tree's last sphere query into the array, at most
// kBlobReceiverVertices vertices; the number of vertices written.
int CopyFacingTriangles(const CSceneHirerachyTree& tree, const CVector3& vLight, BlobReceiverVertex* pOut) {
    // Takes the smaller of the two counts, with three points to a triangle, so neither array is
    // read past its end if their lengths disagree.
    const std::size_t nTriangles = std::min(tree.m_RangeNormals.size(), tree.m_RangePoints.size() / 3);
    int nVertices = 0;
    // Room for a whole triangle is required before one is begun, so the array never ends in a
    // partial triangle.
    for (std::size_t t = 0; t < nTriangles && nVertices + 3 <= kBlobReceiverVertices; ++t) {
        if (!FacesSun(tree.m_RangeNormals[t], vLight)) continue;
        for (std::size_t k = 0; k < 3; ++k) {
            const CVector3& p = tree.m_RangePoints[t * 3 + k];
            pOut[nVertices++] = BlobReceiverVertex{p.x, p.y, p.z, kBlobReceiverColour};
        }
    }
    return nVertices;
}

}  // namespace

void InitBlobShadows() {
    // Releasing first makes a repeated call free the earlier objects; on the first call the
    // pointers are null and deleting them does nothing.
    ReleaseBlobShadows();
    CRenderer* pRenderer = GetGameRenderer();
    g_pBlobReceivers = new BlobReceiverVertex[kBlobReceiverVertices];
    g_pShadowMap = new CShadowMap();
    (void)g_pShadowMap->Create(pRenderer, kShadowMapSize, kShadowMapSize);
    g_pBlobShadow = new CBlobShadow();
    // The current data folder is shared state, so it is switched for this one load and then set to
    // the root folder.
    SetCurrentDataFolder(kBlobTextureFolder);
    (void)g_pBlobShadow->LoadTexture(pRenderer, kBlobShadowTexture);
    SetCurrentDataFolder(kBlobRootFolder);
}

int InvalidateBlobShadows() {
    if (g_pShadowMap != nullptr) (void)g_pShadowMap->ReleaseTargets();
    return 1;
}

int RestoreBlobShadows() {
    if (g_pShadowMap != nullptr) (void)g_pShadowMap->RestoreTargets(GetGameRenderer());
    return 1;
}

void ReleaseBlobShadows() {
    delete[] g_pBlobReceivers;
    // Pointers are nulled after deletion so that a second release is harmless and DrawBlobShadow
    // sees that the array is gone.
    g_pBlobReceivers = nullptr;
    delete g_pShadowMap;
    g_pShadowMap = nullptr;
    delete g_pBlobShadow;
    g_pBlobShadow = nullptr;
}

BlobClipPlanes BlobShadowClipPlanes(const CVector3& vCentre, const CVector3& vHalf, const CVector3& vLight) {
    BlobClipPlanes planes{};
    planes.top[0] = 0.0f;
    planes.top[1] = -1.0f;
    planes.top[2] = 0.0f;
    // The plane keeps -y + d >= 0, that is, heights up to the box top. For a centre at 10 and a
    // half height of 2, d is 12: a point at 11 gives 1 and stays, one at 13 gives -1 and is cut.
    planes.top[3] = vCentre.y + vHalf.y;
    // Away from the sun, on the ground plane; a sun straight overhead leaves it (nearly) zero.
    const CVector3 s = CVector3(-vLight.x, 0.0f, -vLight.z).Normalize();
    // Half the box's width measured along s. With the sun towards +x, s is (-1, 0, 0); for a box
    // at the origin with half width 2 the extent is 2, vThrough is (2, 0, 0) and d is 2, so the
    // plane keeps x <= 2, everything from the sunward face onwards. If s is exactly zero, the
    // plane is 0 everywhere and cuts nothing.
    const float fExtent = std::fabs(s.x * vHalf.x) + std::fabs(s.y * vHalf.y) + std::fabs(s.z * vHalf.z);
    const CVector3 vThrough = vCentre.Subtract(s.Scale(fExtent));
    planes.side[0] = s.x;
    planes.side[1] = s.y;
    planes.side[2] = s.z;
    planes.side[3] = -s.Dot(vThrough);
    return planes;
}

int DrawBlobShadow(CRenderer* pRenderer, const CVector3& vCentre, const CVector3& vHalf, float fRadius) {
    if (pRenderer == nullptr || g_pSceneTree == nullptr || g_pBlobReceivers == nullptr) return 0;
    g_pSceneTree->RangeTest(vCentre, fRadius, CSceneHirerachyTree::kRangeTriangles);
    // The query leaves its result inside the tree, so it is copied out at once, before another
    // query can replace it.
    const int nVertices = CopyFacingTriangles(*g_pSceneTree, g_vLightDirection, g_pBlobReceivers);
    // Leaves before any render state is touched.
    if (nVertices == 0) return 0;

    // Depth writing, depth bias, clip planes and both texture stages are reset after the draw.
    // Culling, alpha test, blending and the vertex format stay as set here, so later drawing
    // cannot count on their earlier values.
    CRenderer& r = *pRenderer;
    const BlobClipPlanes planes = BlobShadowClipPlanes(vCentre, vHalf, g_vLightDirection);
    (void)r.SetClipPlane(0, planes.top);
    (void)r.SetClipPlane(1, planes.side);
    (void)r.SetVertexShader(kBlobReceiverFvf);
    (void)r.SetRenderState(D3DRS_CLIPPLANEENABLE, kBlobClipPlanes);
    (void)r.SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    (void)r.SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    (void)r.SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    (void)r.SetRenderState(D3DRS_FOGENABLE, TRUE);
    (void)r.SetRenderState(D3DRS_ZBIAS, kBlobZBias);
    (void)r.SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    (void)r.DrawPrimitiveUP(D3DPT_TRIANGLELIST, static_cast<UINT>(nVertices / 3), g_pBlobReceivers,
                            sizeof(BlobReceiverVertex));
    (void)r.SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    (void)r.SetRenderState(D3DRS_ZBIAS, 0);
    (void)r.SetRenderState(D3DRS_FOGENABLE, TRUE);
    (void)r.SetTexture(0, nullptr);
    (void)r.SetTexture(1, nullptr);
    (void)r.SetRenderState(D3DRS_CLIPPLANEENABLE, 0);
    return 1;
}

int DrawBlobShadow(const CVector3& vCentre, const CVector3& vHalf, float fRadius) {
    return DrawBlobShadow(GetGameRenderer(), vCentre, vHalf, fRadius);
}
