#pragma once
// Recording stand-ins of what the render passes draw through other owners, for the pass tests: the
// soldiers' drawing, the cable and mine passes, the overlays, the shots, decals and projected
// lights, and the muzzle flashes and shell ejectors (plain records here; a flash drawn through the
// sprite pack queues one quad there while a pack exists). Each call appends one line to the log, in
// call order. Main thread only.
#include <functional>
#include <string>
#include <vector>

#include "engine/math/Matrix4.h"

class CBaseTexture;
class CRenderer;

// A muzzle flash: whether it shows, the world matrix it was last given and how often it was set.
class CMuzzleFlash {
public:
    bool m_bActive = false;
    CMatrix4 m_World;
    int m_nWorldSets = 0;
};
// A shell ejector: the frame it was last given and how often it was set.
class CShellEjector {
public:
    CMatrix4 m_Frame;
    int m_nFrameSets = 0;
};

namespace pass_fakes {

struct Recorder {
    // "Char.Render <slot>", "Char.RenderNameTag <slot>", "Char.SetLights", "Char.DisableLights",
    // "Cable", "Mine", "Shots", "Decals", "AttenuationLights", "Flash <mode> <group>", "Shells".
    std::vector<std::string> calls;
    // The render-state lock while the shells were drawn.
    std::vector<int> shellLocks;
    CRenderer* pLastDevice = nullptr;
    // Called with each line as it is recorded, for tests that look at the device in the middle of
    // a pass; empty for none.
    std::function<void(const std::string&)> onRecord;
    // Called by the units' drawing with its device, when set: a test's look at the device in the
    // middle of a scene.
    std::function<void(CRenderer*)> onPhysicRender;
};
Recorder& Get();
void Reset();
void Record(const std::string& call, CRenderer* pDevice = nullptr);
// How many calls of the log equal this line.
[[nodiscard]] int Count(const std::string& call);

}  // namespace pass_fakes
