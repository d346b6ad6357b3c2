#pragma once
// What the screens' pixel tests share: the named files of the demo content written into a
// temporary installation, the English text table as a script, and the interface drawn on the gl
// device (llvmpipe under offscreen SDL), read back and saved for a reviewer. Each test keeps what
// is its own: the texture ids it runs, the windows it makes and the checks of its pictures.
#include <kv/base/Win32Types.h>
#include <kv/testing/TempInstallTree.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/texture/tests/GlRenderer.h"

class CRenderer;

namespace screen_pixels {

// Writes the named files ("Texture\\UI\\Temp\\Interface.dds", "Data\\Dodum13.fnt") of the demo
// content into the tree, each made as kvcontent makes it; a name the content does not hold fails
// the test. Under ASSERT_NO_FATAL_FAILURE.
void WriteContentFiles(platform::testing::TempInstallTree& tree, std::initializer_list<const char*> files);

// Writes the demo map's overview picture ("Minimap.dds" of its textures) at the tree's relative path
// (forward slashes), where the display's tests look it up beside the interface textures. Under
// ASSERT_NO_FATAL_FAILURE.
void WriteDemoMinimap(platform::testing::TempInstallTree& tree, const char* szRelative);

// "id = [[text]] " for every English text row, the script the screens' texts come from.
[[nodiscard]] std::string TextRowsScript();

// The application object on the gl device for one case.
class CScreenDevice {
public:
    // Releases the renderer's device (the recording one), opens the gl one with an nSize square
    // back buffer (and a depth buffer of that format, for a screen that draws a model), starts the
    // window manager on it and makes the interface fonts with it; frame time 0. Under
    // ASSERT_NO_FATAL_FAILURE.
    void Open(CRenderer& renderer, const char* szClass, UINT nSize, D3DFORMAT depth = D3DFMT_UNKNOWN);
    // Stops the window manager, gives the fonts up, fails the test for every invalid device call,
    // and closes the gl device; with bRecordAgain the renderer gets its recording device back (the
    // other cases of the program find it there).
    void Close(bool bRecordAgain);

    // One frame of every window in the interface pass's states, cleared to nClear (and the depth
    // buffer to 1 when there is one); then pAfter
    // draws what the screen draws outside the window list (a panel of its own).
    void Draw(std::uint32_t nClear, const std::function<void(CRenderer&)>& after = {});
    // The same frame, read back: Size() × Size() pixels, 0xAARRGGBB.
    [[nodiscard]] std::vector<std::uint32_t> DrawAndRead(std::uint32_t nClear,
                                                         const std::function<void(CRenderer&)>& after = {});
    // Writes the frame as test-output/<folder>/<file> and prints where.
    void Save(const std::vector<std::uint32_t>& px, const char* szFolder, const char* szFile) const;

    [[nodiscard]] UINT Size() const { return m_nSize; }
    // The gl window, for input a screen reads outside the window messages (the mouse device).
    [[nodiscard]] HWND Handle() const { return m_gl.Handle(); }
    // Pixel (x, y) made opaque, so a picture's alpha does not hide a difference in colour.
    [[nodiscard]] std::uint32_t PixelAt(const std::vector<std::uint32_t>& px, int x, int y) const;
    // Pixels of the rectangle [x0, x1) × [y0, y1) that differ between two frames.
    [[nodiscard]] int ChangedIn(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b, int x0,
                                int y0, int x1, int y1) const;
    // Pixels of the rectangle that are not nClear.
    [[nodiscard]] int PaintedIn(const std::vector<std::uint32_t>& px, std::uint32_t nClear, int x0, int y0, int x1,
                                int y1) const;

private:
    CRenderer* m_pRenderer = nullptr;
    UINT m_nSize = 0;
    bool m_bDepth = false;
    texture_test::CGlRendererWindow m_gl;
};

}  // namespace screen_pixels
