#pragma once
// The demo's view mode for static meshes: a ".smf" or ".tmf" from the StaticMesh folder placed
// once at the origin and drawn through the static-object renderer's opaque and alpha passes, or an
// export below "SkyBox\" shown as the sky box around the camera, under a fixed sun and turned by
// the mouse-orbited camera. Main thread only.
#include <cstdio>
#include <memory>
#include <string>

#include "engine/camera/Camera.h"
#include "engine/renderer/Renderer.h"
#include "engine/texture/TextureManager.h"
#include "models/static/StaticObjectRenderer.h"

class CStaticMesh;
class CStaticObject;
class CStandardMeshObject;

class CStaticViewApp : public CRenderer {
public:
    // strFile: below the installation root ("StaticMesh/TreeMesh/kv_pine.tmf").
    CStaticViewApp(FILE* pLog, std::string strFile);
    ~CStaticViewApp() override;

    // True for the files this view shows: ".smf", ".tmf", and ".ase" below "SkyBox".
    [[nodiscard]] static bool Shows(const std::string& strFile);

    HRESULT OnCreateDeviceObjects() override;
    HRESULT OnRenderFrame() override;
    HRESULT OnDestroyDeviceObjects() override;

    [[nodiscard]] bool IsLoaded() const { return m_pObject != nullptr; }
    [[nodiscard]] int FramesDrawn() const { return m_nFramesDrawn; }
    // The centre and size of what is shown, for placing the camera.
    [[nodiscard]] CVector3 Centre() const;
    [[nodiscard]] float Size() const;

    CCamera m_camera;

private:
    FILE* m_pLog;
    std::string m_strFile;
    CTextureManager m_textures;
    std::unique_ptr<CStaticMesh> m_pMesh;
    std::unique_ptr<CStaticObject> m_pObject;
    CStaticObjectRenderer m_renderer;
    bool m_bSky = false;
    int m_nFramesDrawn = 0;

    bool LoadMesh(const std::string& strPath, bool bTree);
    bool LoadSky(const std::string& strPath);
    bool FillShared();
    void SetSun();
    void RestorePassStates();
};
