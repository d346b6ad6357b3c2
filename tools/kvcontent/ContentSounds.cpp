#include "tools/kvcontent/ContentSounds.h"

#include <kv/testing/WavWriter.h>

#include <algorithm>

#include "tools/kvcontent/ContentRows.h"
#include "tools/kvcontent/ContentSoundSynth.h"
#include "tools/kvcontent/formats/SoundListWriter.h"

namespace kvcontent {
namespace {

constexpr int kListCount = 5;
constexpr const char* kListFiles[kListCount] = {"Effect.txt", "Weapons.txt", "Vehicle.txt", "Ambient.txt",
                                                "extra.txt"};
constexpr const char* kListTitles[kListCount] = {"Effect sounds", "Weapon sounds", "Vehicle sounds",
                                                 "Ambient loops", "extra sounds"};

bool MakeWave(const CWaveRow& item, std::string& bytes) {
    const std::vector<std::int16_t> samples = SynthesizeWave(item);
    const std::vector<std::uint8_t> wave =
        item.nBits == 4 ? formats::WriteImaAdpcmWave(item.nRate, item.nChannels, samples)
                        : formats::WritePcmWave(item.nRate, item.nChannels, item.nBits, samples);
    if (wave.empty()) return false;
    bytes.assign(wave.begin(), wave.end());
    return true;
}

bool MakeList(int nList, std::string& bytes) {
    std::vector<formats::SoundListEntry> entries;
    for (const CWaveRow& item : WaveRows())
        if (item.nList == nList) entries.push_back({item.nIndex, item.fRadius, item.szFolder, item.szWave});
    return formats::WriteSoundList(kListTitles[nList], entries, bytes);
}

// The shots' sounds: bullet impacts by surface (15 to 23, 117 to 119), the water crossing (139 to
// 141), the smoke and flash grenades (142 to 144), the grenade's blast (191), the bounce of a thrown
// weapon (195) and the projectiles' explosions (196 to 204).
const std::vector<CWaveRow>& ShotWaveRows() {
    static const std::vector<CWaveRow> rows = {
        {0, 15, "Effect", "e15", 44100, 1, 16, 59, 225, 400.0f},  // 747.5 Hz, 301 ms
        {0, 16, "Effect", "e16", 44100, 1, 16, 57, 236, 400.0f},  // 773.7 Hz, 305 ms
        {0, 17, "Effect", "e17", 44100, 1, 16, 55, 248, 400.0f},  // 801.8 Hz, 309 ms
        {0, 18, "Effect", "e18", 44100, 1, 16, 53, 261, 400.0f},  // 832.1 Hz, 313 ms
        {0, 19, "Effect", "e19", 44100, 1, 16, 51, 275, 400.0f},  // 864.7 Hz, 318 ms
        {0, 20, "Effect", "e20", 44100, 1, 16, 49, 290, 400.0f},  // 900.0 Hz, 322 ms
        {0, 21, "Effect", "e21", 44100, 1, 16, 47, 306, 400.0f},  // 938.3 Hz, 326 ms
        {0, 22, "Effect", "e22", 44100, 1, 16, 45, 324, 400.0f},  // 980.0 Hz, 330 ms
        {0, 23, "Effect", "e23", 44100, 1, 16, 43, 343, 400.0f},  // 1025.6 Hz, 334 ms
        {0, 117, "Effect", "e117", 44100, 1, 16, 41, 364, 400.0f},  // 1075.6 Hz, 338 ms
        {0, 118, "Effect", "e118", 44100, 1, 16, 39, 387, 400.0f},  // 1130.8 Hz, 342 ms
        {0, 119, "Effect", "e119", 44100, 1, 16, 37, 413, 400.0f},  // 1191.9 Hz, 346 ms
        {0, 139, "Effect", "e139", 44100, 1, 16, 35, 441, 400.0f},  // 1260.0 Hz, 350 ms
        {0, 140, "Effect", "e140", 44100, 1, 16, 33, 474, 400.0f},  // 1336.4 Hz, 354 ms
        {0, 141, "Effect", "e141", 44100, 1, 16, 31, 510, 400.0f},  // 1422.6 Hz, 358 ms
        {0, 142, "Effect", "e142", 44100, 1, 16, 29, 551, 400.0f},  // 1520.7 Hz, 362 ms
        {0, 143, "Effect", "e143", 44100, 1, 16, 27, 598, 400.0f},  // 1633.3 Hz, 366 ms
        {0, 144, "Effect", "e144", 44100, 1, 16, 25, 653, 400.0f},  // 1764.0 Hz, 370 ms
        {0, 191, "Effect", "e191", 44100, 1, 16, 1300, 47, 400.0f},  // 33.9 Hz, 1385 ms
        {0, 195, "Effect", "e195", 44100, 1, 16, 23, 725, 400.0f},  // 1917.4 Hz, 378 ms
        {0, 196, "Effect", "e196", 44100, 1, 16, 1104, 56, 400.0f},  // 39.9 Hz, 1401 ms
        {0, 197, "Effect", "e197", 44100, 1, 16, 959, 64, 400.0f},  // 46.0 Hz, 1391 ms
        {0, 198, "Effect", "e198", 44100, 1, 16, 848, 73, 400.0f},  // 52.0 Hz, 1403 ms
        {0, 199, "Effect", "e199", 44100, 1, 16, 760, 81, 400.0f},  // 58.0 Hz, 1395 ms
        {0, 200, "Effect", "e200", 44100, 1, 16, 688, 90, 400.0f},  // 64.1 Hz, 1404 ms
        {0, 201, "Effect", "e201", 44100, 1, 16, 629, 98, 400.0f},  // 70.1 Hz, 1397 ms
        {0, 202, "Effect", "e202", 44100, 1, 16, 579, 108, 400.0f},  // 76.2 Hz, 1417 ms
        {0, 203, "Effect", "e203", 44100, 1, 16, 536, 116, 400.0f},  // 82.3 Hz, 1409 ms
        {0, 204, "Effect", "e204", 44100, 1, 16, 499, 125, 400.0f},  // 88.4 Hz, 1414 ms
    };
    return rows;
}

// The rows in list and index order, whatever block they were written in.
std::vector<CWaveRow> InListOrder(std::vector<CWaveRow> rows) {
    rows.insert(rows.end(), ShotWaveRows().begin(), ShotWaveRows().end());
    std::stable_sort(rows.begin(), rows.end(), [](const CWaveRow& a, const CWaveRow& b) {
        return a.nList != b.nList ? a.nList < b.nList : a.nIndex < b.nIndex;
    });
    return rows;
}

}  // namespace

const std::vector<CWaveRow>& WaveRows() {
    // Periods differ from wave to wave, so every entry has its own tone. Lengths lie between
    // 0.1 and 0.5 s. Numbers the client plays that are left out leave holes in a list, which the
    // list reader keeps empty.
    static const std::vector<CWaveRow> items = InListOrder({
        {0, 0, "Effect", "e00", 22050, 1, 16, 50, 90, 400.0f},    // 441 Hz, 0.2 s
        {0, 1, "Effect", "e01", 22050, 1, 8, 45, 100, 400.0f},    // 490 Hz, 8-bit
        {0, 2, "Effect", "e02", 22050, 1, 4, 40, 110, 400.0f},    // 551.25 Hz, IMA ADPCM
        {0, 3, "Effect", "e03", 44100, 2, 16, 70, 126, 400.0f},   // 630 Hz, stereo, 0.2 s
        // A soldier's footsteps on the ground (9, 10), the roll of a dodge (38), the steps prone or
        // on a ladder (54, 55), the gear that moves with every step (57, 58) and the swap point of a
        // weapon change (61). Every length differs, so a test can tell the entries apart; some play at
        // 44100 Hz, so that every tone keeps its distance from the others.
        {0, 9, "Effect", "e09", 22050, 1, 16, 87, 38, 400.0f},  // 253.4 Hz, 149 ms
        {0, 10, "Effect", "e10", 44100, 1, 16, 169, 40, 400.0f},  // 260.9 Hz, 153 ms
        {0, 38, "Effect", "e38", 22050, 1, 16, 78, 42, 400.0f},  // 282.7 Hz, 148 ms
        // Landing after a jump (48, 49).
        {0, 48, "Effect", "e48", 22050, 1, 16, 61, 63, 400.0f},  // 361.5 Hz, 174 ms
        {0, 49, "Effect", "e49", 22050, 1, 16, 63, 62, 400.0f},  // 350.0 Hz, 177 ms
        {0, 54, "Effect", "e54", 22050, 1, 16, 73, 46, 400.0f},  // 302.1 Hz, 152 ms
        {0, 55, "Effect", "e55", 22050, 1, 16, 71, 47, 400.0f},  // 310.6 Hz, 151 ms
        {0, 57, "Effect", "e57", 22050, 1, 16, 69, 47, 400.0f},  // 319.6 Hz, 147 ms
        {0, 58, "Effect", "e58", 44100, 1, 16, 135, 49, 400.0f},  // 326.7 Hz, 150 ms
        {0, 61, "Effect", "e61", 22050, 1, 16, 66, 52, 400.0f},  // 334.1 Hz, 155 ms
        // The clinks of a shell casing on the ground (62 to 65, one picked at random).
        {0, 62, "Effect", "e62", 22050, 1, 16, 33, 67, 400.0f},  // 668.2 Hz, 0.1 s
        {0, 63, "Effect", "e63", 22050, 1, 16, 37, 60, 400.0f},  // 595.9 Hz
        {0, 64, "Effect", "e64", 22050, 1, 16, 38, 58, 400.0f},  // 580.3 Hz
        {0, 65, "Effect", "e65", 22050, 1, 16, 39, 57, 400.0f},  // 565.4 Hz
        // A unit's hits (81 to 83), a supply (109), a launched missile or a heavy gun (116) and a
        // burning vehicle's crackle (124, looped by its emitter).
        {0, 81, "Effect", "e81", 22050, 1, 16, 54, 80, 400.0f},    // 408.3 Hz
        {0, 82, "Effect", "e82", 22050, 1, 16, 56, 80, 400.0f},    // 393.75 Hz
        {0, 83, "Effect", "e83", 22050, 1, 16, 58, 80, 400.0f},    // 380.2 Hz
        // A hard landing (96 to 98) and the capture loop (99).
        {0, 96, "Effect", "e96", 22050, 1, 16, 82, 48, 400.0f},  // 268.9 Hz, 178 ms
        {0, 97, "Effect", "e97", 22050, 1, 16, 93, 44, 400.0f},  // 237.1 Hz, 185 ms
        {0, 98, "Effect", "e98", 22050, 1, 16, 96, 42, 400.0f},  // 229.7 Hz, 182 ms
        {0, 99, "Effect", "e99", 22050, 1, 16, 103, 40, 400.0f},  // 214.1 Hz, 186 ms
        // The steps of a reload (101 to 103, or 104 to 108 for the magazine-fed kind).
        {0, 101, "Effect", "e101", 44100, 1, 16, 129, 54, 400.0f},  // 341.9 Hz, 157 ms
        {0, 102, "Effect", "e102", 22050, 1, 16, 55, 64, 400.0f},  // 400.9 Hz, 159 ms
        {0, 103, "Effect", "e103", 22050, 1, 16, 53, 65, 400.0f},  // 416.0 Hz, 156 ms
        {0, 104, "Effect", "e104", 22050, 1, 16, 52, 67, 400.0f},  // 424.0 Hz, 158 ms
        {0, 105, "Effect", "e105", 22050, 1, 16, 51, 70, 400.0f},  // 432.4 Hz, 161 ms
        {0, 106, "Effect", "e106", 22050, 1, 16, 49, 72, 400.0f},  // 450.0 Hz, 160 ms
        {0, 107, "Effect", "e107", 22050, 1, 16, 48, 76, 400.0f},  // 459.4 Hz, 165 ms
        {0, 108, "Effect", "e108", 22050, 1, 16, 47, 77, 400.0f},  // 469.1 Hz, 164 ms
        {0, 109, "Effect", "e109", 22050, 1, 16, 62, 100, 400.0f},  // 355.6 Hz
        {0, 116, "Effect", "e116", 22050, 1, 16, 44, 120, 400.0f},  // 501.1 Hz
        // The interface's click, the image buttons' hover and press (also the key sound while an
        // edit box has the focus) and the post-processing switch (120 to 123): short high tones, the
        // lower ones being taken.
        {0, 120, "Effect", "e120", 44100, 1, 16, 13, 407, 400.0f},  // 3392.3 Hz, 120 ms
        {0, 121, "Effect", "e121", 44100, 1, 16, 12, 441, 400.0f},  // 3675.0 Hz, 120 ms
        {0, 122, "Effect", "e122", 44100, 1, 16, 11, 481, 400.0f},  // 4009.1 Hz, 120 ms
        {0, 123, "Effect", "e123", 44100, 1, 16, 10, 529, 400.0f},  // 4410.0 Hz, 120 ms
        {0, 124, "Effect", "e124", 22050, 1, 16, 150, 40, 400.0f},  // 147 Hz, 0.27 s
        // The looping warnings of a badly damaged vehicle (128) and of the own soldier's low health
        // (129): hums apart from every other tone, a whole number of periods, so the loop plays without
        // a click.
        {0, 128, "Effect", "e128", 22050, 1, 16, 800, 13, 400.0f},  // 27.6 Hz, 0.47 s
        {0, 129, "Effect", "e129", 22050, 1, 16, 234, 40, 400.0f},  // 94.2 Hz, 0.42 s
        // Steps through shallow water (130 to 132) and strokes of a swimmer (136 to 138); 133 to 135
        // complete the water set.
        {0, 130, "Effect", "e130", 22050, 1, 16, 46, 78, 400.0f},  // 479.3 Hz, 162 ms
        {0, 131, "Effect", "e131", 22050, 1, 16, 43, 86, 400.0f},  // 512.8 Hz, 167 ms
        {0, 132, "Effect", "e132", 22050, 1, 16, 42, 89, 400.0f},  // 525.0 Hz, 169 ms
        {0, 133, "Effect", "e133", 22050, 1, 16, 41, 92, 400.0f},  // 537.8 Hz, 171 ms
        {0, 134, "Effect", "e134", 44100, 1, 16, 77, 99, 400.0f},  // 572.7 Hz, 172 ms
        {0, 135, "Effect", "e135", 44100, 1, 16, 75, 98, 400.0f},  // 588.0 Hz, 166 ms
        {0, 136, "Effect", "e136", 44100, 1, 16, 73, 102, 400.0f},  // 604.1 Hz, 168 ms
        {0, 137, "Effect", "e137", 44100, 1, 16, 71, 106, 400.0f},  // 621.1 Hz, 170 ms
        {0, 138, "Effect", "e138", 44100, 1, 16, 69, 111, 400.0f},  // 639.1 Hz, 173 ms
        // The timed warning (146): the beep of a pick-up and of a lock-on warning, looped while the
        // display shows the warning (it shows only while this sample plays). A high tone between the
        // taken ones, a whole number of periods, so the loop plays without a click.
        {0, 146, "Effect", "e146", 44100, 1, 16, 16, 827, 400.0f},  // 2756.3 Hz, 300 ms
        {1, 0, "Weapons", "w00", 22050, 1, 16, 36, 80, 600.0f},   // 612.5 Hz
        {1, 1, "Weapons", "w01", 22050, 1, 16, 32, 100, 600.0f},  // 689 Hz
        {1, 64, "Weapons", "w64", 22050, 1, 16, 34, 100, 600.0f},  // a vehicle's gun, 648.5 Hz
        {2, 0, "Vehicle", "v00", 22050, 1, 16, 100, 40, 800.0f},  // car start, 220.5 Hz
        {2, 1, "Vehicle", "v01", 22050, 1, 16, 90, 40, 800.0f},   // car stop, 245 Hz
        {2, 2, "Vehicle", "v02", 22050, 1, 16, 80, 50, 800.0f},   // car engine, 275.6 Hz
        {2, 3, "Vehicle", "v03", 22050, 1, 16, 75, 60, 800.0f},   // car engine, 294 Hz
        // The other kinds' start, engine and stop sounds (tank 4 to 9, aeroplane 11 to 14, boat
        // 15 to 18, helicopter 19 to 22) and the cannon's shot (10): periods 31 down to 13
        // frames, 711 Hz to 1696 Hz, about a quarter of a second each.
        {2, 4, "Vehicle", "v04", 22050, 1, 16, 31, 178, 800.0f},  // 711.3 Hz
        {2, 5, "Vehicle", "v05", 22050, 1, 16, 30, 184, 800.0f},  // 735.0 Hz
        {2, 6, "Vehicle", "v06", 22050, 1, 16, 29, 190, 800.0f},  // 760.3 Hz
        {2, 7, "Vehicle", "v07", 22050, 1, 16, 28, 197, 800.0f},  // 787.5 Hz
        {2, 8, "Vehicle", "v08", 22050, 1, 16, 27, 204, 800.0f},  // 816.7 Hz
        {2, 9, "Vehicle", "v09", 22050, 1, 16, 26, 212, 800.0f},  // 848.1 Hz
        {2, 10, "Vehicle", "v10", 22050, 1, 16, 25, 220, 800.0f},  // 882.0 Hz
        {2, 11, "Vehicle", "v11", 22050, 1, 16, 24, 230, 800.0f},  // 918.8 Hz
        {2, 12, "Vehicle", "v12", 22050, 1, 16, 23, 240, 800.0f},  // 958.7 Hz
        {2, 13, "Vehicle", "v13", 22050, 1, 16, 22, 251, 800.0f},  // 1002.3 Hz
        {2, 14, "Vehicle", "v14", 22050, 1, 16, 21, 262, 800.0f},  // 1050.0 Hz
        {2, 15, "Vehicle", "v15", 22050, 1, 16, 20, 276, 800.0f},  // 1102.5 Hz
        {2, 16, "Vehicle", "v16", 22050, 1, 16, 19, 290, 800.0f},  // 1160.5 Hz
        {2, 17, "Vehicle", "v17", 22050, 1, 16, 18, 306, 800.0f},  // 1225.0 Hz
        {2, 18, "Vehicle", "v18", 22050, 1, 16, 17, 324, 800.0f},  // 1297.1 Hz
        {2, 19, "Vehicle", "v19", 22050, 1, 16, 16, 344, 800.0f},  // 1378.1 Hz
        {2, 20, "Vehicle", "v20", 22050, 1, 16, 15, 367, 800.0f},  // 1470.0 Hz
        {2, 21, "Vehicle", "v21", 22050, 1, 16, 14, 394, 800.0f},  // 1575.0 Hz
        {2, 22, "Vehicle", "v22", 22050, 1, 16, 13, 424, 800.0f},  // 1696.2 Hz
        {3, 0, "Ambient", "a00", 22050, 1, 16, 120, 90, 300.0f},  // 183.75 Hz loop, 0.49 s
        {4, 0, "Extra", "x00", 22050, 1, 16, 60, 80, 400.0f},     // 367.5 Hz
        // Firing: the sound of every demo hand weapon by its item index (2 to 25, the healing kit 50
        // and the repair tool 53; the spare knives at 11 and 12 are never held), the bolt of a
        // rifle (60) and the beep of a charge being planted (212): each its own tone and length.
        {1, 2, "Weapons", "w02", 22050, 1, 16, 220, 30, 600.0f},  // 100.2 Hz, 299 ms
        {1, 3, "Weapons", "w03", 22050, 1, 16, 207, 32, 600.0f},  // 106.5 Hz, 300 ms
        {1, 4, "Weapons", "w04", 44100, 1, 16, 391, 36, 600.0f},  // 112.8 Hz, 319 ms
        {1, 5, "Weapons", "w05", 44100, 1, 16, 371, 39, 600.0f},  // 118.9 Hz, 328 ms
        {1, 6, "Weapons", "w06", 44100, 1, 16, 353, 42, 600.0f},  // 124.9 Hz, 336 ms
        {1, 7, "Weapons", "w07", 22050, 1, 16, 168, 44, 600.0f},  // 131.2 Hz, 335 ms
        {1, 8, "Weapons", "w08", 44100, 1, 16, 321, 48, 600.0f},  // 137.4 Hz, 349 ms
        {1, 9, "Weapons", "w09", 22050, 1, 16, 144, 54, 600.0f},  // 153.1 Hz, 352 ms
        {1, 10, "Weapons", "w10", 44100, 1, 16, 277, 56, 600.0f},  // 159.2 Hz, 351 ms
        {1, 13, "Weapons", "w13", 22050, 1, 16, 116, 71, 600.0f},  // 190.1 Hz, 373 ms
        {1, 14, "Weapons", "w14", 22050, 1, 16, 112, 74, 600.0f},  // 196.9 Hz, 375 ms
        {1, 15, "Weapons", "w15", 44100, 1, 16, 217, 78, 600.0f},  // 203.2 Hz, 383 ms
        {1, 16, "Weapons", "w16", 22050, 1, 16, 59, 144, 600.0f},  // 373.7 Hz, 385 ms
        {1, 17, "Weapons", "w17", 22050, 1, 16, 57, 150, 600.0f},  // 386.8 Hz, 387 ms
        {1, 18, "Weapons", "w18", 44100, 1, 16, 85, 205, 600.0f},  // 518.8 Hz, 395 ms
        {1, 19, "Weapons", "w19", 44100, 1, 16, 83, 213, 600.0f},  // 531.3 Hz, 400 ms
        {1, 20, "Weapons", "w20", 44100, 1, 16, 81, 221, 600.0f},  // 544.4 Hz, 405 ms
        {1, 21, "Weapons", "w21", 44100, 1, 16, 79, 228, 600.0f},  // 558.2 Hz, 408 ms
        {1, 22, "Weapons", "w22", 44100, 1, 16, 67, 274, 600.0f},  // 658.2 Hz, 416 ms
        {1, 23, "Weapons", "w23", 44100, 1, 16, 65, 286, 600.0f},  // 678.5 Hz, 421 ms
        {1, 24, "Weapons", "w24", 44100, 1, 16, 63, 298, 600.0f},  // 700.0 Hz, 425 ms
        {1, 25, "Weapons", "w25", 44100, 1, 16, 61, 312, 600.0f},  // 723.0 Hz, 431 ms
        {1, 50, "Weapons", "w50", 22050, 1, 16, 133, 60, 600.0f},  // 165.8 Hz, 361 ms
        {1, 53, "Weapons", "w53", 22050, 1, 16, 128, 63, 600.0f},  // 172.3 Hz, 365 ms
        {0, 60, "Effect", "e60", 44100, 1, 16, 87, 221, 400.0f},  // 506.9 Hz, 435 ms
        {0, 212, "Effect", "e212", 44100, 1, 16, 89, 218, 400.0f},  // 495.5 Hz, 439 ms
        // End of the firing sounds.
    });
    return items;
}

const char* SoundListFile(int nList) {
    return nList >= 0 && nList < kListCount ? kListFiles[nList] : nullptr;
}

const char* SoundListFolder(int nList) {
    return nList >= 0 && nList < kListCount ? (nList == 4 ? "Data" : "Sound") : nullptr;
}

void AddSoundRows(std::vector<CContentRow>& rows) {
    for (int nList = 0; nList < kListCount; ++nList) {
        const char* szPack = nList == 4 ? "extra.fpk" : "sound.fpk";
        rows.push_back({SoundListFolder(nList), kListFiles[nList], szPack, EContentRole::SoundList,
                        [nList](std::string& bytes) { return MakeList(nList, bytes); }});
    }
    for (const CWaveRow& item : WaveRows())
        rows.push_back({SoundListFolder(item.nList), item.EntryName(),
                        item.nList == 4 ? "extra.fpk" : "sound.fpk", EContentRole::Wave,
                        [item](std::string& bytes) { return MakeWave(item, bytes); }});
}

}  // namespace kvcontent
