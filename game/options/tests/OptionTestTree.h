#pragma once
// A throw-away installation with the data folders set up, a fresh option record and a fixed
// memory size (512 MiB, enough for light maps); everything is put back afterwards.
#include "engine/file/DataFolders.h"
#include "engine/file/DataAccess.h"
#include "game/options/GameOption.h"

#include <kv/fs/CurrentDir.h>
#include <kv/testing/TempInstallTree.h>
#include <kv/win32/SysInfo.h>

#include <gtest/gtest.h>

#include <string>

namespace options_test {

class OptionTreeTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_strSavedDir = platform::fs::GetThreadDirectory();
        ASSERT_EQ(SetupDataFolders(), 1);
        platform::SetTotalPhysicalMemoryForTests(512ull << 20);
        g_Option = GameOption{};
        HardwarePoint = 0;
    }
    void TearDown() override {
        platform::SetTotalPhysicalMemoryForTests(0);
        g_Option = GameOption{};
        HardwarePoint = 0;
        (void)g_DataManager.finalize();
        platform::fs::SetThreadDirectory(m_strSavedDir);
    }
    // Windows path of a file below the root ("System\\Korvane.ini").
    std::string Win(const std::string& relative) const { return m_tree.WindowsRoot() + "\\" + relative; }

    platform::testing::TempInstallTree m_tree;
    std::string m_strSavedDir;
};

}  // namespace options_test
