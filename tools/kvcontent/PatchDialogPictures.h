#pragma once
// The pictures of the patch programs' dialogs: the updater's and the launcher's backgrounds with
// their titles over a piece of the start-up splash's landscape, the progress bar, and the buttons
// with their words (stop, start, cancel) or their marks (close, minimise, music) in each look the
// dialogs load them in.
#include <cstdint>

namespace kvcontent {

enum class EPatchPicture {
    // 500 x 367: title bar, landscape, status panel, bar slot, button plate.
    UpdaterBackground,
    // 400 x 100: landscape with the title, status panel, bar slot, button plate.
    LauncherBackground,
    // 475 x 13, copied from its top left as far as the bar reaches.
    ProgressBar,
    // 52 x 21 each: "STOP" after a square and "START" after a triangle pointing ahead, each normal
    // and under the pointer (the look the button also shows pressed); "CANCEL" normal and pressed.
    StopNormal,
    StopHover,
    StartNormal,
    StartHover,
    CancelNormal,
    CancelPressed,
    // 15 x 15: a cross, and a bar along the bottom; 14 x 13: a note.
    CloseNormal,
    CloseHover,
    MinimiseNormal,
    MinimiseHover,
    MusicNormal,
    MusicPressed,
    // 32 x 32, with alpha: the game's initial over an arrow down (updater) or up (launcher).
    UpdaterIcon,
    LauncherIcon,
};

// The texel (u, v), 0xAARRGGBB, of the picture drawn nWidth x nHeight (the sizes above, which the
// backgrounds' layouts follow). Opaque except the icons' corners.
[[nodiscard]] std::uint32_t PatchPictureTexel(EPatchPicture picture, int nWidth, int nHeight, int u, int v);

}  // namespace kvcontent
