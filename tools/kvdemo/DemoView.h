#pragma once
// The demo's view mode: one character model of a ".chf" from the installation, its first motion on
// every channel, turned by the mouse-orbited camera; the number keys switch motions with a 0.25 s
// fade, and the bones' hit boxes are drawn with the debug box. Main thread only.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/camera/Camera.h"
#include "engine/renderer/Renderer.h"
#include "engine/texture/TextureManager.h"

class CCharMesh;
class CCharModelBase;

class CViewApp : public CRenderer {
public:
    static constexpr float kFadeSeconds = 0.25f;

    // szFile: the ".chf" below the installation root ("Animation/3rd_motion.chf").
    CViewApp(FILE* pLog, std::string strFile);
    ~CViewApp() override;

    HRESULT OnCreateDeviceObjects() override;
    HRESULT OnResetDevice() override;
    HRESULT OnLostDevice() override;
    HRESULT OnRenderFrame() override;
    HRESULT OnDestroyDeviceObjects() override;
    LRESULT HandleMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) override;

    // Starts motion nMotion on every channel with the fade; false for an invalid index.
    bool SwitchMotion(int nMotion);
    CCharModelBase* Model() { return m_pModel.get(); }
    int FramesDrawn() const { return m_nFramesDrawn; }

    CCamera m_camera;

private:
    FILE* m_pLog;
    std::string m_strFile;
    CTextureManager m_textures;
    std::unique_ptr<CCharMesh> m_pMesh;
    std::unique_ptr<CCharModelBase> m_pModel;
    int m_nFramesDrawn = 0;
};

// kvdemo --view FILE [--frames N] [--screenshot FILE.png] [--motion NAME]: the exit status.
int RunViewProgram(const std::vector<std::string>& args, FILE* pLog);
