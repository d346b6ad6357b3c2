#pragma once
// Which render-state and stage-state values, lights and clip planes the device accepts. Values
// reach the device from content (material records store blend factors, compare functions and cull
// modes as numbers), so each is checked before it can reach the generated code or GL.
#include <kv/d3d8/D3D8.h>

namespace platform::d3d {

// Null when the value is accepted, else the reason for the one log line of the refusal.
[[nodiscard]] const char* CheckRenderStateValue(DWORD state, DWORD value);
[[nodiscard]] const char* CheckStageStateValue(DWORD type, DWORD value);
[[nodiscard]] const char* CheckLight(const D3DLIGHT8& light);

// The light a slot holds when it is enabled before any SetLight: white, directional, along +z.
[[nodiscard]] D3DLIGHT8 DefaultLight();

}  // namespace platform::d3d
