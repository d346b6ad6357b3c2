// The session reaches the debug console, whose back-buffer size is the application's. This
// program's stand-in: the back buffer is the renderer's own.
#include "engine/renderer/Renderer.h"
#include "ui/console/BackBufferSize.h"

bool GetBackBufferSize(const CRenderer* pRenderer, int& nWidth, int& nHeight) {
    if (pRenderer == nullptr) return false;
    nWidth = static_cast<int>(pRenderer->m_d3dsdBackBuffer.Width);
    nHeight = static_cast<int>(pRenderer->m_d3dsdBackBuffer.Height);
    return true;
}
