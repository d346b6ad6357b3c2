#include "engine/renderer/DisplayModeCheck.h"

#include "engine/renderer/DisplaySettings.h"

#include <kv/win32/Display.h>

#include <cmath>
#include <cstdint>

namespace {

bool DisplayTakes(int nWidth, int nHeight) {
    DEVMODEA mode{};
    mode.dmSize = sizeof mode;
    mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
    mode.dmPelsWidth = static_cast<DWORD>(nWidth);
    mode.dmPelsHeight = static_cast<DWORD>(nHeight);
    return ChangeDisplaySettingsA(&mode, CDS_TEST) == DISP_CHANGE_SUCCESSFUL;
}

int64_t Distance(int64_t a, int64_t b) {
    return a > b ? a - b : b - a;
}

}  // namespace

bool CorrectDisplaySettings(CDisplaySettings* p) {
    if (p == nullptr) return false;
    bool bChanged = false;
    const CDisplayModeSize* pNearest = nullptr;
    int64_t nNearest = 0;
    for (const CDisplayModeSize& m : kOfferedDisplayModes) {
        if (!DisplayTakes(m.nWidth, m.nHeight)) continue;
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
    if (!std::isfinite(p->m_fGamma) || p->m_fGamma < 0.0f || p->m_fGamma > 1.0f) {
        p->m_fGamma = 1.0f;
        bChanged = true;
    }
    return bChanged;
}
