// The back-buffer size the console's dialog centres itself in.
#include "ui/console/BackBufferSize.h"

#include "engine/renderer/Renderer.h"

bool GetBackBufferSize(const CRenderer* pRenderer, int& nWidth, int& nHeight) {
    if (pRenderer == nullptr) return false;
    nWidth = static_cast<int>(pRenderer->m_d3dsdBackBuffer.Width);
    nHeight = static_cast<int>(pRenderer->m_d3dsdBackBuffer.Height);
    return true;
}
