#pragma once
// The effects view's decals: the program's decal manager made on the view's device with the
// installed decal pictures, and marks shot through the scene tree of the regression scene along a
// line of sight: a bullet hole, a scorch mark or a blood spray where the line meets the ground or
// the crate. Each frame culls the tree for the view (the decals draw where their surface is seen),
// ages the decals and draws them. Main thread.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Vector3.h"

class CDecalManager;
class CFrustum;
class CRenderer;
class CTextureManager;

class CDemoDecalShow {
public:
    CDemoDecalShow();
    ~CDemoDecalShow();
    CDemoDecalShow(const CDemoDecalShow&) = delete;
    CDemoDecalShow& operator=(const CDemoDecalShow&) = delete;

    // "hole", "scorch" and "spray" (of blood): what Shoot takes.
    [[nodiscard]] static std::vector<std::string> Names();

    // Makes the manager (g_pDecalManager) with its pictures through pTextures.
    void Build(CRenderer* pRenderer, CTextureManager* pTextures);
    void Release();
    void OnLostDevice();
    void OnResetDevice(CRenderer* pRenderer);
    // The named mark where the segment from vEye along vLook (4000 long) first meets a standard mesh
    // or the ground, logged; false for another name, a miss or a refused mark.
    bool Shoot(const std::string& strName, const CVector3& vEye, const CVector3& vLook, FILE* pLog);
    // Marks the scene tree's items seen from the frustum and ages the decals.
    void Step(const CFrustum& frustum, float fFrameTime);
    void Draw(CRenderer& renderer);

private:
    std::unique_ptr<CDecalManager> m_pDecals;
};
