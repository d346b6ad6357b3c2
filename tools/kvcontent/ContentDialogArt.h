#pragma once
// The updater dialog's pictures, hover sound and icon (kvcontent --dialog-art): each picture shows
// its resource id drawn into it, so a picture in the wrong place shows at once. The program embeds
// them at build time.
#include "tools/kvcontent/ContentPatchSet.h"

#include <string>
#include <vector>

namespace kvcontent {

// Named "148.bmp", "145.wav", "142.png".
using CDialogArtFile = CPatchSetFile;

// Bitmaps 148 (background, 500 x 367), 159 (bar, 475 x 13) and 149 to 158 (the buttons in their
// sizes), WAVE 145 (80 ms) and icon 142 (32 x 32).
[[nodiscard]] std::vector<CDialogArtFile> BuildDialogArt();
// Writes every file of BuildDialogArt into strWinDir (created when missing). False with strError.
[[nodiscard]] bool WriteDialogArt(const std::string& strWinDir, std::string& strError, int* pnFiles = nullptr);

}  // namespace kvcontent
