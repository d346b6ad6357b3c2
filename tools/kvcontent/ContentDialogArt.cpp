#include "tools/kvcontent/ContentDialogArt.h"

#include "tools/kvcontent/HudPictures.h"

#include <kv/testing/ImageWriter.h>
#include <kv/testing/WavWriter.h>

#include <cmath>
#include <cstdint>

namespace kvcontent {

namespace {

struct CDialogPicture {
    unsigned nId;
    uint32_t nWidth, nHeight;
    uint32_t argbFill;
};

// The buttons in their sizes: the normal look darker, the pressed look lighter.
constexpr CDialogPicture kDialogPictures[] = {
    {148, 500, 367, 0xFF283040}, {159, 475, 13, 0xFF3090E0},  {149, 52, 21, 0xFFC05030},
    {150, 52, 21, 0xFF803020},   {151, 15, 15, 0xFFC04040},   {152, 15, 15, 0xFF802828},
    {153, 14, 13, 0xFF40A060},   {154, 14, 13, 0xFF287040},   {155, 15, 15, 0xFF6080C0},
    {156, 15, 15, 0xFF405890},   {157, 52, 21, 0xFF40B040},   {158, 52, 21, 0xFF70E070},
};

// The launcher's: its own background and bar, and the cancel button normal and pressed.
constexpr CDialogPicture kLauncherPictures[] = {
    {149, 400, 100, 0xFF302838}, {148, 475, 13, 0xFF3090E0}, {150, 52, 21, 0xFF803020}, {151, 52, 21, 0xFFC05030},
};

// The id in white 3 x 5 digits, as large as the picture allows, centred.
std::vector<uint32_t> DialogPicturePixels(const CDialogPicture& pic) {
    std::vector<uint32_t> argb(static_cast<std::size_t>(pic.nWidth) * pic.nHeight, pic.argbFill);
    const int nDigits[3] = {static_cast<int>(pic.nId / 100), static_cast<int>(pic.nId / 10 % 10),
                            static_cast<int>(pic.nId % 10)};
    int nScale = 1;
    while ((11 * (nScale + 1)) + 2 <= static_cast<int>(pic.nWidth) / 3 && 5 * (nScale + 1) + 2 <= static_cast<int>(pic.nHeight) / 3)
        ++nScale;
    const int nTextWidth = 11 * nScale;
    const int x0 = (static_cast<int>(pic.nWidth) - nTextWidth) / 2;
    const int y0 = (static_cast<int>(pic.nHeight) - 5 * nScale) / 2;
    for (int v = 0; v < static_cast<int>(pic.nHeight); ++v)
        for (int u = 0; u < static_cast<int>(pic.nWidth); ++u)
            for (int i = 0; i < 3; ++i)
                if (HudDigitCovers(nDigits[i], x0 + i * 4 * nScale, y0, nScale, u, v))
                    argb[static_cast<std::size_t>(v) * pic.nWidth + static_cast<std::size_t>(u)] = 0xFFFFFFFF;
    return argb;
}

// 80 ms of a falling 1.2 kHz tone at 22050 Hz, mono, 16-bit.
std::string HoverWave() {
    constexpr int kRate = 22050;
    constexpr int kFrames = kRate * 80 / 1000;
    std::vector<int16_t> samples(kFrames);
    for (int i = 0; i < kFrames; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double fade = 1.0 - static_cast<double>(i) / kFrames;
        samples[static_cast<std::size_t>(i)] = static_cast<int16_t>(8000.0 * fade * std::sin(2.0 * 3.14159265358979 * 1200.0 * t));
    }
    const std::vector<uint8_t> bytes = formats::WritePcmWave(kRate, 1, 16, samples);
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace

std::vector<CDialogArtFile> BuildDialogArt(EDialogArt program) {
    std::vector<CDialogArtFile> files;
    const auto addPicture = [&files](const CDialogPicture& pic) {
        files.push_back({std::to_string(pic.nId) + ".bmp", WriteBmp24(pic.nWidth, pic.nHeight, DialogPicturePixels(pic))});
    };
    if (program == EDialogArt::Launcher) {
        for (const CDialogPicture& pic : kLauncherPictures) addPicture(pic);
        files.push_back({"146.png", WritePng(32, 32, DialogPicturePixels({146, 32, 32, 0xFF20A0E0}), true)});
        return files;
    }
    for (const CDialogPicture& pic : kDialogPictures) addPicture(pic);
    files.push_back({"145.wav", HoverWave()});
    files.push_back({"142.png", WritePng(32, 32, DialogPicturePixels({142, 32, 32, 0xFFE08020}), true)});
    return files;
}

bool WriteDialogArt(const std::string& strWinDir, std::string& strError, int* pnFiles, EDialogArt program) {
    return WriteNamedFiles(strWinDir, BuildDialogArt(program), strError, pnFiles);
}

}  // namespace kvcontent
