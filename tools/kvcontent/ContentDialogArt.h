#pragma once
// The patch dialogs' pictures, the updater's hover sound and the icons (kvcontent --dialog-art),
// drawn by PatchDialogPictures. The programs embed them at build time. The two programs use the
// same ids for different pictures, so each has a set of its own.
#include "tools/kvcontent/ContentPatchSet.h"

#include <string>
#include <vector>

namespace kvcontent {

// Named "148.bmp", "145.wav", "142.png".
using CDialogArtFile = CPatchSetFile;

enum class EDialogArt {
    // Bitmaps 148 (background, 500 x 367), 159 (bar, 475 x 13) and 149 to 158 (the buttons in
    // their sizes), WAVE 145 (80 ms) and icon 142 (32 x 32).
    Updater,
    // Bitmaps 149 (background, 400 x 100), 148 (bar, 475 x 13), 150 and 151 (cancel, 52 x 21,
    // normal and pressed) and icon 146 (32 x 32).
    Launcher,
};

[[nodiscard]] std::vector<CDialogArtFile> BuildDialogArt(EDialogArt program = EDialogArt::Updater);
// Writes every file of BuildDialogArt into strWinDir (created when missing). False with strError.
[[nodiscard]] bool WriteDialogArt(const std::string& strWinDir, std::string& strError, int* pnFiles = nullptr,
                                  EDialogArt program = EDialogArt::Updater);

}  // namespace kvcontent
