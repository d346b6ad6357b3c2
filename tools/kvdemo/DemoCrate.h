#pragma once
// The demo crate drawn where the test ground's scene stands it, so the unit view shows the
// vehicles' size against it: its standard mesh read on the view's device, written once into a
// static-object renderer and drawn lit by a fixed sun.
#include <cstdio>
#include <memory>

#include "engine/math/Vector3.h"
#include "models/static/StaticObjectRenderer.h"

class CRenderer;
class CStandardMesh;
class CStandardMeshObject;
class CTextureManager;

class CDemoCrate {
public:
    CDemoCrate();
    ~CDemoCrate();
    CDemoCrate(const CDemoCrate&) = delete;
    CDemoCrate& operator=(const CDemoCrate&) = delete;

    // Reads "StandardMesh\kv_crate.smf" from the StaticMesh folder with its textures on the device
    // and stands it at vPosition (game units); false, logged, when it cannot.
    bool Create(CRenderer* pRenderer, CTextureManager* pTextures, const CVector3& vPosition, FILE* pLog);
    // Draws it, leaving lighting off and the blend states as the unit passes expect them.
    void Draw(CRenderer& renderer);
    void Release();

private:
    std::unique_ptr<CStandardMesh> m_pMesh;
    std::unique_ptr<CStandardMeshObject> m_pObject;
    CStaticObjectRenderer m_renderer;
};
