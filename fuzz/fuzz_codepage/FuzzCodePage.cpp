// Input layout: byte 0 chooses the code page (bits 0-1: 949, 932, 1252, UTF-8), the direction
// (bit 2: bytes to UTF-16, or UTF-16 to bytes) and the strict flag (bit 3); byte 1 is the output
// size to offer (0: the size the query reported); the rest is the text, read as little-endian
// UTF-16 units in the second direction.
#include <kv/base/LastError.h>
#include <kv/text/CodePage.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr UINT kCodePages[] = {949, 932, 1252, CP_UTF8};
constexpr unsigned char kCanary = 0xA5;

void Check(bool bCondition) {
    if (!bCondition)
        std::abort();
}

// Converts and re-decodes: text that converted once must survive the way back unchanged.
void CheckWayBack(UINT cp, const WCHAR* pWide, int nWide) {
    std::vector<char> bytes(static_cast<std::size_t>(nWide) * 4 + 4);
    BOOL bUsed = FALSE;
    const int nBytes = WideCharToMultiByte(cp, 0, pWide, nWide, bytes.data(), static_cast<int>(bytes.size()), nullptr,
                                           cp == CP_UTF8 ? nullptr : &bUsed);
    Check(nBytes > 0 && !bUsed);
    std::vector<WCHAR> again(static_cast<std::size_t>(nWide) + 1);
    const int nAgain = MultiByteToWideChar(cp, MB_ERR_INVALID_CHARS, bytes.data(), nBytes, again.data(), nWide + 1);
    Check(nAgain == nWide && std::memcmp(again.data(), pWide, static_cast<std::size_t>(nWide) * sizeof(WCHAR)) == 0);
}

void BytesToWide(UINT cp, bool bStrict, int nOffer, const char* pData, int nData) {
    const DWORD dwFlags = bStrict ? MB_ERR_INVALID_CHARS : 0;
    const int nNeeded = MultiByteToWideChar(cp, dwFlags, pData, nData, nullptr, 0);
    if (nNeeded == 0) {
        Check(bStrict && GetLastError() == ERROR_NO_UNICODE_TRANSLATION);
        return;
    }
    Check(nNeeded <= nData);  // no code page makes more units than bytes
    const int nCap = nOffer == 0 ? nNeeded : nOffer;
    std::vector<WCHAR> wide(static_cast<std::size_t>(nCap) + 8);
    std::memset(wide.data(), kCanary, wide.size() * sizeof(WCHAR));
    const int n = MultiByteToWideChar(cp, dwFlags, pData, nData, wide.data(), nCap);
    for (std::size_t i = static_cast<std::size_t>(nCap); i < wide.size(); ++i)
        Check(wide[i] == static_cast<WCHAR>(kCanary | (kCanary << 8)));
    if (nCap < nNeeded) {
        Check(n == 0 && GetLastError() == ERROR_INSUFFICIENT_BUFFER);
        return;
    }
    Check(n == nNeeded);
    if (bStrict)
        CheckWayBack(cp, wide.data(), n);
}

void WideToBytes(UINT cp, bool bStrict, int nOffer, const uint8_t* pData, std::size_t nData) {
    const int nWide = static_cast<int>(nData / 2);
    if (nWide == 0)
        return;
    std::vector<WCHAR> wide(static_cast<std::size_t>(nWide));
    for (int i = 0; i < nWide; ++i)
        wide[static_cast<std::size_t>(i)] = static_cast<WCHAR>(pData[2 * i] | (pData[2 * i + 1] << 8));
    const DWORD dwFlags = (bStrict && cp == CP_UTF8) ? WC_ERR_INVALID_CHARS : 0;
    BOOL bUsed = FALSE;
    BOOL* pUsed = cp == CP_UTF8 ? nullptr : &bUsed;
    const int nNeeded = WideCharToMultiByte(cp, dwFlags, wide.data(), nWide, nullptr, 0, nullptr, pUsed);
    if (nNeeded == 0) {
        Check(dwFlags != 0 && GetLastError() == ERROR_NO_UNICODE_TRANSLATION);
        return;
    }
    const int nCap = nOffer == 0 ? nNeeded : nOffer;
    std::vector<char> bytes(static_cast<std::size_t>(nCap) + 8, static_cast<char>(kCanary));
    const int n = WideCharToMultiByte(cp, dwFlags, wide.data(), nWide, bytes.data(), nCap, nullptr, pUsed);
    for (std::size_t i = static_cast<std::size_t>(nCap); i < bytes.size(); ++i)
        Check(bytes[i] == static_cast<char>(kCanary));
    if (nCap < nNeeded) {
        Check(n == 0 && GetLastError() == ERROR_INSUFFICIENT_BUFFER);
        return;
    }
    Check(n == nNeeded);
    // Whatever came out, default characters included, is valid text of the code page.
    Check(MultiByteToWideChar(cp, MB_ERR_INVALID_CHARS, bytes.data(), n, nullptr, 0) > 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3 || size > 1u << 16)
        return 0;
    const UINT cp = kCodePages[data[0] & 3];
    const bool bToBytes = (data[0] & 4) != 0;
    const bool bStrict = (data[0] & 8) != 0;
    const int nOffer = data[1];
    if (bToBytes)
        WideToBytes(cp, bStrict, nOffer, data + 2, size - 2);
    else
        BytesToWide(cp, bStrict, nOffer, reinterpret_cast<const char*>(data + 2), static_cast<int>(size - 2));
    return 0;
}
