#pragma once
// The display settings of the Direct3D framework, kept in the "D3DMode" section of "\Engine.ini"
// beside the executable. The entry function reads them at start and writes them back at exit.

class CDisplaySettings {
public:
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nColorBit = 0;    // 16, 24 or 32
    int m_nDepthBit = 0;    // minimum depth-buffer bits
    int m_nUnused = 0;      // always 0 in this client, not stored in the file
    int m_nReserved = -1;   // neither read nor written here
    float m_fGamma = 1.0f;  // kept and written back, not applied
    int m_nFullscreen = 0;  // 0 windowed, 1 full screen
};

extern CDisplaySettings g_DisplaySettings;
// The fixed display mode of the lobby screens (1024 x 768, 32-bit colour, 24-bit depth, the
// window-resize flag set, windowed), filled at start-up. The lobby's screens are laid out on it,
// so the display returns to it whenever the game data are cleared (the end of a round, a logout).
extern CDisplaySettings g_LobbyDisplaySettings;

// Reads the file beside the executable; missing keys give 1024 × 768, 16-bit colour, 24-bit depth,
// gamma 1.0 and full screen. ColorBit and DepthBit are clamped to 16..32; a non-zero Fullscreen
// reads as 1. Always 0.
int LoadDisplaySettings(CDisplaySettings* pSettings);
// Writes Width, Height, ColorBit, DepthBit ("%d"), Gamma ("%f") and Fullscreen, in that order.
// 0 when every key was written; -1 when a write failed, with that write's error as the thread's
// last error (GetLastError).
[[nodiscard]] int SaveDisplaySettings(CDisplaySettings* pSettings);
