/*
 * Builds data files inside a temporary install tree and loads them into the global item and branch
 * tables, so a test drives the loader with files on disk. Text lines are enciphered with the
 * build's key, stored under Data and handed to the loader by path, while raw bytes go to disk as
 * they are. Two static helpers work without the tree: one makes the generator's bytes for a name,
 * the other turns stored bytes back into lines.
 */
#include "game/tables/tests/TableFixture.h"

#include "game/tables/DataScriptFile.h"
#include "tools/kvcontent/ContentTree.h"
#include "tools/kvcontent/formats/KeyedLineWriter.h"

#include "game/datakey/DataTableKey.h"

#include <cstring>
#include <sstream>

void CTableFixture::SetUp() {
    g_ItemTable.Clear();
    std::memset(g_BranchData, 0, sizeof g_BranchData);
}

void CTableFixture::TearDown() {
    g_ItemTable.Clear();
    std::memset(g_BranchData, 0, sizeof g_BranchData);
}

std::string CTableFixture::WriteData(const std::string& strName, const std::string& bytes) {
    // A failed write is recorded as a test failure but does not stop the helper, so a path comes
    // back even when no file stands behind it.
    EXPECT_TRUE(m_tree.WriteFile("Data/" + strName, bytes)) << strName;
    return m_tree.WindowsRoot() + "\\Data\\" + strName;
}

std::string CTableFixture::WriteKeyed(const std::string& strName, const std::vector<std::string>& lines) {
    std::string stored;
    EXPECT_TRUE(formats::WriteKeyedLines(lines, kDataTableKey, stored)) << strName;
    return WriteData(strName, stored);
}

int CTableFixture::LoadLines(const std::string& strName, const std::vector<std::string>& lines, int nKind) {
    return LoadDataByScriptFile(WriteKeyed(strName, lines).c_str(), nKind, kDataTableKey);
}

int CTableFixture::LoadBytes(const std::string& strName, const std::string& bytes, int nKind) {
    return LoadDataByScriptFile(WriteData(strName, bytes).c_str(), nKind, kDataTableKey);
}

std::string CTableFixture::GeneratedBytes(const std::string& strName) {
    for (const kvcontent::CContentRow& row : kvcontent::BuildContentTree()) {
        if (row.strFolder != "Data" || row.strName != strName) continue;
        std::string bytes;
        EXPECT_TRUE(row.make(bytes)) << strName;
        return bytes;
    }
    ADD_FAILURE() << "the generator writes no Data\\" << strName;
    return {};
}

std::vector<std::string> CTableFixture::PlainLines(const std::string& stored) {
    std::string plain;
    EXPECT_TRUE(formats::DecipherKeyedText(stored, kDataTableKey, plain));
    std::vector<std::string> lines;
    std::istringstream in(plain);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}
