/*
 * Writes brush bytes to numbered files in a temporary install tree and reads them back through
 * CBspBrush::Load. Each call makes its own file, since the instance's counter supplies the name,
 * and a file that can't be opened both fails the test and yields false or 0.
 */
#include "Collision/brush/tests/BrushTestFiles.h"

#include <gtest/gtest.h>
#include <kv/crt/Stdio.h>

#include <string>

namespace {

std::string WriteTemp(const platform::testing::TempInstallTree& tree, int n,
                      const std::vector<std::uint8_t>& bytes) {
    // The tree takes a relative name with forward slashes, while kv_fopen gets the Windows form of
    // the same file.
    const std::string name = "StaticMesh/brush" + std::to_string(n) + ".bin";
    EXPECT_TRUE(tree.WriteFile(name, std::string(bytes.begin(), bytes.end())));
    return tree.WindowsRoot() + "\\StaticMesh\\brush" + std::to_string(n) + ".bin";
}

}  // namespace

bool CBrushFiles::Load(const std::vector<std::uint8_t>& bytes, CBspBrush& brush, bool bBuildFaces,
                       long* pnLeft) {
    const std::string path = WriteTemp(m_Tree, m_nFiles++, bytes);
    FILE* file = kv_fopen(path.c_str(), "rb");
    EXPECT_NE(file, nullptr) << path;
    if (file == nullptr) return false;
    const bool bOk = brush.Load(file, bBuildFaces);
    if (pnLeft != nullptr) {
        // The position must be read before fclose; 100 bytes with the reader at 90 gives 10.
        const long nHere = std::ftell(file);
        *pnLeft = static_cast<long>(bytes.size()) - nHere;
    }
    std::fclose(file);
    return bOk;
}

int CBrushFiles::LoadAll(const std::vector<std::uint8_t>& bytes, std::vector<CBspBrush>& brushes) {
    const std::string path = WriteTemp(m_Tree, m_nFiles++, bytes);
    FILE* file = kv_fopen(path.c_str(), "rb");
    EXPECT_NE(file, nullptr) << path;
    if (file == nullptr) return 0;
    int n = 0;
    for (CBspBrush& brush : brushes) {
        // Each load starts where the previous one stopped in the file.
        if (!brush.Load(file, true)) break;
        ++n;
    }
    std::fclose(file);
    return n;
}

std::vector<std::uint8_t> RecordBytes(const formats::BrushRecord& record) {
    std::vector<std::uint8_t> bytes;
    formats::AppendBrushRecord(bytes, record);
    return bytes;
}
