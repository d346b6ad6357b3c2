// One input is one table: a fresh state runs the bytes as a chunk, then the ids the client looks
// up most are asked for. An instruction budget ends endless loops, so a hang is a finding only
// when it sits in C code.
#include "engine/script/Script.h"

#include <kv/compat/Lua50.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

constexpr int kHookEvery = 1000;     // instructions between hook calls
constexpr int kBudgetHooks = 10000;  // ten million instructions per input
constexpr std::size_t kFuzzMemory = std::size_t{64} << 20;

int s_nHooks = 0;  // the harness runs one input at a time on one thread

void SpendBudget(lua_State* L, lua_Debug*) {
    if (++s_nHooks < kBudgetHooks) return;
    // From here every instruction raises, so a pcall in the script cannot swallow the end.
    lua_sethook(L, SpendBudget, LUA_MASKCOUNT, 1);
    luaL_error(L, "instruction budget spent");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    SetScriptMemoryLimit(kFuzzMemory);
    if (!InitScript()) return 0;
    s_nHooks = 0;
    lua_sethook(g_pScriptState, SpendBudget, LUA_MASKCOUNT, kHookEvery);

    // The tables reach the host as zero-terminated text, so the chunk ends at the first zero.
    const std::string chunk(reinterpret_cast<const char*>(pData), nSize);
    (void)RunScriptString(chunk.c_str());
    for (const char* szId : {"m155", "tex1", "m1", "n12", "", "_G", "string"}) (void)GetScriptString(szId);
    return 0;
}
