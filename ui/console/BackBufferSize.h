#pragma once
// The renderer's back-buffer size in pixels, which the console's dialog centres itself in.
// Defined with the renderer; tests link a stand-in.
class CRenderer;

// False (sizes untouched) for a null renderer.
[[nodiscard]] bool GetBackBufferSize(const CRenderer* pRenderer, int& nWidth, int& nHeight);
