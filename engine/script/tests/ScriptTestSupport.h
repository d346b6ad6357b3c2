#pragma once
// Shared set-up for the script host's tests: a fresh state, a throw-away installation made the
// calling thread's folder, and precompiled bytes made by Lua itself.
#include "engine/script/Script.h"

#include <kv/compat/Lua50.h>
#include <kv/crt/Stdio.h>
#include <kv/fs/CurrentDir.h>
#include <kv/testing/TempInstallTree.h>
#include <kv/win32/Input.h>

#include <gtest/gtest.h>

#include <string>

namespace script_test {

// The missing-text "문자열이 없음" in CP949, as the fixture's Korean keyboard layout gives it.
inline const std::string kMissingCp949 = "\xB9\xAE\xC0\xDA\xBF\xAD\xC0\xCC\x20\xBE\xF8\xC0\xBD";

// A valid precompiled chunk of szSource, as string.dump would write it.
inline std::string Precompile(const char* szSource) {
    std::string bytes;
    lua_State* L = luaL_newstate();
    if (luaL_loadstring(L, szSource) == 0) {
        lua_dump(
            L,
            [](lua_State*, const void* p, std::size_t n, void* ud) {
                static_cast<std::string*>(ud)->append(static_cast<const char*>(p), n);
                return 0;
            },
            &bytes);
    }
    lua_close(L);
    return bytes;
}

class ScriptFixture : public ::testing::Test {
protected:
    void SetUp() override {
        m_strSavedDir = platform::fs::GetThreadDirectory();
        ASSERT_TRUE(SetCurrentDirectoryA(m_tree.WindowsRoot().c_str()));
        m_hSavedLayout = GetKeyboardLayout(0);
        (void)ActivateKeyboardLayout(LoadKeyboardLayoutA("00000412", 0), 0);
        ASSERT_TRUE(InitScript());
    }
    void TearDown() override {
        (void)ActivateKeyboardLayout(m_hSavedLayout, 0);
        SetScriptMemoryLimit(kDefaultScriptMemoryLimit);
        platform::fs::SetThreadDirectory(m_strSavedDir);
    }

    platform::testing::TempInstallTree m_tree;
    std::string m_strSavedDir;
    HKL m_hSavedLayout = nullptr;
};

}  // namespace script_test
