#pragma once
// The interface view: three overlapping windows of the toolkit, textured with the demo's UI
// textures, one of them with a child window, drawn every frame through the window manager with
// the interface pass's states. A left click goes through the window manager first, as in the
// client, and brings the window under the cursor forward. "--click X Y" sends such a click before
// the first frame; the order of the windows (front first) is printed on standard output at the
// start and after every click. Main thread only; one view at a time.
#include <cstdio>
#include <string>
#include <vector>

#include "engine/camera/Camera.h"
#include "engine/renderer/Renderer.h"
#include "ui/toolkit/GUIWindow.h"

class CUiViewApp : public CRenderer {
public:
    explicit CUiViewApp(FILE* pLog);
    ~CUiViewApp() override;

    HRESULT OnCreateDeviceObjects() override;
    HRESULT OnRenderFrame() override;
    HRESULT OnDestroyDeviceObjects() override;

    // The window procedure's first step: the window manager's dispatch; true when a window
    // consumed the message. A consumed click prints the new order.
    bool OnMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
    // "ui order: 3 1 2", the ids of the top-level windows front first, on pOut.
    void PrintOrder(FILE* pOut) const;
    [[nodiscard]] int FramesDrawn() const { return m_nFramesDrawn; }

    CCamera m_camera;

private:
    FILE* m_pLog;
    bool m_bWindowsMade = false;
    int m_nFramesDrawn = 0;
    CGUIWindow m_Windows[3];
    CGUIWindow m_Child;
};

// kvdemo --ui [--frames N] [--screenshot FILE.png] [--click X Y]...: the exit status.
int RunUiViewProgram(const std::vector<std::string>& args, FILE* pLog);
