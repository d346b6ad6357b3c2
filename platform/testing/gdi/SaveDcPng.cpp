#include <kv/gdi/GdiSurface.h>
#include <kv/testing/ImageWriter.h>
#include <kv/testing/SaveDcPng.h>

#include <filesystem>
#include <fstream>
#include <vector>

bool platform::testing::SaveDcPng(HGDIOBJ hdcOrBitmap, const std::string& path) {
    int cx = 0, cy = 0;
    std::vector<uint32_t> argb;
    if (!platform::gdi::ReadPixels(hdcOrBitmap, cx, cy, argb)) return false;
    const std::string png =
        kvcontent::WritePng(static_cast<uint32_t>(cx), static_cast<uint32_t>(cy), argb, false);
    if (png.empty()) return false;
    const std::filesystem::path file(path);
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(png.data(), static_cast<std::streamsize>(png.size()));
    return static_cast<bool>(out);
}
