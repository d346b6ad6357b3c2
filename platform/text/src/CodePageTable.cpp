/*
 * Tells the conversions which code pages are supported and how their bytes pair up. Every lookup
 * ends in one constant table, so the returned pointers stay valid for the whole run. The aliases
 * CP_ACP and CP_OEMCP are first resolved through GetACP, which searches the table directly and so
 * never depends on itself.
 */
#include "CodePageTable.h"

#include <kv/base/Config.h>
#include <kv/text/CodePage.h>

namespace platform::text {
namespace {

constexpr CCodePageInfo kCodePages[] = {
    {949, "CP949", true, false},   {932, "CP932", true, false},   {936, "CP936", true, false},
    {950, "CP950", true, false},   {874, "CP874", false, false},  {1250, "CP1250", false, false},
    {1251, "CP1251", false, false}, {1252, "CP1252", false, false}, {1253, "CP1253", false, false},
    {1254, "CP1254", false, false}, {1255, "CP1255", false, false}, {1256, "CP1256", false, false},
    {1257, "CP1257", false, false}, {1258, "CP1258", false, false}, {65001, "UTF-8", false, true},
};

const CCodePageInfo* FindExact(UINT nCodePage) {
    for (const CCodePageInfo& cp : kCodePages)
        if (cp.nCodePage == nCodePage)
            return &cp;
    return nullptr;
}

bool InRange(unsigned char b, unsigned lo, unsigned hi) { return b >= lo && b <= hi; }

}  // namespace

const CCodePageInfo* FindCodePage(UINT nCodePage) {
    if (nCodePage == CP_ACP || nCodePage == CP_OEMCP)
        nCodePage = GetACP();
    return FindExact(nCodePage);
}

bool IsLeadByte(const CCodePageInfo& cp, unsigned char b) {
    switch (cp.nCodePage) {
    case 932: return InRange(b, 0x81, 0x9F) || InRange(b, 0xE0, 0xFC);
    case 936:
    case 949:
    case 950: return InRange(b, 0x81, 0xFE);
    default: return false;
    }
}

// Only meaningful after a lead byte. In 949, B0 5B is no pair because 5B falls between the ranges,
// so the slow decoder treats B0 as bad and reads 5B on its own.
bool IsTrailByte(const CCodePageInfo& cp, unsigned char b) {
    switch (cp.nCodePage) {
    case 932: return InRange(b, 0x40, 0x7E) || InRange(b, 0x80, 0xFC);
    case 936: return InRange(b, 0x40, 0x7E) || InRange(b, 0x80, 0xFE);
    case 949: return InRange(b, 0x41, 0x5A) || InRange(b, 0x61, 0x7A) || InRange(b, 0x81, 0xFE);
    case 950: return InRange(b, 0x40, 0x7E) || InRange(b, 0xA1, 0xFE);
    default: return false;
    }
}

}  // namespace platform::text

UINT GetACP() {
    // Read once: the ANSI code page cannot change while text made with it is alive.
    static const UINT s_nAcp = [] {
        const int n = platform::GetSettingInt("KV_ACP", 949);
        // 0 and 1 are aliases for the very value being chosen here, so they fall back like
        // negative or unlisted numbers: 1252 stays 1252, 1234 gives 949.
        const platform::text::CCodePageInfo* cp = n > 1 ? platform::text::FindExact(static_cast<UINT>(n)) : nullptr;
        return cp ? cp->nCodePage : 949u;
    }();
    return s_nAcp;
}
