#pragma once
// The spent casings of one soldier's shots (a vehicle weapon's go through the ejector of the soldier
// in its seat): each shot adds a small casing model that flies out with a random spin, falls,
// bounces off the level up to twice with a clink, rests at its third contact and disappears three
// seconds after the shot. Not pooled and not in the sprite pack: casings are drawn as meshes with
// the effect manager's four shell models (g_ShellModels) by the character effects passes, which
// set the render states. Expired casings are kept on a free list and reused, so steady fire stops
// allocating once the list has grown to the most casings alive at once; there is no limit on live
// casings. Main thread only.
#include <cstdint>
#include <list>

#include "engine/math/BoundBox.h"
#include "engine/math/Matrix4.h"

class CRenderer;

// One casing. Positions are relative to the ejector frame's translation T while the casing moves,
// and world positions once it rests.
struct CShellCasing {
    float m_fLife = 0.0f;  // seconds left, 3 at ejection
    CVector3 m_vVelocity;  // units per second
    CVector3 m_vPos;
    CMatrix4 m_Orientation;  // scale times the frame at ejection, translation row zero
    CVector3 m_vSpinAxis;    // random, not normalised
    float m_fSpinAngle = 0.0f;  // radians
    float m_fSpinSpeed = 0.0f;  // radians per second
    std::int32_t m_nKind = 1;   // 1 a soldier's weapon, 0 a vehicle's
    std::int32_t m_nItem = -1;  // the weapon's item number
    std::int32_t m_bMoving = 1;
    std::int32_t m_nBounces = 0;
    std::int32_t m_bNear = 0;  // 1: collides with the level and clinks
};

class CShellEjector {
public:
    static constexpr float kLife = 3.0f;
    static constexpr int kKindVehicle = 0;
    static constexpr int kKindSoldier = 1;
    static constexpr int kClinkList = 0;   // sound list of the clinks
    static constexpr int kFirstClink = 62;  // sounds 62..65

    // Identity frame, no casings.
    CShellEjector() = default;
    CShellEjector(const CShellEjector&) = delete;
    CShellEjector& operator=(const CShellEjector&) = delete;

    // Deletes every casing, the reusable ones too.
    void Clear();
    // Adds a casing at vPosition (relative to the frame's translation) thrown along vDirection
    // (scattered, not normalised: a zero direction drops it from the muzzle), of the scale, item and
    // kind. It collides with the level and clinks only when the effect detail option is above 0 and
    // the camera's eye is nearer than 400 units (detail 1) or 800 (higher); never without a camera.
    // Random draws from the calling thread's kv_rand. The number of casings afterwards.
    int Eject(const CVector3& vPosition, const CVector3& vDirection, float fScale, std::int32_t nItem,
              std::int32_t nKind);
    // Ages every casing (a casing past its life is removed) and, while a level is loaded, moves the
    // moving ones: a near casing's path is tested against the scene tree, bounces at its first two
    // contacts (mirrored about the hit normal, speed times 0.3, a clink) and rests at the third.
    // The box covers the casings and the visible flag follows it. 0, with box and flag kept, when
    // there are no casings; else 1.
    int Update(float dt);
    // Draws each casing with the shell model its item's type letter picks. 0 when there are no
    // casings or the box is not visible, else 1.
    int Render(CRenderer* pRenderer);
    // Draws one casing with shell model nModel (0..3); another number, or a model that did not
    // load, draws nothing.
    void DrawShell(CRenderer* pRenderer, int nModel, const CShellCasing& casing);

    // The shell model of an item's type letter: kind 1 (a soldier's weapon) B F 2, C D E G 1, H T 0,
    // I 3; kind 0 (a vehicle weapon) B 0, C D E 1; -1 for any other letter or kind.
    [[nodiscard]] static int ShellModelOf(std::int32_t nKind, char cLetter);

    [[nodiscard]] int GetCount() const { return static_cast<int>(m_Casings.size()); }
    [[nodiscard]] const std::list<CShellCasing>& GetCasings() const { return m_Casings; }
    // Records kept for reuse.
    [[nodiscard]] int GetSpareCount() const { return static_cast<int>(m_Spare.size()); }

    CMatrix4 m_Frame;  // the owner's frame, set by the character effects passes
    CBoundBox m_Box;
    std::int16_t m_bVisible = 0;

private:
    [[nodiscard]] CVector3 FrameTranslation() const;

    std::list<CShellCasing> m_Casings;  // in ejection order
    std::list<CShellCasing> m_Spare;    // expired records, spliced back in by Eject
};

// The deleter an ejector's owner hands with it (the soldier record holds its ejector by this):
// Clear, then delete. Null does nothing.
void DestroyShellEjector(CShellEjector* pEjector);
