#include <kv/compat/Lua50.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

struct LuaCloser {
    void operator()(lua_State* L) const { lua_close(L); }
};
using LuaPtr = std::unique_ptr<lua_State, LuaCloser>;

LuaPtr NewState() {
    LuaPtr L(lua_open());
    luaL_openlibs(L.get());
    return L;
}

TEST(Lua50, DoStringGivesFiveOneStatusesAndLeavesOnlyTheError) {
    struct Case {
        const char* szChunk;
        int nStatus;
        const char* szMessagePart;  // expected inside the error object; null on success
    };
    const Case cases[] = {
        {"x = 1", 0, nullptr},
        {"return 1, 2, 3", 0, nullptr},  // results are dropped, nothing stays on the stack
        {"x = ", LUA_ERRSYNTAX, "near '<eof>'"},
        {"error('boom')", LUA_ERRRUN, "boom"},
        {"local t = nil; t.x = 1", LUA_ERRRUN, "attempt to index"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szChunk);
        LuaPtr L = NewState();
        EXPECT_EQ(lua_dostring(L.get(), c.szChunk), c.nStatus);
        if (c.szMessagePart == nullptr) {
            EXPECT_EQ(lua_gettop(L.get()), 0);
        } else {
            ASSERT_EQ(lua_gettop(L.get()), 1);
            const char* szMessage = lua_tostring(L.get(), -1);
            ASSERT_NE(szMessage, nullptr);
            EXPECT_NE(std::string(szMessage).find(c.szMessagePart), std::string::npos) << szMessage;
        }
    }
}

TEST(Lua50, DoBufferNamesTheChunkAndSetsGlobalsSeenThroughTheGlobalsIndex) {
    LuaPtr L = NewState();
    const std::string chunk = "m155 = 'Start'\nerror('second line')";
    EXPECT_EQ(lua_dobuffer(L.get(), chunk.data(), chunk.size(), "@Data\\textdata_eng.lua"), LUA_ERRRUN);
    EXPECT_EQ(std::string(lua_tostring(L.get(), -1)), "Data\\textdata_eng.lua:2: second line");
    lua_settop(L.get(), 0);

    // The globals set before the error stay, and the 5.1 pseudo-index reaches them.
    lua_getfield(L.get(), LUA_GLOBALSINDEX, "m155");
    ASSERT_TRUE(lua_isstring(L.get(), -1));
    EXPECT_EQ(std::string(lua_tostring(L.get(), -1)), "Start");
}

TEST(Lua50, GcThresholdCollectsOnlyWhenAtOrBelowTheMemoryInUse) {
    LuaPtr L = NewState();
    lua_gc(L.get(), LUA_GCSTOP, 0);  // only the threshold call may collect from here on
    ASSERT_EQ(lua_dostring(L.get(), "for i = 1, 20000 do local t = {i, i, i} end"), 0);
    const int nBefore = lua_gc(L.get(), LUA_GCCOUNT, 0);

    lua_setgcthreshold(L.get(), 65535);  // far above the use: nothing happens yet
    EXPECT_EQ(lua_gc(L.get(), LUA_GCCOUNT, 0), nBefore);

    lua_setgcthreshold(L.get(), 0);  // below the use: collects at once, as 5.0 did
    EXPECT_LT(lua_gc(L.get(), LUA_GCCOUNT, 0), nBefore);
}

}  // namespace
