/*
 * Logs what the render passes ask of the soldiers, shots, decals, flashes and shells, so that a
 * test can compare the order of calls. Calls go through Record into one shared recorder, which
 * tests read with Get and Count and clear with Reset. Flashes and ejectors also keep the last
 * matrix they were given. A null flash or ejector is ignored and leaves no line.
 */
#include "render/passes/tests/fakes/PassFakes.h"

#include <algorithm>

#include "engine/renderer/Renderer.h"
#include "render/effects/SpritePack.h"
#include "render/services/PassServices.h"

namespace {
pass_fakes::Recorder s_passRecorder;
}  // namespace

pass_fakes::Recorder& pass_fakes::Get() {
    return s_passRecorder;
}
void pass_fakes::Reset() {
    // Replaces the whole recorder, so installed hooks are dropped too; a test sets its hooks after
    // the reset.
    s_passRecorder = Recorder{};
}
// The line is stored before onRecord runs, so the hook already finds it in the log. A call without
// a device keeps the last known one.
void pass_fakes::Record(const std::string& call, CRenderer* pDevice) {
    s_passRecorder.calls.push_back(call);
    if (pDevice != nullptr) s_passRecorder.pLastDevice = pDevice;
    if (s_passRecorder.onRecord) s_passRecorder.onRecord(call);
}
int pass_fakes::Count(const std::string& call) {
    // Whole lines are compared: "Physic.Render" does not count "Physic.Render outside the main
    // scene".
    return static_cast<int>(std::count(s_passRecorder.calls.begin(), s_passRecorder.calls.end(), call));
}

int PassServices::RenderShots(CShotManager*, CRenderer* pRenderer) {
    pass_fakes::Record("Shots", pRenderer);
    return 1;
}
int PassServices::RenderDecals(CDecalManager*, CRenderer* pRenderer) {
    pass_fakes::Record("Decals", pRenderer);
    return 1;
}
int PassServices::RenderAttenuationLights(CAttenuationLights*, CRenderer* pRenderer) {
    pass_fakes::Record("AttenuationLights", pRenderer);
    return 1;
}
bool PassServices::IsMuzzleFlashActive(const CMuzzleFlash* pFlash) {
    return pFlash != nullptr && pFlash->m_bActive;
}
void PassServices::SetMuzzleFlashWorld(CMuzzleFlash* pFlash, const CMatrix4& world) {
    if (pFlash == nullptr) return;
    pFlash->m_World = world;
    ++pFlash->m_nWorldSets;
}
int PassServices::RenderMuzzleFlash(CMuzzleFlash* pFlash, CRenderer* pRenderer, int nMode, int nGroup) {
    if (pFlash == nullptr) return 0;
    pass_fakes::Record("Flash " + std::to_string(nMode) + " " + std::to_string(nGroup), pRenderer);
    // Drawn through the sprite pack, as the real flash does: one quad in a group of its own.
    if (nMode == 1 && g_pSpritePack != nullptr) {
        g_pSpritePack->BeginGroup(CBoundBox());
        // Without room for the vertices the quad is skipped, but the group is still closed below.
        if (SpriteVertex* pOut = g_pSpritePack->LockVertices(4)) {
            for (int i = 0; i < 4; ++i) pOut[i] = SpriteVertex{};
            (void)g_pSpritePack->AddBatch(4, kSpriteQuads, nullptr, D3DBLEND_SRCCOLOR, D3DBLEND_ONE);
        }
        g_pSpritePack->EndGroup();
    }
    return 1;
}
void PassServices::SetShellEjectorFrame(CShellEjector* pEjector, const CMatrix4& frame) {
    if (pEjector == nullptr) return;
    pEjector->m_Frame = frame;
    ++pEjector->m_nFrameSets;
}
int PassServices::RenderShellEjector(CShellEjector* pEjector, CRenderer* pRenderer) {
    if (pEjector == nullptr) return 0;
    // One entry per "Shells" line, stored before it so that a hook can read it; -1 means there was
    // no renderer.
    s_passRecorder.shellLocks.push_back(pRenderer != nullptr ? pRenderer->m_nRenderStateLock : -1);
    pass_fakes::Record("Shells", pRenderer);
    return 1;
}
