#include <kv/fs/Path.h>
#include <kv/gdi/GdiSurface.h>
#include <kv/testing/FileBytes.h>
#include <kv/testing/ImageWriter.h>
#include <kv/testing/SaveDcPng.h>

#include <filesystem>
#include <vector>

bool platform::testing::SaveDcPng(HGDIOBJ hdcOrBitmap, const std::string& path) {
    int cx = 0, cy = 0;
    std::vector<uint32_t> argb;
    if (!platform::gdi::ReadPixels(hdcOrBitmap, cx, cy, argb)) return false;
    const std::string png =
        kvcontent::WritePng(static_cast<uint32_t>(cx), static_cast<uint32_t>(cy), argb, false);
    if (png.empty()) return false;
    std::error_code ec;
    const std::filesystem::path file = std::filesystem::absolute(path, ec);
    if (ec) return false;
    std::filesystem::create_directories(file.parent_path(), ec);
    // Written whole: another test run of the build tree may be writing or reading the same picture.
    return WriteBytesWhole(platform::fs::NativeToWindows(file.string()), png);
}
