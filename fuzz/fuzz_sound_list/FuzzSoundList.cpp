// Feeds the input's lines to the sound-list line handler of a manager without an audio device.
// The first byte picks the list. Waves are not found (no data folders), so each path line makes
// a silent sound; the lists may only ever hold entries up to the index limit.
#include "engine/sound/SoundLists.h"
#include "engine/sound/SoundManager.h"

#include <kv/mss/Mss.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    platform::mss::SetDeviceKindForTests(platform::mss::DeviceKind::None);
    if (!InitSound()) std::abort();
    SoundListReader reader;
    reader.m_nList = data[0] % 5;
    std::string line;
    for (std::size_t i = 1; i <= size; ++i) {
        if (i == size || data[i] == '\n') {
            HandleSoundListLine(reader, line.c_str());
            line.clear();
        } else {
            line.push_back(static_cast<char>(data[i]));
        }
    }
    for (int nList = 0; nList < 5; ++nList)
        if (GetSoundListSize(nList) > kMaxSoundListIndex + 1) std::abort();
    ShutdownSound();
    return 0;
}
