#pragma once
// Sound-list text: the files that number the waves of one list ("Effect.txt" ...). Each sound is
// written as its own block, so a person reading the file sees every number with its wave:
//   index 3
//   radius 250
//   path Effect e03
//   new sound
// "path a b" names the wave a\b.wav below the list's data folder. Lines end with CR LF and
// numbers are written the same way in every locale.
#include <string>
#include <vector>

namespace formats {

struct SoundListEntry {
    int nIndex = 0;          // 0 or more
    float fRadius = 400.0f;  // above 0
    std::string strFolder;   // one word: "Effect"
    std::string strWave;     // one word, without ".wav": "e03"
};

// The list's text after a comment line holding szTitle. Returns false, with strText untouched,
// when an index is negative, a radius is not above 0 or not finite, a folder or wave name is empty
// or holds a blank, a backslash or a line break, or the title holds a line break.
[[nodiscard]] bool WriteSoundList(const char* szTitle, const std::vector<SoundListEntry>& entries,
                                  std::string& strText);

}  // namespace formats
