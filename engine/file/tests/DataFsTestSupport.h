#pragma once
// A throw-away installation with packs written by the pack writer, mounted through
// SetupDataFolders into g_DataManager, and reading helpers for the data-file tests.
#include "engine/file/DataAccess.h"
#include "engine/file/DataFolders.h"
#include "engine/file/PackFile.h"
#include "engine/testing/PackWriter.h"

#include <kv/crt/Stdio.h>
#include <kv/fs/CurrentDir.h>
#include <kv/testing/TempInstallTree.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace datafs_test {

using Entries = std::vector<std::pair<std::string, std::string>>;  // entry name, content

// Every byte of a data file, through its read(); empty when a read fails.
inline std::string ReadAll(CDataFile* pFile) {
    std::string bytes;
    char buffer[4096];
    int n = 0;
    while ((n = pFile->read(static_cast<int>(sizeof buffer), buffer)) > 0)
        bytes.append(buffer, static_cast<std::size_t>(n));
    return n < 0 ? std::string() : bytes;
}

// A file's bytes through kv_fopen (Windows name, the calling thread's folder); false when absent.
inline bool ReadByName(const std::string& winPath, std::string& bytes) {
    FILE* pFile = kv_fopen(winPath.c_str(), "rb");
    if (pFile == nullptr) return false;
    bytes.clear();
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pFile)) > 0) bytes.append(buffer, n);
    std::fclose(pFile);
    return true;
}

inline bool ExistsByName(const std::string& winPath) {
    return _access(winPath.c_str(), 0) == 0;
}

class InstallFixture : public ::testing::Test {
protected:
    void SetUp() override { m_strSavedDir = platform::fs::GetThreadDirectory(); }
    void TearDown() override {
        (void)g_DataManager.finalize();
        platform::fs::SetThreadDirectory(m_strSavedDir);
    }

    // Windows path of a file below the installation root ("Sound\a.fpk").
    std::string Win(const std::string& relative) const { return m_tree.WindowsRoot() + "\\" + relative; }

    // Writes a pack at relative ("Sound/a.fpk") holding entries, through the pack writer.
    void WritePack(const std::string& relative, const Entries& entries,
                   int nBlockSize = formats::kDefaultPackBlockSize) {
        std::vector<formats::PackSource> sources;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const std::string staged = "Staging/" + std::to_string(m_nStaged++);
            ASSERT_TRUE(m_tree.WriteFile(staged, entries[i].second));
            sources.push_back({Win(staged), entries[i].first});
        }
        std::string winPack = relative;
        for (char& c : winPack) c = c == '/' ? '\\' : c;
        const CError written = formats::WritePack(Win(winPack).c_str(), sources, nBlockSize);
        ASSERT_TRUE(written.isSuccess()) << written.m_szMessage;
    }

    // The pack's bytes, for tests that damage them.
    std::string PackBytes(const std::string& relative) const {
        std::string bytes;
        std::string win = relative;
        for (char& c : win) c = c == '/' ? '\\' : c;
        EXPECT_TRUE(ReadByName(Win(win), bytes));
        return bytes;
    }

    // Builds the table and mounts the packs; the root becomes this thread's folder.
    void Install() { ASSERT_EQ(SetupDataFolders(), 1); }

    // Names of the mounted packs' files, in mount order.
    static std::vector<std::string> MountedPacks() {
        std::vector<std::string> names;
        for (CPackFile* p = g_DataManager.m_pFirstPack; p != nullptr; p = p->m_pNextPack) {
            const std::string path = p->m_szPath;
            names.push_back(path.substr(path.rfind('\\') + 1));
        }
        return names;
    }

    platform::testing::TempInstallTree m_tree;
    std::string m_strSavedDir;
    int m_nStaged = 0;
};

}  // namespace datafs_test
