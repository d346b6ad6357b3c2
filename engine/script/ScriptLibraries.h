#pragma once
// The library set a script state gets; used by the script host only.
#include <cstddef>

struct lua_State;

// Opens base, table, string and math, removes dofile and loadfile, and replaces loadstring and
// load with versions that refuse precompiled chunks. Raises a Lua error on failure (out of
// memory), so call it through lua_cpcall.
int OpenScriptLibraries(lua_State* L);

// True for a precompiled chunk: Lua 5.1 marks them with the escape byte 0x1B first and loads
// them unverified.
[[nodiscard]] inline bool IsPrecompiledChunk(const char* pBytes, std::size_t nSize) {
    return nSize > 0 && pBytes[0] == '\x1b';
}
