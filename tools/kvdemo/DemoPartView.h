#pragma once
// The view mode for vehicle parts and prefabs: a part mesh ("pkf", or an export below "Vehicle")
// drawn as one part model in a batch with its animation looping ('S' shows or hides its shadow
// nodes), or a prefab (".prf") animated on its own clock, turned by the mouse-orbited camera.
// Main thread only.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/camera/Camera.h"
#include "engine/renderer/Renderer.h"
#include "engine/texture/TextureManager.h"

class CPartMesh;
class CPartModel;
class CPartModelBatch;
class CPrefabMesh;

class CPartViewApp : public CRenderer {
public:
    // strFile: below the installation root ("StaticMesh/Flag/Flag_1.prf").
    CPartViewApp(FILE* pLog, std::string strFile);
    ~CPartViewApp() override;

    HRESULT OnCreateDeviceObjects() override;
    HRESULT OnResetDevice() override;
    HRESULT OnLostDevice() override;
    HRESULT OnRenderFrame() override;
    HRESULT OnDestroyDeviceObjects() override;
    LRESULT HandleMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) override;

    // Shows or hides the part's shadow nodes (drawn untextured over the part); logs the state.
    void SetShadowNodesShown(bool bShown);
    [[nodiscard]] bool IsLoaded() const { return m_pBatch != nullptr || m_pPrefab != nullptr; }
    int FramesDrawn() const { return m_nFramesDrawn; }

    CCamera m_camera;

private:
    FILE* m_pLog;
    std::string m_strFile;
    CTextureManager m_textures;
    std::unique_ptr<CPartMesh> m_pMesh;
    std::unique_ptr<CPartModel> m_pModel;
    std::unique_ptr<CPartModelBatch> m_pBatch;
    std::unique_ptr<CPrefabMesh> m_pPrefab;
    bool m_bShadowNodes = false;
    int m_nFramesDrawn = 0;

    bool LoadPart(const std::string& strPath);
    bool LoadPrefab(const std::string& strPath);
};

// True when the view mode's file is a part mesh, a vehicle export or a prefab.
[[nodiscard]] bool IsPartViewFile(const std::string& strFile);
// kvdemo --view FILE [--frames N] [--screenshot FILE.png]: the exit status.
int RunPartViewProgram(const std::vector<std::string>& args, FILE* pLog);
