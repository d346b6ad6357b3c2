#pragma once
// The engine-core demo: a CRenderer application on the generated installation. It opens its
// window from "\Engine.ini", mounts the packs, runs the text and texture tables of the keyboard
// layout's language, draws one quad per generated texture (looked up by its texture id) and a
// debug box, axes and circle under a mouse-orbited camera, plays an Effect sound on a click and
// keeps an Ambient emitter looping at the origin. Every lookup and load result goes to the log.
// Main thread only; one session at a time (the engine's globals are process-wide).
#include "engine/camera/Camera.h"
#include "engine/renderer/Renderer.h"
#include "engine/texture/TextureManager.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class CSoundEmitter;

// One quad of the texture row.
struct CDemoQuad {
    std::string strId;          // texture id ("fmt3")
    std::string strName;        // its text in the texture table, the file below Texture
    const char* szLoader = "";  // "LoadTexture", "LoadTextureEx" or "LoadCubeTexture"
    bool bCube = false;         // sampled with directions around the cube's +X axis
    int nTexture = -1;          // index in the demo's texture manager; -1: drawn untextured
    int nLeft = 0, nTop = 0;    // screen rectangle of kQuadSide pixels
};

class CDemoApp : public CRenderer {
public:
    static constexpr int kQuadSide = 96;

    explicit CDemoApp(FILE* pLog);
    ~CDemoApp() override;

    HRESULT OnCreateDeviceObjects() override;
    HRESULT OnRenderFrame() override;
    HRESULT OnDestroyDeviceObjects() override;
    LRESULT HandleMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) override;

    // The quads in drawing order, with their load results.
    const std::vector<CDemoQuad>& Quads() const { return m_quads; }
    // The textures the quads name, by the indices the quads hold.
    CTextureManager& Textures() { return m_textures; }
    // Frames drawn so far.
    int FramesDrawn() const { return m_nFramesDrawn; }
    // Handle of the last click sound, -1 none or failed.
    int LastClickSound() const { return m_nLastClickSound; }

    CCamera m_camera;

private:
    void LoadTextures();
    void DrawQuads();
    void DrawDebugShapes();

    FILE* m_pLog;
    CTextureManager m_textures;
    std::vector<CDemoQuad> m_quads;
    int m_nFramesDrawn = 0;
    int m_nEffects;  // entries of the generated Effect list, played in turn by the clicks
    int m_nClicks = 0;
    int m_nLastClickSound = -1;
};

struct CDemoOptions {
    int nFrames = 0;            // 0: until the window closes
    std::string strScreenshot;  // Windows path of the PNG written after the last frame; "" none
};

// The whole demo session: settings, engine, tables, window, device, sound, frames and shut-down.
class CDemoSession {
public:
    explicit CDemoSession(FILE* pLog);
    ~CDemoSession();  // shuts down whatever Start made
    CDemoSession(const CDemoSession&) = delete;
    CDemoSession& operator=(const CDemoSession&) = delete;

    // Everything up to the first frame. False, with the reason logged, when the window or the
    // device cannot be made.
    [[nodiscard]] bool Start();
    // Pumps messages and runs frames until nFrames more were drawn (0: until WM_QUIT). False
    // when the window closed or a frame failed.
    [[nodiscard]] bool Run(int nFrames);
    // The back buffer's pixels (0xAARRGGBB, top row first); false without a device.
    [[nodiscard]] bool ReadBackBuffer(std::vector<uint32_t>& argb, UINT& nWidth, UINT& nHeight) const;
    // Writes the back buffer as PNG to strWinPath. False, logged, on failure.
    [[nodiscard]] bool SaveScreenshot(const std::string& strWinPath) const;
    // Ends and drops the Ambient emitter (a test measuring another sound wants silence).
    void StopAmbient();
    void Shutdown();

    CDemoApp& App() { return m_app; }
    bool IsKorean() const { return m_bKorean; }

private:
    FILE* m_pLog;
    CDemoApp m_app;
    HWND m_hWnd = nullptr;
    bool m_bClassRegistered = false;
    bool m_bSound = false;
    bool m_bKorean = false;
    CSoundEmitter* m_pAmbient = nullptr;
};

// The program: kvdemo [--frames N --screenshot FILE.png]. Returns the exit status.
int RunDemoProgram(const std::vector<std::string>& args, FILE* pLog);
