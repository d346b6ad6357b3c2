#pragma once
// A minimal reader of uncompressed bitmap files (8, 24 or 32 bits a pixel), for density maps.
// Rows stay as stored: row 0 is the first row in the file (the bottom row of a bottom-up image).
#include <cstdint>
#include <cstdio>
#include <memory>

class CBitmapFile {
public:
    CBitmapFile() = default;
    CBitmapFile(const CBitmapFile&) = delete;
    CBitmapFile& operator=(const CBitmapFile&) = delete;
    virtual ~CBitmapFile();

    // Reads szPath from disk (packs are not searched) relative to the calling thread's folder.
    // True when the pixels are held. False, with no pixels and the reason in FailureReason(), for
    // a missing file, a magic other than "BM", the old 12-byte header, a compression other than
    // none or bit fields, a width or height that is not positive or above 8192 (so no top-down
    // image), a pixel offset outside the file or before the end of the headers read (file and
    // information header, and the masks when read), an image size below the padded rows, bits a pixel
    // other than 8, 24 or 32, and pixel data cut short.
    [[nodiscard]] bool Load(const char* szPath);
    // Load on an open stream, read from its start (the caller closes it).
    [[nodiscard]] bool Read(FILE* pFile);
    // Why the last Load failed; "" after a success or before any load. A string constant.
    const char* FailureReason() const { return m_szFailure; }
    // Bytes a stored row takes: width x bytes a pixel, padded to a multiple of 4.
    std::int64_t Stride() const;

    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t bitsPerPixel = 0;
    std::int32_t imageSize = 0;
    std::unique_ptr<std::uint8_t[]> pixels;
    std::uint32_t masks[3] = {};  // read only for 16-bit bit-field images

private:
    bool Fail(const char* szReason);
    const char* m_szFailure = "";
};

// The density of the pixel at (trunc(width x u), trunc(height x v)): the mean of its bytes / 255.
// Rows are width x bytesPerPixel padded to 4 bytes. u and v are clamped into the image; 0 for null
// pixels or sizes that are not positive. The pixel array must hold stride x height bytes.
[[nodiscard]] float SampleBitmap(int width, int height, float u, float v, const std::uint8_t* pixels,
                                 int bytesPerPixel);
