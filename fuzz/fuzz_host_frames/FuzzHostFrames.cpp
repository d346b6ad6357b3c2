// The room host's datagrams: each record of the input is a source byte (0 alice's endpoint, 1
// bob's, other values a stranger's), a 16-bit big-endian length and that many bytes. Whatever
// comes, the host may only answer members at their own endpoints, relay nothing to a stranger,
// and users and rooms must stay consistent.
#include "tools/kvserver/ScriptedCore.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, std::size_t nSize) {
    kvserver::CScriptedCore scripted;
    if (!scripted.Prepare()) std::abort();
    scripted.datagrams.clear();
    std::size_t nPos = 0;
    while (nPos + 3 <= nSize) {
        const uint8_t bySource = pData[nPos];
        std::size_t nLength = (static_cast<std::size_t>(pData[nPos + 1]) << 8) | pData[nPos + 2];
        nPos += 3;
        if (nLength > nSize - nPos) nLength = nSize - nPos;
        const kvserver::Endpoint from = bySource < 2 ? kvserver::CScriptedCore::MemberEndpoint(bySource)
                                                     : kvserver::Endpoint{0x0200007Fu, 0x2222};
        scripted.Core().OnDatagram(from, pData + nPos, static_cast<int>(nLength));
        nPos += nLength;
    }
    for (const auto& [to, bytes] : scripted.datagrams) {
        if (!(to == kvserver::CScriptedCore::MemberEndpoint(0)) &&
            !(to == kvserver::CScriptedCore::MemberEndpoint(1)))
            std::abort();
        if (bytes.size() < 14 || bytes.size() > 64971) std::abort();
    }
    const std::string fault = scripted.CheckConsistency();
    if (!fault.empty()) {
        std::fprintf(stderr, "%s\n", fault.c_str());
        std::abort();
    }
    return 0;
}
