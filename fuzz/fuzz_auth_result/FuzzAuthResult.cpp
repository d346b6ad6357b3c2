// Input: byte 0 picks the login mode (0, 1 or 2) and the stored age (below or above 18); the rest
// is the text after the opcode of one 0x1100 line, cut at its first NUL. The screens record.
#include "net/services/SessionScreens.h"
#include "net/session/AuthConnection.h"
#include "net/session/LoginRecord.h"
#include "net/session/tests/fakes/SessionScreensFake.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    if (nSize == 0) return 0;
    session_fakes::Reset();
    g_LoginRecord = CLoginRecord{};  // no reconnect key: the line never opens a connection
    g_nLoginMode = pData[0] % 3;
    g_nAgeValue = (pData[0] & 0x80) ? 17 : 33;
    const std::string text(reinterpret_cast<const char*>(pData + 1), nSize - 1);
    ProcessAuthentication(text.c_str());
    return g_ServerCount > kServerTableSize ? 1 : 0;
}
