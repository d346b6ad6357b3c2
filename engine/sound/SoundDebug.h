#pragma once
// What the sound debug view draws: one circle per emitter of the manager's list, facing the
// camera. A silent emitter gets radius 50 in opaque green, a playing one a tenth of its radius in
// opaque red. The renderer-side drawing (textures of stages 0 and 1 unbound, lighting off, one
// debug circle each) calls this under g_bShowSoundDebug.
#include "engine/math/Vector3.h"

#include <cstdint>

inline constexpr std::uint32_t kSilentEmitterColour = 0xFF00FF00u;
inline constexpr std::uint32_t kPlayingEmitterColour = 0xFFFF0000u;

using SoundEmitterCircleFn = void (*)(void* pContext, const CVector3& vCentre, float fRadius, std::uint32_t nColour);

// Calls fn once per emitter, in list order, with the sound lock held (fn must not call the sound
// code). Returns the number of emitters visited.
int ForEachSoundEmitterCircle(SoundEmitterCircleFn fn, void* pContext);
