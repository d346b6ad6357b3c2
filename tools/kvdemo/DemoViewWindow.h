#pragma once
// What the demo's views (character, static mesh, part, units) share around their application: the
// "--frames" and "--screenshot" options, the window at the display size with its messages sent to
// the view and its camera, the frame loop, the screenshot of the back buffer and the tear-down.
// Main thread only; one view window at a time.
#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "engine/camera/Camera.h"
#include "engine/renderer/Renderer.h"

struct CDemoViewOptions {
    int nFrames = 0;            // 0: until the window closes
    std::string strScreenshot;  // Windows path of the PNG written after the last frame, empty for none

    // False for a negative count, or a screenshot without a frame count to end the run.
    [[nodiscard]] bool IsValid() const { return nFrames >= 0 && (strScreenshot.empty() || nFrames != 0); }
};

// Takes "--frames N" or "--screenshot FILE" at args[i] (moving i past the value); false for any
// other argument, or one without its value. The screenshot's path is made absolute from where the
// program started: the demo's own folder changes later.
bool TakeDemoViewOption(const std::vector<std::string>& args, std::size_t& i, CDemoViewOptions& options);

// Sets camera orbiting vCentre (mode 1: it turns only while the right button is held, the wheel
// changes the distance) at fDistance, seen from fPitch above and fYaw around, in degrees.
void PlaceOrbitCamera(CCamera& camera, const CVector3& vCentre, float fDistance, float fPitch, float fYaw);

// Saves the back buffer of app's device as a PNG; false when it cannot be read or written.
bool WriteDemoScreenshot(CRenderer& app, const std::string& strScreenshot);

struct CDemoViewRun {
    const char* szTitle = "";
    CDemoViewOptions options;
    std::function<int()> framesDrawn;
    // After the device was asked for: bMade tells whether Create succeeded. False (after logging
    // why) ends the run with 1.
    std::function<bool(bool bMade)> ready;
    // Before each frame; may be empty.
    std::function<void()> beforeFrame;
    // Sees every window message first; true when the view consumed it (the camera and the device
    // do not see it then). May be empty.
    std::function<bool(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)> message;
};

// The view window around app: created, given the camera's input and the device, prepared by
// run.ready, run for the asked frames (or until closed), screenshot, and torn down. The exit status.
int RunDemoViewWindow(CRenderer& app, CCamera& camera, const CDemoViewRun& run, FILE* pLog);
