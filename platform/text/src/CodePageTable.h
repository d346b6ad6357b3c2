#pragma once
// What the layer knows about each Windows code page: its iconv name and its byte structure.
#include <kv/base/Win32Types.h>

namespace platform::text {

struct CCodePageInfo {
    UINT nCodePage;
    const char* szIconvName;
    bool bDoubleByte;  // lead byte + trail byte characters
    bool bUtf8;
};

// The entry for nCodePage (CP_ACP and CP_OEMCP resolve to the ANSI code page), or null when the
// code page is not supported.
const CCodePageInfo* FindCodePage(UINT nCodePage);

// True when b starts a two-byte character of the code page.
bool IsLeadByte(const CCodePageInfo& cp, unsigned char b);
// True when b may follow a lead byte in the code page.
bool IsTrailByte(const CCodePageInfo& cp, unsigned char b);

}  // namespace platform::text
