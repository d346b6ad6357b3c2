#include "engine/script/tests/ScriptTestSupport.h"

#include <string>

namespace {

using script_test::kMissingCp949;
using script_test::Precompile;
using ScriptHost = script_test::ScriptFixture;

TEST_F(ScriptHost, FileStatusTexts) {
    ASSERT_TRUE(m_tree.WriteFile("Data/good.lua", "m155 = 'Start'\n"));
    ASSERT_TRUE(m_tree.WriteFile("Data/syntax.lua", "m1 = 'a'\nm2 = = 'b'\n"));
    ASSERT_TRUE(m_tree.WriteFile("Data/runtime.lua", "m3 = 'set before'\nlocal t = nil\nt.x = 1\n"));
    ASSERT_TRUE(m_tree.WriteFile("Data/binary.lua", Precompile("pwned = 'yes'")));
    ASSERT_TRUE(m_tree.WriteFile("Data/empty.lua", ""));
    struct Case {
        const char* szPath;
        const char* szStatus;
    };
    const Case cases[] = {
        {"Data\\good.lua", "::LOAD SUCCESS: \"Data\\good.lua\""},
        {"DATA\\Good.LUA", "::LOAD SUCCESS: \"DATA\\Good.LUA\""},  // matched ignoring case, quoted as given
        {"Data\\empty.lua", "::LOAD SUCCESS: \"Data\\empty.lua\""},
        {"Data\\missing.lua", "ERROR 'LUA_ERRFILE': Request check filename or pathname"},
        {"Data", "ERROR 'LUA_ERRFILE': Request check filename or pathname"},  // a folder
        {"Data\\syntax.lua", "ERROR 'LUA_ERRSYNTAX': \"Data\\syntax.lua\" has one more bad syntax"},
        {"Data\\runtime.lua", "ERROR 'LUA_ERRRUN': \"Data\\runtime.lua\" is bad command"},
        {"Data\\binary.lua", "ERROR 'LUA_ERRSYNTAX': \"Data\\binary.lua\" has one more bad syntax"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szPath);
        ASSERT_TRUE(InitScript());
        RunScriptFile(c.szPath);
        EXPECT_EQ(GetScriptStatus(), c.szStatus);
    }
    // What the chunks left behind: a failed run keeps the globals set before its error, a
    // syntax error and a refused precompiled chunk run nothing.
    RunScriptFile("Data\\good.lua");
    RunScriptFile("Data\\syntax.lua");
    RunScriptFile("Data\\runtime.lua");
    RunScriptFile("Data\\binary.lua");
    EXPECT_EQ(GetScriptString("m155"), "Start");
    EXPECT_EQ(GetScriptString("m1"), kMissingCp949);
    EXPECT_EQ(GetScriptString("m3"), "set before");
    EXPECT_EQ(GetScriptString("pwned"), kMissingCp949);
}

TEST_F(ScriptHost, StringStatusTextsAreCutAt255) {
    std::string longChunk = "x = = ";
    longChunk.append(1000, 'a');
    const std::string precompiled = Precompile("pwned = 'yes'");
    struct Case {
        std::string chunk;
        std::string status;
    };
    const Case cases[] = {
        {"m155 = 'Start'", "::PROCESS SUCCESS"},
        {"m1 = ", "ERROR 'LUA_ERRSYNTAX': \"m1 = \" has one more bad syntax"},
        {"error('x')", "ERROR 'LUA_ERRRUN': \"error('x')\" is bad command"},
        // Only the leading escape byte matters: the chunk is refused before Lua sees it.
        {precompiled, "ERROR 'LUA_ERRSYNTAX': \"" + precompiled.substr(0, precompiled.find('\0')) +
                          "\" has one more bad syntax"},
        {longChunk, ("ERROR 'LUA_ERRSYNTAX': \"" + longChunk).substr(0, 255)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chunk.substr(0, 40));
        const char* szStatus = RunScriptString(c.chunk.c_str());
        ASSERT_NE(szStatus, nullptr);
        EXPECT_EQ(std::string(szStatus), c.status);
        EXPECT_EQ(GetScriptStatus(), c.status);
    }
    EXPECT_EQ(GetScriptString("pwned"), kMissingCp949);
}

TEST_F(ScriptHost, HugeStringsGiveTheMemoryTextAndTheStateLivesOn) {
    SetScriptMemoryLimit(std::size_t{16} << 20);
    ASSERT_TRUE(InitScript());
    ASSERT_STREQ(RunScriptString("m155 = 'Start'"), "::PROCESS SUCCESS");
    const char* szGrow = "local s = string.rep('x', 65536) for i = 1, 20 do s = s .. s end";
    EXPECT_EQ(std::string(RunScriptString(szGrow)),
              std::string("ERROR 'LUA_ERRMEM': \"") + szGrow + "\" has memory problem");
    EXPECT_EQ(GetScriptString("m155"), "Start");
    EXPECT_STREQ(RunScriptString("m156 = 'after'"), "::PROCESS SUCCESS");
    EXPECT_EQ(GetScriptString("m156"), "after");
}

TEST_F(ScriptHost, LookupGivesTextOnlyForStringsAndNumbers) {
    ASSERT_STREQ(RunScriptString("m155 = 'Start'\n"
                                 "n12 = 12\n"
                                 "half = 12.5\n"
                                 "empty = ''\n"
                                 "withzero = 'a\\0b'\n"
                                 "tbl = { 'Start' }\n"
                                 "fn = function() return 'Start' end\n"
                                 "flag = true\n"),
                 "::PROCESS SUCCESS");
    struct Case {
        const char* szId;
        std::string text;
    };
    const Case cases[] = {
        {"m155", "Start"},
        {"n12", "12"},
        {"half", "12.5"},
        {"empty", ""},
        {"withzero", std::string("a\0b", 3)},
        {"missing", kMissingCp949},
        {"tbl", kMissingCp949},
        {"fn", kMissingCp949},
        {"flag", kMissingCp949},
        {"", kMissingCp949},
        {nullptr, kMissingCp949},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szId ? c.szId : "(null)");
        EXPECT_EQ(GetScriptString(c.szId), c.text);
    }
}

TEST_F(ScriptHost, LookupSurvivesMetamethodsOnTheGlobals) {
    ASSERT_STREQ(RunScriptString("m155 = 'Start'\n"
                                 "setmetatable(_G, { __index = function(t, k)\n"
                                 "  if k == 'computed' then return 'made' end\n"
                                 "  error('no such id') end })"),
                 "::PROCESS SUCCESS");
    EXPECT_EQ(GetScriptString("m155"), "Start");
    EXPECT_EQ(GetScriptString("computed"), "made");
    EXPECT_EQ(GetScriptString("raises"), kMissingCp949);  // the error stays inside the lookup
    EXPECT_EQ(GetScriptString("m155"), "Start");
}

TEST_F(ScriptHost, RemovedLibrariesLeaveTheDiskAlone) {
    ASSERT_TRUE(m_tree.WriteFile("Data/other.lua", "fromfile = 'ran'\n"));
    const std::string marker = m_tree.NativePath("marker.txt");
    const char* chunks[] = {
        "os.execute('touch marker.txt')",
        "io.open('marker.txt', 'w'):write('x')",
        "dofile('Data\\\\other.lua')",
        "loadfile('Data\\\\other.lua')()",
        "debug.getregistry()",
        "require('os')",
    };
    for (const char* szChunk : chunks) {
        SCOPED_TRACE(szChunk);
        EXPECT_EQ(std::string(RunScriptString(szChunk)),
                  std::string("ERROR 'LUA_ERRRUN': \"") + szChunk + "\" is bad command");
    }
    EXPECT_EQ(GetScriptString("fromfile"), kMissingCp949);
    FILE* pMarker = kv_fopen("marker.txt", "rb");
    EXPECT_EQ(pMarker, nullptr);
    if (pMarker != nullptr) std::fclose(pMarker);
    // What stays: the four libraries a table may use.
    EXPECT_STREQ(RunScriptString("a = string.format('%d', math.floor(2.5)) .. table.concat({'x','y'})"),
                 "::PROCESS SUCCESS");
    EXPECT_EQ(GetScriptString("a"), "2xy");
}

TEST_F(ScriptHost, LoadersInsideScriptsRefusePrecompiledChunks) {
    const std::string precompiled = Precompile("pwned = 'yes'");
    ASSERT_EQ(lua_gettop(g_pScriptState), 0);
    lua_pushlstring(g_pScriptState, precompiled.data(), precompiled.size());
    lua_setglobal(g_pScriptState, "blob");
    EXPECT_STREQ(
        RunScriptString("f, why = loadstring(blob)\n"
                        "r = tostring(f) .. ' ' .. why\n"
                        "local done = false\n"
                        "g, why2 = load(function() if done then return nil end done = true return blob end)\n"
                        "r2 = tostring(g) .. ' ' .. why2\n"
                        "h = loadstring('ok = 1') h()\n"
                        "local parts = { 'ok2', ' = ', '2' }\n"
                        "local i = 0\n"
                        "load(function() i = i + 1 return parts[i] end)()\n"),
        "::PROCESS SUCCESS");
    EXPECT_EQ(GetScriptString("r"), "nil precompiled chunks are refused");
    EXPECT_EQ(GetScriptString("r2"), "nil precompiled chunks are refused");
    EXPECT_EQ(GetScriptString("pwned"), kMissingCp949);
    EXPECT_EQ(GetScriptString("ok"), "1");
    EXPECT_EQ(GetScriptString("ok2"), "2");
}

TEST(ScriptHostNoState, EveryCallAnswersWithoutAState) {
    SetScriptMemoryLimit(0);  // too small for the state itself
    EXPECT_FALSE(InitScript());
    SetScriptMemoryLimit(kDefaultScriptMemoryLimit);
    EXPECT_EQ(g_pScriptState, nullptr);
    const std::string failed = "ERROR 'INITIALIZE': OPEN LUA FAIL";
    EXPECT_EQ(GetScriptStatus(), failed);
    // The missing-text of the layout's language: "(no text)" on a Latin layout.
    const HKL hBefore = GetKeyboardLayout(0);
    (void)ActivateKeyboardLayout(LoadKeyboardLayoutA("00000412", 0), 0);
    EXPECT_EQ(GetScriptString("m155"), kMissingCp949);
    (void)ActivateKeyboardLayout(LoadKeyboardLayoutA("00000409", 0), 0);
    EXPECT_EQ(GetScriptString("m155"), "(no text)");
    (void)ActivateKeyboardLayout(hBefore, 0);
    EXPECT_EQ(std::string(RunScriptString("m155 = 'Start'")), failed);
    RunScriptFile("Data\\textdata_eng.lua");
    EXPECT_EQ(GetScriptStatus(), failed);
    EXPECT_TRUE(InitScript());
    EXPECT_EQ(GetScriptStatus(), "::INITIALIZE SUCCESS");
}

}  // namespace
