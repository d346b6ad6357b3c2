// The start-up clean-up removes exactly the old lists and sound folders of the Sound folder.
#include "SoundTestSupport.h"

#include "engine/sound/DeleteOldSoundFiles.h"

using namespace sound_test;

TEST_F(SoundFixture, DeleteOldSoundFilesRemovesTheOldListsAndFoldersOnly) {
    const char* const kGone[] = {"Sound/Ambient.txt", "Sound/effect.txt", "Sound/Vehicle.txt", "Sound/Weapons.txt",
                                 "Sound/Common/shot.wav", "Sound/Common/Deep/x.wav", "Sound/ambient/a.wav",
                                 "Sound/Player/p.wav", "Sound/Vehicles/v.wav", "Sound/Weapons/w.wav", "Sound/Vehicle/v.wav"};
    const char* const kKept[] = {"Sound/Keep.txt", "Sound/Music/m.wav", "Sound/sound.fpk.txt", "Data/Effect.txt",
                                 "Common/outside.wav"};
    for (const char* szPath : kGone) ASSERT_TRUE(m_tree.WriteFile(szPath, "x"));
    for (const char* szPath : kKept) ASSERT_TRUE(m_tree.WriteFile(szPath, "x"));
    // A link in the Sound folder to a folder outside: the link goes, what it points at stays.
    std::filesystem::create_directory_symlink(m_tree.NativePath("Common"), m_tree.NativePath("Sound/Vehicles/Link"));
    ASSERT_EQ(SetupDataFolders(), 1);

    EXPECT_TRUE(DeleteOldSoundFiles());
    for (const char* szPath : kGone) EXPECT_FALSE(std::filesystem::exists(m_tree.NativePath(szPath))) << szPath;
    for (const char* szDir : {"Sound/Common", "Sound/Ambient", "Sound/Player", "Sound/Vehicles", "Sound/Weapons", "Sound/Vehicle"})
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(m_tree.NativePath(szDir)))) << szDir;
    for (const char* szPath : kKept) EXPECT_TRUE(std::filesystem::exists(m_tree.NativePath(szPath))) << szPath;
    EXPECT_EQ(platform::fs::GetThreadDirectory() + "\\", std::string(g_szSoundDir));
}
