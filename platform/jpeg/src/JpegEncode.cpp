/*
 * Compresses 24-bit pixels with libjpeg into memory and, for the screenshot form, writes the
 * finished bytes to a file. Both entry points share one path: the source is checked, Encode feeds
 * it to the library row by row, and the result is copied into the caller's vector. The file is
 * opened only after encoding has succeeded, so a refused source never touches the disk.
 */
#include <kv/crt/Stdio.h>
#include <kv/jpeg/JpegEncode.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>  // after <cstdio>: it uses FILE and size_t without including them

namespace platform::jpeg {
namespace {

// libjpeg reports a fatal error by calling error_exit, which must not return; it jumps back to
// Encode's setjmp, which frees the encoder. Nothing with a destructor lives between the two.
struct CJpegError {
    // Must stay the first member: JpegErrorExit casts libjpeg's pointer to it back to the whole
    // CJpegError.
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

void JpegErrorExit(j_common_ptr pInfo) {
    std::longjmp(reinterpret_cast<CJpegError*>(pInfo->err)->jump, 1);
}

// Replaces the default handler, which prints to stderr.
void JpegNoMessage(j_common_ptr) {}

bool IsEncodable(const CJpegSource& source, int nQuality) {
    return source.pPixels && source.nWidth > 0 && source.nHeight > 0 && source.nWidth <= kMaxJpegSide &&
           source.nHeight <= kMaxJpegSide && source.nStride >= std::size_t{source.nWidth} * 3 &&
           nQuality >= 1 && nQuality <= 100;
}

// Encodes into a malloc'ed buffer (*ppOut, freed by the caller even on failure).
bool Encode(const CJpegSource& source, int nQuality, unsigned char** ppOut, unsigned long* pnSize) {
    jpeg_compress_struct info;
    CJpegError error;
    std::memset(&info, 0, sizeof info);
    info.err = jpeg_std_error(&error.mgr);
    error.mgr.error_exit = &JpegErrorExit;
    error.mgr.output_message = &JpegNoMessage;
    // Set before jpeg_create_compress, since that call can already fail through error_exit and
    // needs somewhere to jump.
    if (setjmp(error.jump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, ppOut, pnSize);
    info.image_width = source.nWidth;
    info.image_height = source.nHeight;
    info.input_components = 3;
    info.in_color_space = source.bBgr ? JCS_EXT_BGR : JCS_RGB;
    // The defaults depend on the input colour space, so that is set first. They also overwrite
    // sampling and coding options, so the settings below have to follow.
    jpeg_set_defaults(&info);
    // TRUE limits the quantisation values to 255, as baseline JPEG requires.
    jpeg_set_quality(&info, nQuality, TRUE);
    for (int c = 0; c < info.num_components; ++c) {
        info.comp_info[c].h_samp_factor = 1;
        info.comp_info[c].v_samp_factor = 1;
    }
    info.dct_method = JDCT_ISLOW;
    info.optimize_coding = FALSE;
    info.write_JFIF_header = TRUE;
    jpeg_start_compress(&info, TRUE);
    // jpeg_write_scanlines advances next_scanline, which counts from the top of the image. For a
    // bottom-up source of 16 rows, scanline 0 reads memory row 15.
    while (info.next_scanline < info.image_height) {
        const std::size_t nRow =
            source.bBottomUp ? source.nHeight - 1 - info.next_scanline : info.next_scanline;
        JSAMPROW row = const_cast<JSAMPROW>(source.pPixels + nRow * source.nStride);
        (void)jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

}  // namespace

bool JpegEncodeToMemory(const CJpegSource& source, int nQuality, std::vector<uint8_t>* pOut) {
    if (!pOut) return false;
    pOut->clear();
    if (!IsEncodable(source, nQuality)) return false;
    // Starting from null makes the library allocate the buffer itself.
    unsigned char* pBytes = nullptr;
    unsigned long nSize = 0;
    const bool bDone = Encode(source, nQuality, &pBytes, &nSize) && pBytes;
    if (bDone) pOut->assign(pBytes, pBytes + nSize);
    std::free(pBytes);  // the memory destination allocates with malloc
    return bDone;
}

}  // namespace platform::jpeg

bool JpegEncodeBgrBottomUp(const uint8_t* pRows, uint32_t nWidth, uint32_t nHeight, std::size_t nPaddedStride,
                           int nQuality, const char* szPath) {
    if (!szPath) return false;
    platform::jpeg::CJpegSource source;
    source.pPixels = pRows;
    source.nWidth = nWidth;
    source.nHeight = nHeight;
    source.nStride = nPaddedStride;
    source.bBgr = true;
    source.bBottomUp = true;
    std::vector<uint8_t> bytes;
    if (!platform::jpeg::JpegEncodeToMemory(source, nQuality, &bytes)) return false;
    FILE* pFile = kv_fopen(szPath, "wb");
    if (!pFile) return false;
    const bool bWritten = std::fwrite(bytes.data(), 1, bytes.size(), pFile) == bytes.size();
    // fclose comes first in the condition so that it runs even after a short write. It can also
    // report a failed flush, and the file is closed before it is removed.
    if (std::fclose(pFile) != 0 || !bWritten) {
        (void)kv_remove(szPath);
        return false;
    }
    return true;
}
