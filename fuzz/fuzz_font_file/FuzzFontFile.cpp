// The bytes are written to a temporary file and loaded as an interface font; a font that loads
// measures a fixed text of single-byte, double-byte and lone-lead characters, which draws the
// characters the file lacks through the system font and copies one glyph out.
#include <kv/crt/Stdio.h>

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ui/font/GUIFontData.h"

namespace {

// One temporary file for the whole run, removed at exit.
const std::string& FontScratchPath() {
    static const std::string path = [] {
        char name[] = "/tmp/kv-fuzz-font-XXXXXX";
        const int fd = mkstemp(name);
        if (fd >= 0) close(fd);
        std::atexit([] { std::remove(FontScratchPath().c_str()); });
        return std::string(name);
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = FontScratchPath();
    FILE* pFile = kv_fopen(path.c_str(), "wb");
    if (!pFile) return 0;
    const bool written = size == 0 || std::fwrite(data, 1, size, pFile) == size;
    std::fclose(pFile);
    if (!written) return 0;
    CGUIFontData font(nullptr);
    if (font.Load(path.c_str(), "Dodum", 13, 1) != 1) return 0;
    (void)font.GetTextWidth("Korvane \xB0\xA1 A\xC7");
    std::vector<BYTE> cell(64 * 64, 0);
    (void)font.CopyGlyph(cell.data(), 64, 'K', 64, 64);
    return 0;
}
