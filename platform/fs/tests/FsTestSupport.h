#pragma once
// A throw-away installation that is also the calling thread's current directory for one test.
#include <kv/fs/CurrentDir.h>
#include <kv/testing/TempInstallTree.h>

#include <gtest/gtest.h>

#include <string>

class FsTreeTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_strSavedDirectory = platform::fs::GetThreadDirectory();
        platform::fs::SetThreadDirectory(m_tree.WindowsRoot());
    }
    void TearDown() override { platform::fs::SetThreadDirectory(m_strSavedDirectory); }

    void Write(const std::string& relative, const std::string& bytes) {
        ASSERT_TRUE(m_tree.WriteFile(relative, bytes)) << relative;
    }

    platform::testing::TempInstallTree m_tree;
    std::string m_strSavedDirectory;
};
