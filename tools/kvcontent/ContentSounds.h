#pragma once
// The generated sound lists and their waves. Each wave is voiced as the sound it stands for on a
// tone of its own frequency (ContentSoundSynth.h), a
// whole number of periods long, so a loop ends on a zero crossing and a test can tell from the
// rendered output which entry played and at which rate.
#include <string>
#include <vector>

namespace kvcontent {

struct CWaveRow {
    int nList;             // 0 Effect, 1 Weapons, 2 Vehicle, 3 Ambient, 4 extra
    int nIndex;            // entry number in the list
    const char* szFolder;  // first word of the path line
    const char* szWave;    // second word (file name without ".wav")
    int nRate;             // Hz
    int nChannels;         // 1 or 2
    int nBits;             // 8 or 16; 4 for IMA ADPCM
    int nPeriod;           // frames per period of the tone (the tone is nRate / nPeriod Hz)
    int nPeriods;          // length in periods
    float fRadius;

    double ToneHz() const { return static_cast<double>(nRate) / nPeriod; }
    int Frames() const { return nPeriod * nPeriods; }
    // The wave's path below its data folder: "Effect\e00.wav".
    std::string EntryName() const { return std::string(szFolder) + "\\" + szWave + ".wav"; }
};

// Every wave of every list, list by list in index order.
const std::vector<CWaveRow>& WaveRows();

// The list's file name and the data folder it and its waves lie in.
const char* SoundListFile(int nList);
const char* SoundListFolder(int nList);

}  // namespace kvcontent
