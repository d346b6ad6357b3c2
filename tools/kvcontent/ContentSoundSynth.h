#pragma once
// The demo waves' voices: each wave is synthesised as the kind of sound it stands for (a shot, an
// explosion, a step, an engine, a click, an ambient loop, a plain tone). Every voice is its row's
// tone with a positive, shaped level: the level carries the noise, the envelope and the harmonics,
// while the sign follows the tone, so the wave keeps its row's pitch and a rendering still tells
// which entry played.
#include <cstdint>
#include <vector>

#include "tools/kvcontent/ContentSounds.h"

namespace kvcontent {

enum class ESoundKind { Tone, Shot, Impact, Explosion, Step, Click, Clink, Engine, Ambient };

// The kind of sound a demo wave stands for.
ESoundKind SoundKindOf(const CWaveRow& item);

// Whether the client plays the wave as a loop (an engine, the ambient loops): such a wave runs on
// from its last sample into its first without a seam.
bool IsLoopKind(ESoundKind eKind);

// The wave's samples (interleaved by channel, 16-bit), nFrames = item.Frames(). Deterministic: the
// noise comes from a generator seeded by the row's list and index.
std::vector<std::int16_t> SynthesizeWave(const CWaveRow& item);

}  // namespace kvcontent
