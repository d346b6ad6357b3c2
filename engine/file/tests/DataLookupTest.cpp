// Which file answers a name: loose before packed, then packs in mount order (folder number, then
// the folder's listing sorted by name), names compared ignoring case.
#include "engine/file/CompressFile.h"
#include "engine/file/DiskFile.h"
#include "engine/file/tests/DataFsTestSupport.h"

#include <memory>
#include <string>
#include <vector>

namespace {

using datafs_test::ReadAll;
using DataLookup = datafs_test::InstallFixture;

struct FileCloser {
    void operator()(CDataFile* p) const { CloseDataFile(p); }
};
using FilePtr = std::unique_ptr<CDataFile, FileCloser>;

TEST_F(DataLookup, LooseThenPacksInMountOrder) {
    // Written in the reverse of their mount order, so the order cannot come from creation.
    WritePack("Sound/B.fpk", {{"Order.txt", "sound B"}, {"Only.txt", "only in B"}});
    WritePack("Sound/a.fpk", {{"effect.TXT", "packed effect"},
                              {"Loose.txt", "packed loose"},
                              {"Order.txt", "sound a"},
                              {"Shared.txt", "from sound a"}});
    WritePack("base.fpk", {{"Shared.txt", "from the root"}});
    ASSERT_TRUE(m_tree.WriteFile("Sound/Loose.txt", "loose wins"));
    // Neither of these contributes; the packs after them still mount.
    ASSERT_TRUE(m_tree.WriteFile("Sound/0_notapack.fpk", "just some text with the extension\n"));
    WritePack("Sound/c_damaged.fpk", {{"Damaged.txt", "never seen"}});
    std::string damaged = PackBytes("Sound/c_damaged.fpk");
    damaged.resize(damaged.size() - 6);  // cut inside the directory
    ASSERT_TRUE(m_tree.WriteFile("Sound/c_damaged.fpk", damaged));
    Install();

    EXPECT_EQ(MountedPacks(), (std::vector<std::string>{"base.fpk", "a.fpk", "B.fpk"}));
    SetCurrentDataFolder(4);
    struct Case {
        const char* szName;
        const char* szContent;  // null: no file
        bool bLoose;
    };
    const Case cases[] = {
        {"Loose.txt", "loose wins", true},
        {"Effect.txt", "packed effect", false},
        {"EFFECT.txt", "packed effect", false},
        {"Shared.txt", "from the root", false},  // folder 0 before folder 4
        {"Order.txt", "sound a", false},         // a.fpk before B.fpk
        {"Only.txt", "only in B", false},
        {"Damaged.txt", nullptr, false},
        {"Unknown.txt", nullptr, false},
        {"", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        FilePtr pFile(OpenDataFile(c.szName));
        if (c.szContent == nullptr) {
            EXPECT_EQ(pFile, nullptr);
            continue;
        }
        ASSERT_NE(pFile, nullptr);
        EXPECT_EQ(dynamic_cast<CDiskFile*>(pFile.get()) != nullptr, c.bLoose);
        EXPECT_EQ(ReadAll(pFile.get()), c.szContent);
    }
    EXPECT_EQ(OpenDataFile(nullptr), nullptr);
}

TEST_F(DataLookup, PackSearchIgnoresFoldersAndTheCurrentFolder) {
    WritePack("Data/data.fpk", {{"Maps\\Training.txt", "map list"}});
    Install();
    // The entry answers by its own name from any folder, and the copy lands in that folder.
    for (int nFolder : {0, 5, 7}) {
        SCOPED_TRACE(nFolder);
        SetCurrentDataFolder(nFolder);
        FilePtr pFile(OpenDataFile("maps\\training.TXT"));
        ASSERT_NE(pFile, nullptr);
        EXPECT_EQ(ReadAll(pFile.get()), "map list");
        EXPECT_TRUE(datafs_test::ExistsByName("Maps\\Training.txt"));
    }
    SetCurrentDataFolder(5);
    EXPECT_EQ(OpenDataFile("Training.txt"), nullptr);  // not by its last component alone
}

TEST_F(DataLookup, NothingMountedFindsOnlyLooseFiles) {
    ASSERT_TRUE(m_tree.WriteFile("Data/readme.txt", "loose"));
    WritePack("Data/data.fpk", {{"Packed.txt", "packed"}});
    ASSERT_TRUE(SetCurrentDirectoryA(Win("Data").c_str()));
    FilePtr pLoose(OpenDataFile("README.TXT"));
    ASSERT_NE(pLoose, nullptr);
    EXPECT_EQ(ReadAll(pLoose.get()), "loose");
    EXPECT_EQ(OpenDataFile("Packed.txt"), nullptr);
    EXPECT_EQ(OpenDataFile("..\\Data"), nullptr);  // a folder is not a file
}

}  // namespace
