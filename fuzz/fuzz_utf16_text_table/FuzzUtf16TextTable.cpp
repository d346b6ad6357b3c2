// One input is one table file: it runs through the reader under the Japanese keyboard layout,
// and its bytes are also mended as a CP932 and as a CP949 chunk (reads past the text show up
// under the address checker). An instruction budget ends endless loops in the script.
#include "engine/script/Script.h"
#include "game/options/Utf16TextTable.h"

#include <kv/compat/Lua50.h>
#include <kv/win32/Input.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

constexpr int kHookEvery = 1000;
constexpr int kBudgetHooks = 10000;
constexpr std::size_t kFuzzMemory = std::size_t{64} << 20;

int s_nHooks = 0;  // one input at a time on one thread

void SpendBudget(lua_State* L, lua_Debug*) {
    if (++s_nHooks < kBudgetHooks) return;
    lua_sethook(L, SpendBudget, LUA_MASKCOUNT, 1);
    luaL_error(L, "instruction budget spent");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    SetScriptMemoryLimit(kFuzzMemory);
    if (!InitScript()) return 0;
    s_nHooks = 0;
    lua_sethook(g_pScriptState, SpendBudget, LUA_MASKCOUNT, kHookEvery);
    (void)ActivateKeyboardLayout(reinterpret_cast<HKL>(uintptr_t{0x04110411}), 0);

    const std::string bytes(reinterpret_cast<const char*>(pData), nSize);
    (void)RunUtf16Text(bytes);
    (void)GetScriptString("m155");
    for (UINT nCodePage : {932u, 949u}) (void)MendDoubleByteChunk(bytes, nCodePage);
    return 0;
}
