#pragma once
// The five sound lists and the loaded-sample list. A list file names each wave once and gives it
// a number; game code then plays "effect 33" without knowing file names.
//
// List file lines (at most 1023 characters; the rest of a longer line is dropped):
//   rem ... or // ...   a comment
//   index n             the current index becomes n; the list grows to n + 1 entries
//   radius r            the current radius, and the radius of the current sound
//   path a b            loads a\b.wav with the current radius; it becomes the current sound and
//                       the list's entry at the current index
// Anything else is skipped ("new sound" among them), so index and radius carry over.
#include "engine/math/Vector3.h"
#include "engine/sound/SoundDesc.h"

class CSoundData;
class CSoundEmitter;

// Indices above this are refused with a log line: far above any list the content uses, and it
// keeps a damaged line from growing a list without bound.
inline constexpr int kMaxSoundListIndex = 4095;

// Reads list nList (0 Effect.txt, 1 Weapons.txt, 2 Vehicle.txt, 3 Ambient.txt from the Sound
// folder; 4 extra.txt from the Data folder). A missing file leaves the list as it was. Changes the
// calling thread's folder.
void LoadSoundList(int nList);

// What a list file's lines carry from one to the next.
struct SoundListReader {
    int m_nList = 0;
    int m_nIndex = -1;
    float m_fRadius = 400.0f;
    CSoundData* m_pCurrent = nullptr;
};

// Handles one line of a list file (a zero-terminated string of any length).
void HandleSoundListLine(SoundListReader& reader, const char* szLine);

// The loaded sound of desc's name (exact comparison), or a new one appended to the loaded-sample
// list. Null only without a sound manager. The wave is read outside the sound lock.
CSoundData* LoadSoundData(const SoundDesc* pDesc);

// The number of loaded sounds (0 without a sound manager).
[[nodiscard]] int CountLoadedSamples();

// Entry nIndex of list nList, or null for an index outside the list, an empty entry, a list
// outside 0-4 or no sound manager.
[[nodiscard]] CSoundData* GetSoundListEntry(int nList, int nIndex);
// The number of entries of list nList (0 outside 0-4 or without a sound manager).
[[nodiscard]] int GetSoundListSize(int nList);

// An emitter of the manager with the description of entry nIndex of list nList (0-3 only) and no
// fixed rate; null for list 4 or another number, an index outside the list or an empty entry.
CSoundEmitter* CreateSoundEmitter(int nList, int nIndex, const CVector3& vPosition);
