// The local servers' line handling: the input's first byte picks the connection (even: a fresh
// authentication connection; odd: a logged-in lobby connection, alice's, seated as room master in
// slot 0, or with bit 1 set bob's, in slot 1), the rest arrives as the client's scrambled bytes. Whatever
// comes, users and rooms must stay consistent, every answer must be one line, and no answer may
// hold a prepared account's password unless the input typed it itself (the server relays chat
// and other texts as they were sent, so a password the fuzzer wrote may well come back).
#include "net/keys/SessionKeys.h"
#include "tools/kvserver/ScriptedCore.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, std::size_t nSize) {
    if (nSize == 0) return 0;
    kvserver::CScriptedCore scripted;
    if (!scripted.Prepare()) std::abort();
    const bool bLobby = (pData[0] & 1) != 0;
    int nConnection = (pData[0] & 2) != 0 ? 4 : 2;
    if (!bLobby) {
        nConnection = 9;
        scripted.Core().OnConnected(nConnection, kvserver::ConnectionKind::kAuth, 0x0100007Fu);
    }
    scripted.lines.clear();
    scripted.Feed(nConnection, std::string(reinterpret_cast<const char*>(pData + 1), nSize - 1));
    scripted.Core().Tick();
    const std::string fault = scripted.CheckConsistency();
    if (!fault.empty()) {
        std::fprintf(stderr, "%s\n", fault.c_str());
        std::abort();
    }
    // What the client typed: the input after its first byte, unscrambled as the server reads it.
    std::string typed(reinterpret_cast<const char*>(pData + 1), nSize - 1);
    for (char& c : typed) c = static_cast<char>(c ^ static_cast<char>(kClientKey));
    for (const auto& [n, line] : scripted.lines) {
        if (line.empty() || line.find('\n') != line.size() - 1) std::abort();
        for (const char* szPassword : kvserver::CScriptedCore::kPasswords)
            if (line.find(szPassword) != std::string::npos && typed.find(szPassword) == std::string::npos) {
                std::fprintf(stderr, "an answer holds the password %s, which the input never typed\n",
                             szPassword);
                std::abort();
            }
    }
    return 0;
}
