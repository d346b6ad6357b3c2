#pragma once
// The demo's view mode: one character model of a ".chf" from the installation, its first motion on
// every channel, turned by the mouse-orbited camera; the number keys switch motions with a 0.25 s
// fade, and the bones' hit boxes are drawn with the debug box. A ground quad under the model
// receives its shadow from a point light: the shadow map, or the blob after 'B'. A soldier mesh
// (one with pelvis, spines, neck and head) is shown as a soldier's body model with its pose
// corrections: its spine pitch follows the mouse-turned camera and 'H' starts a hit flinch. The
// soldier's weapon motions are chosen as the game chooses them: 'N' steps through the demo weapons,
// 'S', 'F' and 'R' play the weapon's standing still, fire and reload motions. Main thread only.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/camera/Camera.h"
#include "engine/renderer/Renderer.h"
#include "engine/texture/TextureManager.h"
#include "models/shadow/BlobShadow.h"
#include "models/shadow/ShadowMap.h"

class CChar;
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
    // Starts a hit flinch of a random set on the soldier; false when the mesh is no soldier.
    bool StartFlinch();
    // The demo weapons, in weapon-number order.
    static constexpr int kDemoWeapons = 19;
    // The standing third-person motion of weapon nWeapon for the action (0 still, 1 fire, 2
    // reload) on every channel; false when the weapon has none (the knife does not reload) or the
    // mesh lacks it. Logs the weapon, the action and the motion.
    bool PlayWeaponMotion(int nWeapon, int nAction);
    // Switches between the shadow map and the blob shadow; logs which one is shown.
    void SetBlobShadow(bool bBlob);
    [[nodiscard]] bool IsBlobShadow() const { return m_bBlob; }
    CCharModelBase* Model() { return m_pModel.get(); }
    int FramesDrawn() const { return m_nFramesDrawn; }

    CCamera m_camera;

private:
    FILE* m_pLog;
    std::string m_strFile;
    CTextureManager m_textures;
    std::unique_ptr<CCharMesh> m_pMesh;
    std::unique_ptr<CChar> m_pSoldier;  // the record a soldier mesh's body model reads
    std::unique_ptr<CCharModelBase> m_pModel;
    int m_nFramesDrawn = 0;
    CShadowMap m_shadow;
    std::unique_ptr<CBlobShadow> m_pBlob;
    bool m_bBlob = false;
    int m_nWeapon = 0;  // the weapon 'N' last chose
    int m_nAction = 0;  // its action: 0 still, 1 fire, 2 reload

    // The shadow pass and the ground quad under the model with the shadow on it; false when a
    // shadow call fails.
    bool DrawShadowedGround();
};

// kvdemo --view FILE [--frames N] [--screenshot FILE.png] [--motion NAME] [--weapon N
// [--action still|fire|reload]] [--blob]: the exit status.
int RunViewProgram(const std::vector<std::string>& args, FILE* pLog);
