#pragma once
// A throw-away installation for the data-table tests: files are written into its Data folder,
// enciphered with the build's key, and loaded through LoadDataByScriptFile into the global
// tables, which the fixture empties before and after every test. Message boxes are recorded.
#include "game/tables/BranchData.h"
#include "game/tables/ItemTable.h"

#include <kv/testing/MessageBoxRecorder.h>
#include <kv/testing/TempInstallTree.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

class CTableFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes bytes as Data\<name> and returns the Windows path.
    std::string WriteData(const std::string& strName, const std::string& bytes);
    // Writes the lines enciphered with the build's key and returns the Windows path.
    std::string WriteKeyed(const std::string& strName, const std::vector<std::string>& lines);
    // WriteKeyed, then LoadDataByScriptFile with the build's key.
    int LoadLines(const std::string& strName, const std::vector<std::string>& lines, int nKind);
    // LoadDataByScriptFile of bytes written as they stand.
    int LoadBytes(const std::string& strName, const std::string& bytes, int nKind);

    // The bytes the content generator writes for Data\<name>.
    static std::string GeneratedBytes(const std::string& strName);
    // The plain lines of an enciphered file (the build's key).
    static std::vector<std::string> PlainLines(const std::string& stored);

    platform::testing::TempInstallTree m_tree;
    platform::testing::MessageBoxRecorder m_boxes;
};
