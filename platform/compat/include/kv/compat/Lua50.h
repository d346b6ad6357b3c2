#pragma once
// The script host speaks the Lua 5.0 API; Debian ships Lua 5.1. This header keeps the 5.0 names
// and maps each onto the 5.1 calls that do the same work. Lua itself is used as it is.
//
// What differs and matters to callers:
// - Status codes are 5.1's: LUA_ERRRUN 2, LUA_ERRSYNTAX 3, LUA_ERRMEM 4, LUA_ERRERR 5, LUA_ERRFILE 6
//   (5.0 numbered them from 1 with LUA_ERRFILE at 2). Compare against the macros, never numbers.
// - LUA_GLOBALSINDEX is -10002 in 5.1 (it was -10001); always use the macro.
// - 5.0's lua_dobuffer/lua_dostring reported a failing chunk's message through the _ALERT
//   function and popped it. Here the message is left on top of the stack for the caller to show
//   and pop, so the host decides where it goes.
// - lua_open() is already lauxlib.h's name for luaL_newstate() in 5.1.
#include <cstddef>
#include <cstring>

#include <lua.hpp>

static_assert(LUA_GLOBALSINDEX == -10002, "the 5.1 globals pseudo-index");
static_assert(LUA_ERRRUN == 2 && LUA_ERRSYNTAX == 3 && LUA_ERRMEM == 4 && LUA_ERRERR == 5 && LUA_ERRFILE == 6,
              "the 5.1 status codes");

// Loads `size` bytes as a chunk named `name` and runs it with no arguments; its results are
// dropped. Returns 0, or a 5.1 status code with the error object left on top of the stack.
// Loads binary chunks too, exactly as 5.1 does: callers that take outside bytes check first.
inline int lua_dobuffer(lua_State* L, const char* buff, std::size_t size, const char* name) {
    int status = luaL_loadbuffer(L, buff, size, name);
    if (status == 0) status = lua_pcall(L, 0, 0, 0);
    return status;
}

// Runs a zero-terminated chunk; the text is also the chunk's name, as in 5.0.
// Same results as lua_dobuffer.
inline int lua_dostring(lua_State* L, const char* str) {
    return lua_dobuffer(L, str, std::strlen(str), str);
}

// 5.0 let the host name the heap size, in kilobytes, at which the next collection runs. 5.1's
// incremental collector has no such setting and paces itself; what carries over is the 5.0 rule
// that a threshold at or below the memory in use collects at once.
inline void lua_setgcthreshold(lua_State* L, int kilobytes) {
    if (kilobytes <= lua_gc(L, LUA_GCCOUNT, 0)) lua_gc(L, LUA_GCCOLLECT, 0);
}
