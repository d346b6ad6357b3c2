#include "engine/script/ScriptLibraries.h"

#include <kv/compat/Lua50.h>

namespace {

constexpr const char* kPrecompiledRefused = "precompiled chunks are refused";

// Lua 5.1's openers expect to be called as Lua functions with their library name.
void OpenLibrary(lua_State* L, lua_CFunction opener, const char* szName) {
    lua_pushcfunction(L, opener);
    lua_pushstring(L, szName);
    lua_call(L, 1, 0);
}

void RemoveGlobal(lua_State* L, const char* szName) {
    lua_pushnil(L);
    lua_setfield(L, LUA_GLOBALSINDEX, szName);
}

// The loaded function, or nil and the message, as 5.1's own loaders answer.
int LoadAnswer(lua_State* L, int nStatus) {
    if (nStatus == 0) return 1;
    lua_pushnil(L);
    lua_insert(L, -2);
    return 2;
}

int LoadText(lua_State* L, const char* pText, std::size_t nSize, const char* szChunkName) {
    if (IsPrecompiledChunk(pText, nSize)) {
        lua_pushnil(L);
        lua_pushstring(L, kPrecompiledRefused);
        return 2;
    }
    return LoadAnswer(L, luaL_loadbuffer(L, pText, nSize, szChunkName));
}

// loadstring(text [, chunkname])
int SafeLoadString(lua_State* L) {
    std::size_t nSize = 0;
    const char* pText = luaL_checklstring(L, 1, &nSize);
    const char* szChunkName = luaL_optstring(L, 2, pText);
    return LoadText(L, pText, nSize, szChunkName);
}

// load(reader [, chunkname]): the pieces are gathered first so the whole chunk can be checked.
int SafeLoad(lua_State* L) {
    luaL_checktype(L, 1, LUA_TFUNCTION);
    const char* szChunkName = luaL_optstring(L, 2, "=(load)");
    lua_settop(L, 2);
    lua_newtable(L);  // 3: the pieces
    int nPieces = 0;
    for (;;) {
        lua_pushvalue(L, 1);
        lua_call(L, 0, 1);
        if (lua_isnil(L, -1)) {
            lua_pop(L, 1);
            break;
        }
        if (!lua_isstring(L, -1)) return luaL_error(L, "reader function must return a string");
        if (lua_objlen(L, -1) == 0) {
            lua_pop(L, 1);
            break;
        }
        lua_rawseti(L, 3, ++nPieces);
    }
    luaL_Buffer buffer;
    luaL_buffinit(L, &buffer);
    for (int i = 1; i <= nPieces; ++i) {
        lua_rawgeti(L, 3, i);
        luaL_addvalue(&buffer);
    }
    luaL_pushresult(&buffer);
    std::size_t nSize = 0;
    const char* pText = lua_tolstring(L, -1, &nSize);
    return LoadText(L, pText, nSize, szChunkName);
}

}  // namespace

int OpenScriptLibraries(lua_State* L) {
    OpenLibrary(L, luaopen_base, "");
    OpenLibrary(L, luaopen_table, LUA_TABLIBNAME);
    OpenLibrary(L, luaopen_string, LUA_STRLIBNAME);
    OpenLibrary(L, luaopen_math, LUA_MATHLIBNAME);
    // Both read files by name; a table has no business doing that.
    RemoveGlobal(L, "dofile");
    RemoveGlobal(L, "loadfile");
    lua_pushcfunction(L, SafeLoadString);
    lua_setfield(L, LUA_GLOBALSINDEX, "loadstring");
    lua_pushcfunction(L, SafeLoad);
    lua_setfield(L, LUA_GLOBALSINDEX, "load");
    return 0;
}
