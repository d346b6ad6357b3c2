// Reading the list files: indices, radii, comments, shared sounds, damaged lines, packed waves.
#include "SoundTestSupport.h"

#include "engine/sound/SoundData.h"
#include "engine/sound/SoundLists.h"


using namespace sound_test;

namespace {

// All sounds here share the same bytes, a tenth of a second of tone. The tests tell them apart by
// name, so a sound is recognised by its path words and not by its content.
const std::string kWave = ToneWave(22050, 500.0, 2205);

}  // namespace

// Follows one list through the reader's running state. The current index and radius live on from
// line to line, while a radius line also changes the sound named last.
TEST_F(SoundFixture, ListLinesSetIndexRadiusAndEntries) {
    // Weapons.txt is read before Effect.txt, so b is first loaded by it, with the start radius.
    Start({{"Effect.txt",
            "rem index 9 in a comment\n"
            "// index 8 in another\n"
            "radius 120\n"
            "index 5\n"
            "path Common a\n"
            "new sound\n"
            "index 3\n"
            "path Common b\n"
            "radius 50.5\n"
            "new sound\n"
            "path Common c\n"
            "index 2\n"
            "path Common b\n"},
           {"Weapons.txt", "index 1\npath Common d\nindex 0\npath  Common   b\n"},
           {"Common\\a.wav", kWave},
           {"Common\\b.wav", kWave},
           {"Common\\c.wav", kWave},
           {"Common\\d.wav", kWave}});
    ASSERT_EQ(GetSoundListSize(0), 6) << "index 5 in an empty list makes 6 entries";
    for (int i : {0, 1, 4}) EXPECT_EQ(GetSoundListEntry(0, i), nullptr) << i;
    const CSoundData* pA = GetSoundListEntry(0, 5);
    ASSERT_NE(pA, nullptr);
    EXPECT_STREQ(pA->m_szName, "Common\\a.wav");
    EXPECT_FLOAT_EQ(pA->m_fRadius, 120.0f) << "a radius before the first path only sets the current radius";
    EXPECT_EQ(pA->m_nFolder, 4);
    EXPECT_FLOAT_EQ(pA->m_fPitch, 1.0f);
    EXPECT_FLOAT_EQ(pA->m_fVolume, 1.0f);
    EXPECT_FLOAT_EQ(pA->m_fDistance, 10.0f);
    EXPECT_EQ(pA->m_nLoop, 1);
    // "new sound" carries the index over: c replaces b at entry 3, with the radius set after b.
    const CSoundData* pC = GetSoundListEntry(0, 3);
    ASSERT_NE(pC, nullptr);
    EXPECT_STREQ(pC->m_szName, "Common\\c.wav");
    EXPECT_FLOAT_EQ(pC->m_fRadius, 50.5f);
    // The same path words in two lists share one sound; the radius line after it changed it for both.
    const CSoundData* pB = GetSoundListEntry(1, 0);
    ASSERT_NE(pB, nullptr);
    EXPECT_STREQ(pB->m_szName, "Common\\b.wav");
    EXPECT_EQ(GetSoundListEntry(0, 2), pB);
    // Weapons.txt loads b with the start radius; the radius line after b in Effect.txt then sets
    // 50.5. Naming b again at index 2 finds the loaded sound and leaves that value alone.
    EXPECT_FLOAT_EQ(pB->m_fRadius, 50.5f);
    // Five path lines in the two lists name b three times in all, and the extra spaces in
    // Weapons.txt make no difference to the name, so a, b, c and d are loaded once each.
    EXPECT_EQ(CountLoadedSamples(), 4);
    EXPECT_EQ(GetSoundListSize(2), 0) << "a missing list stays empty";
    EXPECT_EQ(PlaySound2D(2, 0, false), -1);
}

// The second group of files goes to the data folder. The first holds a wave but no list, so lists
// 0 to 3 stay empty and only list 4 gets an entry.
TEST_F(SoundFixture, TheExtraListComesFromTheDataFolder) {
    Start({{"Common\\a.wav", kWave}}, {{"extra.txt", "index 0\npath Voice hello\n"}, {"Voice\\hello.wav", kWave}});
    const CSoundData* pHello = GetSoundListEntry(4, 0);
    ASSERT_NE(pHello, nullptr);
    EXPECT_EQ(pHello->m_nFolder, 7);
    EXPECT_NE(pHello->m_pWave, nullptr);
    EXPECT_GE(PlaySound2D(4, 0, false), 0);
    // The entry exists and has just played, so the null comes from the list number and not from a
    // missing sound.
    EXPECT_EQ(CreateSoundEmitter(4, 0, CVector3()), nullptr) << "emitters come from lists 0 to 3 only";
}

// Feeds the reader numbers that overflow, lie out of range or are missing, then names and lines
// that are too long. Each bad line must be dropped without moving the current index or filling an
// entry.
TEST_F(SoundFixture, DamagedListLinesAreRefusedAndNothingIsWrittenOutside) {
    LogWindow log;
    const std::string longName(300, 'n');
    // The first 1023 characters are a comment and the rest looks like a valid path line. If the
    // reader took that rest for a new line, it would put a into entry 1, which the over-long name
    // has just left empty.
    std::string longLine = "rem " + std::string(1019, 'x');  // 1023 characters
    longLine += "path Common a\n";                            // the tail of the same line
    Start({{"Effect.txt",
            "index 99999999999999999999\n"
            "index 5000\n"
            "index many\n"
            "index\n"
            "path\n"
            "path Common\n"
            "index 1\n"
            "path Common " + longName + "\n" +
            longLine +
            "radius wide\n"
            "index 0\n"
            "path Common a trailing words\n"},
           {"Common\\a.wav", kWave}},
          {}, platform::mss::DeviceKind::Loopback, log.Handle());
    // The size comes from the accepted index 1 alone; a reader that accepted 5000 would have grown
    // the list to 5001 entries.
    EXPECT_EQ(GetSoundListSize(0), 2);
    EXPECT_EQ(GetSoundListEntry(0, 1), nullptr) << "an over-long name skips its entry; a line's tail is no line";
    const CSoundData* pA = GetSoundListEntry(0, 0);
    // The words after the name are ignored, so this line still loads a.
    ASSERT_NE(pA, nullptr);
    EXPECT_FLOAT_EQ(pA->m_fRadius, 400.0f) << "a radius that is no number changes nothing";
    EXPECT_EQ(CountLoadedSamples(), 1);
    int nRefused = 0;
    for (const LogLine& line : LogWindow::Seen())
        if (line.text.find("index refused") != std::string::npos) ++nRefused;
    // The four are the number too large for an integer, 5000, the word and the line with no value.
    EXPECT_EQ(nRefused, 4);
}

TEST_F(SoundFixture, APackedWaveLoadsAndItsExtractedCopyIsGone) {
    LogWindow log;
    Start({{"Effect.txt", "index 0\npath Common a\nindex 1\npath Common missing\n"}, {"Common\\a.wav", kWave}}, {},
          platform::mss::DeviceKind::Loopback, log.Handle());
    const CSoundData* pA = GetSoundListEntry(0, 0);
    ASSERT_NE(pA, nullptr);
    ASSERT_NE(pA->m_pWave, nullptr);
    // The size is that of the whole wave file, header included, and the bytes are kept unchanged.
    EXPECT_EQ(pA->m_nSize, static_cast<std::int32_t>(kWave.size()));
    EXPECT_EQ(std::string(static_cast<const char*>(pA->m_pWave), kWave.size()), kWave);
    EXPECT_FALSE(std::filesystem::exists(m_tree.NativePath("Sound/Common/a.wav")));
    // The clean-up covers more than the wave: the folder made for it and the extracted list must
    // be gone too.
    EXPECT_FALSE(std::filesystem::exists(m_tree.NativePath("Sound/Common")));
    EXPECT_FALSE(std::filesystem::exists(m_tree.NativePath("Sound/Effect.txt")));

    const CSoundData* pMissing = GetSoundListEntry(0, 1);
    ASSERT_NE(pMissing, nullptr) << "a missing wave still makes its sound";
    EXPECT_EQ(pMissing->m_pWave, nullptr);
    EXPECT_TRUE(LogWindow::Saw("Can't Read Sound Common\\missing.wav"));
    // Two outcomes are accepted for a sound without a wave: the play is refused with -1, or it
    // returns a handle whose sample never starts.
    const int h = PlaySound2D(0, 1, false);
    if (h >= 0) {
        EXPECT_EQ(AIL_sample_status(g_pSoundManager->GetSample(h)), SMP_DONE) << "its entry stays silent";
    }
}

// Start is not called, so there is no manager and no state to reach. Each free function has to
// notice this itself and answer with null, 0 or -1.
TEST_F(SoundFixture, LoadSoundDataWithoutAManagerGivesNull) {
    SoundDesc desc;
    std::snprintf(desc.m_szName, sizeof desc.m_szName, "Common\\a.wav");
    EXPECT_EQ(LoadSoundData(&desc), nullptr);
    EXPECT_EQ(CountLoadedSamples(), 0);
    EXPECT_EQ(PlaySound2D(0, 0, false), -1);
    EXPECT_EQ(CreateSoundEmitter(0, 0, CVector3()), nullptr);
}
