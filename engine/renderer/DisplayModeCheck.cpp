/*
 * Tests sizes against the display and moves a stored size to an offered one.
 * CorrectDisplaySettings goes once through the offered modes, skips those DisplayTakesMode
 * refuses, and keeps either the largest or the nearest, depending on whether the asked size
 * exceeds the work area. The settings are written only after that pass.
 */
#include "engine/renderer/DisplayModeCheck.h"

#include "engine/renderer/DisplaySettings.h"

#include <kv/win32/Display.h>

#include <cmath>
#include <cstdint>

namespace {

int64_t Distance(int64_t a, int64_t b) {
    return a > b ? a - b : b - a;
}

// Wider or taller than the desktop's usable area; never while that area is unknown.
bool LargerThanDesktop(int nWidth, int nHeight) {
    RECT rc{};
    if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, &rc, 0)) return false;
    return nWidth > rc.right - rc.left || nHeight > rc.bottom - rc.top;
}

int64_t Area(const CDisplayModeSize& m) {
    return int64_t{m.nWidth} * m.nHeight;
}

}  // namespace

bool DisplayTakesMode(int nWidth, int nHeight) {
    if (nWidth <= 0 || nHeight <= 0) return false;
    DEVMODEA mode{};
    mode.dmSize = sizeof mode;
    mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
    mode.dmPelsWidth = static_cast<DWORD>(nWidth);
    mode.dmPelsHeight = static_cast<DWORD>(nHeight);
    // CDS_TEST only asks the driver; the screen does not change.
    return ChangeDisplaySettingsA(&mode, CDS_TEST) == DISP_CHANGE_SUCCESSFUL;
}

bool CorrectDisplaySettings(CDisplaySettings* p) {
    if (p == nullptr) return false;
    bool bChanged = false;
    const bool bTooLarge = LargerThanDesktop(p->m_nWidth, p->m_nHeight);
    const CDisplayModeSize* pNearest = nullptr;
    int64_t nNearest = 0;
    for (const CDisplayModeSize& m : kOfferedDisplayModes) {
        if (!DisplayTakesMode(m.nWidth, m.nHeight)) continue;
        if (bTooLarge) {
            if (pNearest == nullptr || Area(m) > Area(*pNearest)) pNearest = &m;
            // The largest mode differs from the asked one whenever the asked one is too large.
            nNearest = 1;
            continue;
        }
        // 1000 x 700 is 24 + 68 = 92 away from 1024 x 768 but 200 + 100 = 300 from 800 x 600, so
        // it becomes 1024 x 768.
        const int64_t n = Distance(m.nWidth, p->m_nWidth) + Distance(m.nHeight, p->m_nHeight);
        if (pNearest == nullptr || n < nNearest) {
            pNearest = &m;
            nNearest = n;
        }
    }
    if (pNearest != nullptr && nNearest != 0) {
        p->m_nWidth = pNearest->nWidth;
        p->m_nHeight = pNearest->nHeight;
        bChanged = true;
    }
    // A NaN fails both comparisons, so it needs the isfinite test.
    if (!std::isfinite(p->m_fGamma) || p->m_fGamma < 0.0f || p->m_fGamma > 1.0f) {
        p->m_fGamma = 1.0f;
        bChanged = true;
    }
    return bChanged;
}
