// Code-page conversions on glibc iconv. iconv stops at the first bad byte; the loops below pick up
// there and apply the Windows rule (fail, or put the default character and go on), so a damaged
// string from a file or the network is converted as far as it is good.
#include <kv/base/LastError.h>
#include <kv/text/CodePage.h>

#include "CodePageTable.h"

#include <iconv.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <utility>

using platform::text::CCodePageInfo;

namespace {

const iconv_t kNoDescriptor = reinterpret_cast<iconv_t>(static_cast<intptr_t>(-1));
constexpr std::size_t kIconvFailed = static_cast<std::size_t>(-1);
constexpr char16_t kReplacementChar = 0xFFFD;

void PinConverter(const CCodePageInfo& cp, bool bToWide);

// One descriptor per code page and direction, per thread: an iconv_t carries conversion state
// and must never be used by two threads at once. Closed when the thread ends.
class CIconvCache {
public:
    CIconvCache() = default;
    CIconvCache(const CIconvCache&) = delete;
    CIconvCache& operator=(const CIconvCache&) = delete;
    ~CIconvCache() {
        for (int i = 0; i < m_nSlots; ++i) iconv_close(m_slots[i].cd);
    }

    // A descriptor in its initial state, or kNoDescriptor when iconv lacks the code page.
    iconv_t Get(const CCodePageInfo& cp, bool bToWide) {
        for (int i = 0; i < m_nSlots; ++i) {
            if (m_slots[i].nCodePage == cp.nCodePage && m_slots[i].bToWide == bToWide) {
                iconv(m_slots[i].cd, nullptr, nullptr, nullptr, nullptr);
                return m_slots[i].cd;
            }
        }
        PinConverter(cp, bToWide);
        const iconv_t cd =
            bToWide ? iconv_open("UTF-16LE", cp.szIconvName) : iconv_open(cp.szIconvName, "UTF-16LE");
        if (cd == kNoDescriptor || m_nSlots == kMaxSlots) {
            if (cd != kNoDescriptor) iconv_close(cd);
            return kNoDescriptor;
        }
        m_slots[m_nSlots++] = {cp.nCodePage, bToWide, cd};
        return cd;
    }

private:
    struct CSlot {
        UINT nCodePage;
        bool bToWide;
        iconv_t cd;
    };
    static constexpr int kMaxSlots = 32;  // 15 code pages, two directions
    CSlot m_slots[kMaxSlots] = {};
    int m_nSlots = 0;
};

thread_local CIconvCache t_iconv;

// glibc loads each converter as a shared module and unloads it when its last descriptor closes.
// Per-thread descriptors close when their thread ends, so without a pin every short-lived thread
// would load and unload the modules again, and an unload on one thread can overlap a load on
// another inside the dynamic loader. One descriptor per converter, opened once and never used or
// closed, keeps the modules loaded for the life of the process.
void PinConverter(const CCodePageInfo& cp, bool bToWide) {
    // Never destroyed and never closed: closing would allow the unload this is here to prevent.
    static std::mutex* s_pMutex = new std::mutex;
    static auto* s_pPinned = new std::map<std::pair<UINT, bool>, iconv_t>;
    std::lock_guard lock(*s_pMutex);
    const std::pair<UINT, bool> key(cp.nCodePage, bToWide);
    if (s_pPinned->count(key) == 0)
        s_pPinned->emplace(
            key, bToWide ? iconv_open("UTF-16LE", cp.szIconvName) : iconv_open(cp.szIconvName, "UTF-16LE"));
}

// Writes into the caller's buffer without ever passing its size, or only counts when the size is
// 0. Stops at the first unit that does not fit.
template <class T>
class CBoundedSink {
public:
    CBoundedSink(T* pOut, int nCapacity) : m_pOut(nCapacity > 0 ? pOut : nullptr), m_nCapacity(nCapacity) {}
    bool Put(T v) {
        if (m_pOut) {
            if (m_nCount >= m_nCapacity) {
                m_bOverflow = true;
                return false;
            }
            m_pOut[m_nCount] = v;
        } else if (m_nCount == INT_MAX) {
            m_bOverflow = true;
            return false;
        }
        ++m_nCount;
        return true;
    }
    void Reset() {
        m_nCount = 0;
        m_bOverflow = false;
    }
    bool Overflowed() const { return m_bOverflow; }
    int Count() const { return m_nCount; }

private:
    T* m_pOut;
    int m_nCapacity;
    int m_nCount = 0;
    bool m_bOverflow = false;
};

using CWideSink = CBoundedSink<WCHAR>;
using CByteSink = CBoundedSink<char>;

bool EmitWide(const char* pBegin, const char* pEnd, CWideSink& sink) {
    for (const char* p = pBegin; p + 1 < pEnd; p += 2) {
        const auto lo = static_cast<unsigned char>(p[0]);
        const auto hi = static_cast<unsigned char>(p[1]);
        if (!sink.Put(static_cast<WCHAR>(lo | (hi << 8)))) return false;
    }
    return true;
}

bool EmitBytes(const char* pBegin, const char* pEnd, CByteSink& sink) {
    for (const char* p = pBegin; p < pEnd; ++p)
        if (!sink.Put(*p)) return false;
    return true;
}

// Writes what a stateful decoder still holds (CP1255/CP1258 keep a base letter back to compose
// it with a following accent) and returns the descriptor to its initial state.
template <class Sink, class EmitFn>
bool FlushPending(iconv_t cd, Sink& sink, EmitFn emit) {
    char buf[64];
    char* pOut = buf;
    std::size_t nOutLeft = sizeof buf;
    iconv(cd, nullptr, nullptr, &pOut, &nOutLeft);
    return emit(buf, pOut, sink);
}

bool IsSingleByteWithC1(const CCodePageInfo& cp) {
    return !cp.bDoubleByte && !cp.bUtf8;
}

enum class EStatus { kOk, kInvalid, kOverflow, kFailed };

// The Windows tables give the unassigned bytes 0x80-0x9F of the single-byte code pages the C1
// control of the same number, so every byte converts and converts back; iconv calls them invalid.
bool IsUnassignedC1Byte(const CCodePageInfo& cp, unsigned char b) {
    if (!IsSingleByteWithC1(cp) || b < 0x80 || b > 0x9F) return false;
    const iconv_t cd = t_iconv.Get(cp, true);
    if (cd == kNoDescriptor) return false;
    char in = static_cast<char>(b);
    char out[8];
    char* pIn = &in;
    char* pOut = out;
    std::size_t nInLeft = 1;
    std::size_t nOutLeft = sizeof out;
    return iconv(cd, &pIn, &nInLeft, &pOut, &nOutLeft) == kIconvFailed;
}

// Double-byte text one character at a time, cut by the code page's own lead and trail ranges.
// Used once a bad byte is seen: glibc's CP949 converter may report a bad pair only after it has
// stepped past it (A2 E8), so its error position cannot be trusted for these code pages.
EStatus DecodeDoubleByteSlowly(const CCodePageInfo& cp, bool bStrict, const char* pSrc, std::size_t nSrc,
                               CWideSink& sink) {
    const iconv_t cd = t_iconv.Get(cp, true);
    if (cd == kNoDescriptor) return EStatus::kFailed;
    std::size_t i = 0;
    while (i < nSrc) {
        const auto b = static_cast<unsigned char>(pSrc[i]);
        std::size_t nLen = platform::text::IsLeadByte(cp, b) ? 2 : 1;
        bool bGood = true;
        if (nLen == 2 &&
            (i + 1 >= nSrc || !platform::text::IsTrailByte(cp, static_cast<unsigned char>(pSrc[i + 1])))) {
            nLen = 1;  // a lone lead byte: the next byte is read on its own
            bGood = false;
        }
        char buf[16];
        char* pOut = buf;
        if (bGood) {
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            char* pIn = const_cast<char*>(pSrc + i);
            std::size_t nInLeft = nLen;
            std::size_t nOutLeft = sizeof buf;
            bGood = iconv(cd, &pIn, &nInLeft, &pOut, &nOutLeft) != kIconvFailed && nInLeft == 0;
        }
        if (!bGood) {
            if (bStrict) return EStatus::kInvalid;
            if (!sink.Put(u'?')) return EStatus::kOverflow;
        } else if (!EmitWide(buf, pOut, sink)) {
            return EStatus::kOverflow;
        }
        i += nLen;
    }
    return EStatus::kOk;
}

EStatus Decode(const CCodePageInfo& cp, bool bStrict, const char* pSrc, std::size_t nSrc, CWideSink& sink) {
    const iconv_t cd = t_iconv.Get(cp, true);
    if (cd == kNoDescriptor) return EStatus::kFailed;
    char* pIn = const_cast<char*>(pSrc);  // iconv's signature; it never writes the input
    std::size_t nInLeft = nSrc;
    char buf[1024];
    while (nInLeft > 0) {
        char* pOut = buf;
        std::size_t nOutLeft = sizeof buf;
        const std::size_t r = iconv(cd, &pIn, &nInLeft, &pOut, &nOutLeft);
        const int nErr = r == kIconvFailed ? errno : 0;
        if (!EmitWide(buf, pOut, sink)) return EStatus::kOverflow;
        if (nErr == 0 || nErr == E2BIG) continue;
        if (nErr != EILSEQ && nErr != EINVAL) return EStatus::kFailed;
        if (cp.bDoubleByte) {
            sink.Reset();  // start again from the first byte; the good part comes out the same
            return DecodeDoubleByteSlowly(cp, bStrict, pSrc, nSrc, sink);
        }
        // pIn stands on a byte that starts no valid character (EINVAL: one cut off by the end).
        if (!FlushPending(cd, sink, EmitWide)) return EStatus::kOverflow;
        // A converter that stepped onto or past the end leaves nothing to look at (past it, the
        // count has wrapped); never seen for these code pages, but *pIn must stay inside the text.
        if (nInLeft == 0 || nInLeft > nSrc) return EStatus::kFailed;
        const auto b = static_cast<unsigned char>(*pIn);
        WCHAR wReplacement = cp.bUtf8 ? kReplacementChar : u'?';
        if (IsSingleByteWithC1(cp) && b >= 0x80 && b <= 0x9F)
            wReplacement = b;
        else if (bStrict)
            return EStatus::kInvalid;
        if (!sink.Put(wReplacement)) return EStatus::kOverflow;
        ++pIn;
        --nInLeft;
    }
    return FlushPending(cd, sink, EmitWide) ? EStatus::kOk : EStatus::kOverflow;
}

bool IsHighSurrogate(WCHAR w) {
    return w >= 0xD800 && w <= 0xDBFF;
}
bool IsLowSurrogate(WCHAR w) {
    return w >= 0xDC00 && w <= 0xDFFF;
}

EStatus Encode(const CCodePageInfo& cp, bool bStrict, const WCHAR* pSrc, std::size_t nSrc,
               const char* pDefault, std::size_t nDefault, BOOL* pUsedDefault, CByteSink& sink) {
    std::string units(nSrc * 2, '\0');  // iconv reads UTF-16LE bytes
    for (std::size_t i = 0; i < nSrc; ++i) {
        units[2 * i] = static_cast<char>(pSrc[i] & 0xFF);
        units[2 * i + 1] = static_cast<char>(pSrc[i] >> 8);
    }
    const iconv_t cd = t_iconv.Get(cp, false);
    if (cd == kNoDescriptor) return EStatus::kFailed;
    char* pIn = units.data();
    std::size_t nInLeft = units.size();
    char buf[1024];
    while (nInLeft > 0) {
        char* pOut = buf;
        std::size_t nOutLeft = sizeof buf;
        const std::size_t r = iconv(cd, &pIn, &nInLeft, &pOut, &nOutLeft);
        const int nErr = r == kIconvFailed ? errno : 0;
        if (!EmitBytes(buf, pOut, sink)) return EStatus::kOverflow;
        if (nErr == 0 || nErr == E2BIG) continue;
        if (nErr != EILSEQ && nErr != EINVAL) return EStatus::kFailed;
        if (!FlushPending(cd, sink, EmitBytes)) return EStatus::kOverflow;
        const std::size_t nIndex = static_cast<std::size_t>(pIn - units.data()) / 2;
        if (nIndex >= nSrc)
            return EStatus::kFailed;  // the converter stepped past the bad unit; never seen here
        const WCHAR w = pSrc[nIndex];
        const bool bPair = IsHighSurrogate(w) && nIndex + 1 < nSrc && IsLowSurrogate(pSrc[nIndex + 1]);
        const bool bLoneSurrogate = (IsHighSurrogate(w) || IsLowSurrogate(w)) && !bPair;
        std::size_t nSkip = bPair ? 4 : 2;
        if (!bLoneSurrogate && w >= 0x80 && w <= 0x9F &&
            IsUnassignedC1Byte(cp, static_cast<unsigned char>(w))) {
            if (!sink.Put(static_cast<char>(w))) return EStatus::kOverflow;
        } else if (cp.bUtf8) {
            // Only a lone surrogate fails towards UTF-8; it becomes U+FFFD unless that is an error.
            if (bStrict) return EStatus::kInvalid;
            if (!sink.Put('\xEF') || !sink.Put('\xBF') || !sink.Put('\xBD')) return EStatus::kOverflow;
        } else {
            for (std::size_t i = 0; i < nDefault; ++i)
                if (!sink.Put(pDefault[i])) return EStatus::kOverflow;
            if (pUsedDefault) *pUsedDefault = TRUE;
        }
        pIn += nSkip;
        nInLeft -= nSkip;
    }
    return FlushPending(cd, sink, EmitBytes) ? EStatus::kOk : EStatus::kOverflow;
}

int Finish(EStatus status, int nCount) {
    switch (status) {
        case EStatus::kOk:
            return nCount;
        case EStatus::kInvalid:
            SetLastError(ERROR_NO_UNICODE_TRANSLATION);
            return 0;
        case EStatus::kOverflow:
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return 0;
        case EStatus::kFailed:
            break;
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
}

}  // namespace

int MultiByteToWideChar(UINT CodePage, DWORD dwFlags, const char* lpMultiByteStr, int cbMultiByte,
                        WCHAR* lpWideCharStr, int cchWideChar) {
    const CCodePageInfo* cp = platform::text::FindCodePage(CodePage);
    if (!cp || !lpMultiByteStr || cbMultiByte == 0 || cbMultiByte < -1 || cchWideChar < 0 ||
        (cchWideChar > 0 && !lpWideCharStr)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if ((dwFlags & ~(MB_PRECOMPOSED | MB_ERR_INVALID_CHARS)) != 0) {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    const std::size_t nSrc =
        cbMultiByte == -1 ? std::strlen(lpMultiByteStr) + 1 : static_cast<std::size_t>(cbMultiByte);
    CWideSink sink(lpWideCharStr, cchWideChar);
    const EStatus status = Decode(*cp, (dwFlags & MB_ERR_INVALID_CHARS) != 0, lpMultiByteStr, nSrc, sink);
    return Finish(status, sink.Count());
}

int WideCharToMultiByte(UINT CodePage, DWORD dwFlags, const WCHAR* lpWideCharStr, int cchWideChar,
                        char* lpMultiByteStr, int cbMultiByte, const char* lpDefaultChar,
                        BOOL* lpUsedDefaultChar) {
    const CCodePageInfo* cp = platform::text::FindCodePage(CodePage);
    if (!cp || !lpWideCharStr || cchWideChar == 0 || cchWideChar < -1 || cbMultiByte < 0 ||
        (cbMultiByte > 0 && !lpMultiByteStr) || (cp->bUtf8 && (lpDefaultChar || lpUsedDefaultChar))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const DWORD dwAllowed = WC_NO_BEST_FIT_CHARS | (cp->bUtf8 ? WC_ERR_INVALID_CHARS : 0);
    if ((dwFlags & ~dwAllowed) != 0) {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    std::size_t nSrc = 0;
    if (cchWideChar == -1) {
        while (lpWideCharStr[nSrc] != 0) ++nSrc;
        ++nSrc;  // the terminating zero is converted too
    } else {
        nSrc = static_cast<std::size_t>(cchWideChar);
    }
    char szDefault[2] = {'?', 0};
    std::size_t nDefault = 1;
    if (lpDefaultChar && lpDefaultChar[0] != '\0') {
        szDefault[0] = lpDefaultChar[0];
        if (platform::text::IsLeadByte(*cp, static_cast<unsigned char>(lpDefaultChar[0])) &&
            lpDefaultChar[1] != '\0') {
            szDefault[1] = lpDefaultChar[1];
            nDefault = 2;
        }
    }
    if (lpUsedDefaultChar) *lpUsedDefaultChar = FALSE;
    CByteSink sink(lpMultiByteStr, cbMultiByte);
    const EStatus status = Encode(*cp, (dwFlags & WC_ERR_INVALID_CHARS) != 0, lpWideCharStr, nSrc, szDefault,
                                  nDefault, lpUsedDefaultChar, sink);
    return Finish(status, sink.Count());
}

BOOL IsDBCSLeadByteEx(UINT CodePage, BYTE TestChar) {
    const CCodePageInfo* cp = platform::text::FindCodePage(CodePage);
    if (!cp) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return platform::text::IsLeadByte(*cp, TestChar) ? TRUE : FALSE;
}

BOOL IsDBCSLeadByte(BYTE TestChar) {
    return IsDBCSLeadByteEx(CP_ACP, TestChar);
}

BOOL OemToCharBuffA(const char* lpszSrc, char* lpszDst, DWORD cchDstLength) {
    if (cchDstLength == 0) return TRUE;
    if (!lpszSrc || !lpszDst) return FALSE;
    if (lpszSrc != lpszDst) std::memmove(lpszDst, lpszSrc, cchDstLength);
    return TRUE;
}

int lstrlenA(const char* lpString) {
    if (!lpString) return 0;
    const std::size_t n = std::strlen(lpString);
    return n > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(n);
}
