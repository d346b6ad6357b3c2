#pragma once
// Screenshots: the back buffer saved as a bitmap in the installation root and turned into a JPEG
// of quality 90. Main thread (the name choice and the file calls use the calling thread's folder).
#include <cstddef>
#include <cstdint>

class CRenderer;

inline constexpr std::size_t kScreenshotNameSize = 64;

// The base name of a shot taken nSecondsSince1970 seconds after 1970: hours since 1970, then the
// minute and the second of the hour with two digits each ("%d%02d%02d"), so no two times of a day
// share a name. When "<name>.bmp" or "<name>.jpg" already exists in the calling thread's folder,
// "_2", "_3" ... is added until neither does: a second shot in the same second keeps the first.
// False, with szName empty, when the buffer is too small or no free name was found.
[[nodiscard]] bool ChooseScreenshotName(std::int64_t nSecondsSince1970, char* szName, std::size_t nSize);

// Converts "<szName>.bmp" into "<szName>.jpg" (baseline, quality 90, no chroma subsampling, the
// bitmap's image the right way up) and deletes the bitmap. True only when the JPEG was written.
// A missing file, one that fails the header checks (ScreenshotBmp.h), a short read, a memory
// shortage or an encoder error leave the bitmap where it is and write no JPEG.
[[nodiscard]] bool ConvertScreenshotToJpeg(const char* szName);

// The Print Screen key: one complete frame for the shot, its render target saved as a bitmap
// under a fresh name in the installation root, then converted. The calling thread's folder is the
// installation root afterwards. Nothing without a renderer or a render target.
void TakeScreenshot(CRenderer* pRenderer);
