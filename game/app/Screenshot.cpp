/*
 * Renders a frame, saves its render target as a bitmap under an unused name, then re-encodes that
 * bitmap as a JPEG. The bitmap on disk is the only link between the two halves: the pixels are
 * read back from it, not from the surface. File names carry no folder, so the current folder must
 * be set before a name is chosen and stay the same until conversion ends.
 */
#include "game/app/Screenshot.h"

#include <kv/crt/Stdio.h>
#include <kv/d3dx8/D3DX8.h>
#include <kv/jpeg/JpegEncode.h>

#include <cstdio>
#include <ctime>
#include <memory>
#include <new>

#include "engine/file/DataFolders.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Resources.h"
#include "game/app/AppOwners.h"
#include "game/app/ScreenshotBmp.h"

namespace {

constexpr int kScreenshotQuality = 90;
// More shots than anyone takes in one second; past it the key does nothing.
constexpr int kMaxNameSuffix = 1000;
// Room for the longest name, 63 characters, plus a four-character extension and the terminator: 68
// of 72 bytes.
constexpr std::size_t kScreenshotPathSize = kScreenshotNameSize + 8;

struct CFileCloser {
    void operator()(FILE* pFile) const { std::fclose(pFile); }
};
using CFilePtr = std::unique_ptr<FILE, CFileCloser>;

bool FormatPath(char* szPath, const char* szName, const char* szExtension) {
    const int n = std::snprintf(szPath, kScreenshotPathSize, "%s.%s", szName, szExtension);
    return n > 0 && static_cast<std::size_t>(n) < kScreenshotPathSize;
}

// A path that cannot be formatted counts as taken, so such a name is never handed out.
bool IsNameTaken(const char* szName) {
    char szPath[kScreenshotPathSize];
    for (const char* szExtension : {"bmp", "jpg"})
        if (!FormatPath(szPath, szName, szExtension) || _access(szPath, 0) == 0) return true;
    return false;
}

// The file's size without disturbing the read position's later use: the caller seeks again.
bool GetFileSize(FILE* pFile, std::uint64_t* pnSize) {
    if (std::fseek(pFile, 0, SEEK_END) != 0) return false;
    const long nEnd = std::ftell(pFile);
    // The rewind lets the header read that follows start at byte 0.
    if (nEnd < 0 || std::fseek(pFile, 0, SEEK_SET) != 0) return false;
    *pnSize = static_cast<std::uint64_t>(nEnd);
    return true;
}

}  // namespace

bool ChooseScreenshotName(std::int64_t nSecondsSince1970, char* szName, std::size_t nSize) {
    if (!szName || nSize == 0) return false;
    szName[0] = '\0';
    // std::time reports failure as -1; clamped to 0, it gives the name "00000".
    if (nSecondsSince1970 < 0) nSecondsSince1970 = 0;
    // 3661 seconds give 1 hour, 1 minute and 1 second, hence "10101".
    const long long nHours = nSecondsSince1970 / 3600;
    const int nMinutes = static_cast<int>(nSecondsSince1970 % 3600 / 60);
    const int nSeconds = static_cast<int>(nSecondsSince1970 % 60);
    char szBase[kScreenshotNameSize];
    const int nBase = std::snprintf(szBase, sizeof szBase, "%lld%02d%02d", nHours, nMinutes, nSeconds);
    if (nBase <= 0 || static_cast<std::size_t>(nBase) >= sizeof szBase) return false;
    for (int nSuffix = 1; nSuffix <= kMaxNameSuffix; ++nSuffix) {
        const int n = nSuffix == 1 ? std::snprintf(szName, nSize, "%s", szBase)
                                   : std::snprintf(szName, nSize, "%s_%d", szBase, nSuffix);
        // The second limit holds even for a larger caller buffer, because FormatPath's buffers are
        // sized for names below kScreenshotNameSize.
        if (n <= 0 || static_cast<std::size_t>(n) >= nSize ||
            static_cast<std::size_t>(n) >= kScreenshotNameSize) {
            szName[0] = '\0';
            return false;
        }
        if (!IsNameTaken(szName)) return true;
    }
    szName[0] = '\0';
    return false;
}

bool ConvertScreenshotToJpeg(const char* szName) {
    char szBmp[kScreenshotPathSize], szJpg[kScreenshotPathSize];
    if (!szName || !FormatPath(szBmp, szName, "bmp") || !FormatPath(szJpg, szName, "jpg")) return false;
    std::unique_ptr<std::uint8_t[]> pRows;
    CScreenshotBmpLayout layout;
    {
        CFilePtr pFile(kv_fopen(szBmp, "rb"));
        if (!pFile) return false;
        std::uint64_t nFileSize = 0;
        std::uint8_t headers[kScreenshotBmpHeaderBytes];
        if (!GetFileSize(pFile.get(), &nFileSize) ||
            std::fread(headers, 1, sizeof headers, pFile.get()) != sizeof headers ||
            !ReadScreenshotBmpHeaders(headers, sizeof headers, nFileSize, &layout))
            return false;
        pRows.reset(new (std::nothrow) std::uint8_t[layout.nPixelBytes]);
        if (!pRows) return false;
        // The cast to long loses nothing: the header check keeps the offset within the file size,
        // which itself came from a long.
        if (std::fseek(pFile.get(), static_cast<long>(layout.nPixelOffset), SEEK_SET) != 0 ||
            std::fread(pRows.get(), 1, layout.nPixelBytes, pFile.get()) != layout.nPixelBytes)
            return false;
    }
    if (!JpegEncodeBgrBottomUp(pRows.get(), layout.nWidth, layout.nHeight, layout.nStride, kScreenshotQuality,
                               szJpg))
        return false;
    (void)kv_remove(szBmp);
    return true;
}

void TakeScreenshot(CRenderer* pRenderer) {
    if (!pRenderer) return;
    Render::RenderScreenShotFrame();
    CSurface target;
    if (FAILED(pRenderer->GetRenderTarget(&target)) || !target.m_pSurface) return;
    // Must precede the name choice, since both the search for existing files and the save use
    // relative paths.
    SetCurrentDataFolder(0);
    char szName[kScreenshotNameSize];
    if (!ChooseScreenshotName(static_cast<std::int64_t>(std::time(nullptr)), szName, sizeof szName)) return;
    char szBmp[kScreenshotPathSize];
    if (!FormatPath(szBmp, szName, "bmp")) return;
    // The conversion result is dropped because a failure leaves the bitmap behind as the shot.
    if (FAILED(D3DXSaveSurfaceToFileA(szBmp, D3DXIFF_BMP, target.m_pSurface, nullptr, nullptr))) return;
    (void)ConvertScreenshotToJpeg(szName);
}
