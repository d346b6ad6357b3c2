#pragma once
// sndPlaySoundA: a wave played on its own device, apart from the sample interface (Mss.h). Only
// waves in memory are played (SND_MEMORY); a wave is parsed as the sample interface parses it.
#include <kv/base/Win32Types.h>

constexpr UINT SND_SYNC = 0x0000;
constexpr UINT SND_ASYNC = 0x0001;
constexpr UINT SND_NODEFAULT = 0x0002;
constexpr UINT SND_MEMORY = 0x0004;

// With SND_MEMORY, lpszSound points at a whole RIFF WAVE. Plays it on a device and source of its
// own (the device kind of SetDeviceKindForTests) and returns TRUE when it has ended; with
// SND_ASYNC returns TRUE at once while it plays on. FALSE at once without a device, for a wave
// that does not parse, for a null wave and for a file name (no SND_MEMORY). On the loopback device
// the wave is rendered to its end within the call.
BOOL sndPlaySoundA(LPCSTR lpszSound, UINT fuSound);

namespace platform::mss {

// A test's stand-in for every following sndPlaySoundA (null: the real one again). Its result is
// the call's.
using SndPlaySoundHook = BOOL (*)(LPCSTR lpszSound, UINT fuSound);
void SetSndPlaySoundHookForTests(SndPlaySoundHook hook);

}  // namespace platform::mss
