/*
 * Draws a dialog's pictures in memory and pairs each with a file name, for the updater or the
 * launcher. A table row gives a picture's id, size and kind; its pixels are computed one at a
 * time, encoded as a bitmap and named after the id. The icons take the same pixel path but are
 * encoded as PNG, and the updater's set also gets a synthesised sound. Nothing touches the disk
 * until the finished list is handed to WriteNamedFiles.
 */
#include "tools/kvcontent/ContentDialogArt.h"

#include "tools/kvcontent/PatchDialogPictures.h"

#include <kv/testing/ImageWriter.h>
#include <kv/testing/WavWriter.h>

#include <cmath>
#include <cstdint>

namespace kvcontent {

namespace {

using P = EPatchPicture;

struct CDialogPicture {
    // Becomes the file name's stem, so 148 gives "148.bmp"; it has no effect on the pixels.
    unsigned nId;
    uint32_t nWidth, nHeight;
    EPatchPicture ePicture;
};

// The updater's: its background and bar, and its buttons in the looks it loads them in (the look
// under the pointer is also the pressed one of stop, start, close and minimise).
constexpr CDialogPicture kDialogPictures[] = {
    {148, 500, 367, P::UpdaterBackground}, {159, 475, 13, P::ProgressBar}, {149, 52, 21, P::StopHover},
    {150, 52, 21, P::StopNormal},          {151, 15, 15, P::CloseHover},   {152, 15, 15, P::CloseNormal},
    {153, 14, 13, P::MusicNormal},         {154, 14, 13, P::MusicPressed}, {155, 15, 15, P::MinimiseNormal},
    {156, 15, 15, P::MinimiseHover},       {157, 52, 21, P::StartNormal},  {158, 52, 21, P::StartHover},
};

// The launcher's: its own background and bar, and the cancel button normal and pressed.
constexpr CDialogPicture kLauncherPictures[] = {
    {149, 400, 100, P::LauncherBackground},
    {148, 475, 13, P::ProgressBar},
    {150, 52, 21, P::CancelNormal},
    {151, 52, 21, P::CancelPressed},
};

std::vector<uint32_t> DialogPicturePixels(const CDialogPicture& pic) {
    // Widening before the multiplication makes the product a size_t; 500 x 367 gives 183500
    // pixels, stored row by row.
    std::vector<uint32_t> argb(static_cast<std::size_t>(pic.nWidth) * pic.nHeight);
    const int w = static_cast<int>(pic.nWidth), h = static_cast<int>(pic.nHeight);
    for (int v = 0; v < h; ++v)
        for (int u = 0; u < w; ++u)
            argb[static_cast<std::size_t>(v) * pic.nWidth + static_cast<std::size_t>(u)] =
                PatchPictureTexel(pic.ePicture, w, h, u, v);
    return argb;
}

// 80 ms of a falling 1.2 kHz tone at 22050 Hz, mono, 16-bit.
std::string HoverWave() {
    constexpr int kRate = 22050;
    // Multiplying first keeps the integer division exact: 22050 * 80 / 1000 = 1764 frames.
    constexpr int kFrames = kRate * 80 / 1000;
    std::vector<int16_t> samples(kFrames);
    for (int i = 0; i < kFrames; ++i) {
        const double t = static_cast<double>(i) / kRate;
        // Only the loudness falls, the pitch stays at 1200 Hz: the peak goes from 8000 down to
        // about 4.5 at the last frame, so the sound ends without a click.
        const double fade = 1.0 - static_cast<double>(i) / kFrames;
        samples[static_cast<std::size_t>(i)] =
            static_cast<int16_t>(8000.0 * fade * std::sin(2.0 * 3.14159265358979 * 1200.0 * t));
    }
    const std::vector<uint8_t> bytes = formats::WritePcmWave(kRate, 1, 16, samples);
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace

std::vector<CDialogArtFile> BuildDialogArt(EDialogArt program) {
    std::vector<CDialogArtFile> files;
    const auto addPicture = [&files](const CDialogPicture& pic) {
        files.push_back({std::to_string(pic.nId) + ".bmp",
                         WriteBmp24(pic.nWidth, pic.nHeight, DialogPicturePixels(pic))});
    };
    if (program == EDialogArt::Launcher) {
        for (const CDialogPicture& pic : kLauncherPictures) addPicture(pic);
        // The file name is spelled out here, so the id in the braces only fills the struct.
        files.push_back(
            {"146.png", WritePng(32, 32, DialogPicturePixels({146, 32, 32, P::LauncherIcon}), true)});
        return files;
    }
    // Any value other than Launcher ends up here and gets the updater's set.
    for (const CDialogPicture& pic : kDialogPictures) addPicture(pic);
    files.push_back({"145.wav", HoverWave()});
    files.push_back({"142.png", WritePng(32, 32, DialogPicturePixels({142, 32, 32, P::UpdaterIcon}), true)});
    return files;
}

bool WriteDialogArt(const std::string& strWinDir, std::string& strError, int* pnFiles, EDialogArt program) {
    // Both sets contain 148.bmp to 151.bmp, so each program needs its own folder.
    return WriteNamedFiles(strWinDir, BuildDialogArt(program), strError, pnFiles);
}

}  // namespace kvcontent
