#pragma once
// The guns' effects in the effects view: six muzzle flashes in a row on the crate's top, one of each
// weapon kind, firing at a machine gun's pace while they are on; cannon shots from the crate's top
// through the effect manager's pool; and bursts of casings thrown from the crate's top that bounce
// on the crate and the ground and come to rest. The soldier code owns flashes and ejectors in the
// game; here the view owns them. Main thread only.
#include "engine/math/Vector3.h"
#include "render/effects/MuzzleFlash.h"
#include "render/effects/ShellEjector.h"

class CRenderer;
class CTextureManager;

class CDemoGunEffects {
public:
    static constexpr int kFlashes = 6;  // weapon kinds 0..5

    // The flashes' textures from the effect texture manager; the casings take their model by the
    // type letter of the first rifle of the installation's item table, which this reads
    // ("Data\items.bin"). False, logged by the caller, when the table does not read.
    bool Load(CRenderer* pRenderer, CTextureManager* pTextures);
    // Switches the row of flashes on (each shot every fourth frame) or off.
    void ToggleMuzzle(const CVector3& vCrateTop);
    void StartMuzzle(const CVector3& vCrateTop);
    // A cannon shot from the crate's top along +x; false when every cannon effect is busy.
    bool FireCannon(const CVector3& vCrateTop);
    // Twelve casings thrown from above the crate's top in a ring of directions.
    void EjectCasings(const CVector3& vCrateTop);
    // One frame of dt seconds: the flashes age (and fire again while on), the casings move.
    void Update(float dt);
    // The flashes into the sprite pack (each in its own group), before the effect manager draws it.
    void RenderFlashes(CRenderer* pRenderer);
    // The casings as meshes, with the states the character effects pass sets for them.
    void RenderCasings(CRenderer* pRenderer);
    // Frees the casings and forgets the textures (before the effect manager is released).
    void Release();

private:
    CMuzzleFlash m_flashes[kFlashes];
    CShellEjector m_ejector;
    bool m_bMuzzleOn = false;
    int m_nFrame = 0;
    int m_nCasingItem = -1;
};
