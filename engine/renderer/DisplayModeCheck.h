#pragma once
// Display settings read from a file that the player or another program may have written: a mode
// or gamma the options never offer is put right before the settings are used.
class CDisplaySettings;

// The modes the options offer, in their order: 640 x 480, 800 x 600, 1024 x 768, 1152 x 864,
// 1280 x 960 and 1280 x 1024.
struct CDisplayModeSize {
    int nWidth;
    int nHeight;
};
inline constexpr CDisplayModeSize kOfferedDisplayModes[] = {{640, 480},  {800, 600},  {1024, 768},
                                                            {1152, 864}, {1280, 960}, {1280, 1024}};

// Whether the display takes the mode (ChangeDisplaySettingsA's test): a known size that fits the
// desktop's usable area. The options offer only the modes it takes.
[[nodiscard]] bool DisplayTakesMode(int nWidth, int nHeight);

// A Width x Height that is not an offered mode the display takes becomes one: a size wider or
// taller than the desktop's usable area (SPI_GETWORKAREA) the largest such mode, so that no part of
// a screen lies off the desktop; any other size the nearest such mode (the smallest sum of the
// width's and the height's distances; the first on a tie). A gamma that is not a number or lies
// outside the options' 0..1 becomes 1. Colour and depth bits and the window flags stay as they
// are. True when anything changed. A display that takes none of the offered modes leaves the size
// as it is.
bool CorrectDisplaySettings(CDisplaySettings* pSettings);
