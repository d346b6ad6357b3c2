#pragma once
// The flash at a gun's muzzle: a short-lived, rotated bright square at the muzzle, seen from outside
// together with a side flash along the barrel (written into the sprite pack), or drawn straight onto
// the screen in the first-person view (four vertices on the stack, outside the pack). Not pooled:
// every soldier owns two, every cannon effect holds one by value. Built once and fired again and
// again; firing allocates nothing. Main thread, except LoadTexture (the soldier's model may be made
// on the loading thread).
#include <cstdint>

#include "engine/math/BoundBox.h"
#include "engine/math/Matrix4.h"

class CBaseTexture;
class CRenderer;
class CTextureManager;

class CMuzzleFlash {
public:
    // Render modes.
    static constexpr std::int16_t kModeFirstPerson = 0;
    static constexpr std::int16_t kModeOutside = 1;
    static constexpr int kVariants = 3;
    static constexpr int kKinds = 6;
    // Start size and growth per second of weapon kinds 0..5: soldier guns (0 other letters, 1 C D E
    // G, 2 H I T), 3 the vehicle cannon, 4 and 5 vehicle seat weapons.
    struct KindRow {
        float fStartSize;
        float fGrowth;
    };
    static const KindRow kKindTable[kKinds];

    // Identity transform, inactive, duration 0.1 s, start size 10, growth 500.
    CMuzzleFlash() = default;

    // The nine textures ("Sprite\muzzleflash_f_b.dds" .. "_d" twice, first-person and outside sets,
    // and "Sprite\muzzleflash_ppsh_a.dds" .. "_c" for the side flash) through the texture manager:
    // the texture folder becomes the calling thread's current folder and the installation root
    // afterwards. The manager's cache is shared, so many flashes hold the same textures. A file
    // that does not load leaves a null texture (drawn untextured); a null manager leaves all nine
    // null.
    void LoadTexture(CRenderer* pRenderer, CTextureManager* pTextures);
    // Clears the nine texture pointers (the textures belong to the manager).
    void Reset();
    // Starts a flash of the weapon kind: kinds 0..5 take their row's start size and growth, any
    // other kind keeps the sizes it had. Remaining time = duration, variant and angle drawn from
    // the calling thread's kv_rand. Firing again restarts it.
    void Fire(std::int16_t nKind);
    // Row 0 of the transform becomes the barrel direction (as given) and row 3 the muzzle; the rest
    // of the transform stays.
    void Aim(const CVector3& vMuzzle, const CVector3& vBarrel);
    // The duration the next Fire uses, seconds.
    void SetDuration(float fSeconds);
    // The start size and growth the next Fire uses (until a kind of the table replaces them).
    void SetSize(float fStartSize, float fGrowth);
    // Ages an active flash: it goes out once its remaining time is 0 or below, and grows; the box
    // is the muzzle (transform row 3) +/- 2.5 x size, and while still burning the visible flag is
    // the box's visibility. 1 when it was active, 0 otherwise (nothing changes then). The first
    // Update after a Fire ages it by at most half its duration, so that a shot fired while frames
    // take longer than a flash lasts still shows its flash in one frame.
    int Update(float dt);
    // Draws an active flash. Mode 1 (outside, only while visible): the rotated square (half-size
    // 1.25 x size) and the side flash along the barrel into the sprite pack, each one quad batch
    // with SRCCOLOR, ONE, inside a group of its own when bOwnGroup is set. Mode 0 (first person):
    // the square (half-size size) at once with the device as a strip of two triangles with SRCCOLOR,
    // ONE, the blend factors going back to SRCALPHA, INVSRCALPHA. The world transform becomes the
    // identity. 0 while inactive, in mode 1 while not visible, and for any other mode (nothing
    // drawn); otherwise 2.
    int Render(CRenderer* pRenderer, std::int16_t nMode, std::int16_t bOwnGroup);

    // Whether the flash burns; its muzzle and size.
    [[nodiscard]] bool IsActive() const { return m_bActive != 0; }
    [[nodiscard]] CVector3 GetMuzzle() const { return CVector3(m_Transform.m[3][0], m_Transform.m[3][1], m_Transform.m[3][2]); }

    CMatrix4 m_Transform;  // row 0 the barrel direction, row 3 the muzzle; written by the owner
    std::int16_t m_bActive = 0;
    std::int16_t m_nKind = 0;
    std::int16_t m_nVariant = 0;   // texture variant 0..2
    std::int16_t m_bFresh = 0;     // fired and not aged since
    float m_fAngle = 0.0f;         // degrees
    float m_fRemaining = 0.0f;     // seconds
    float m_fDuration = 0.1f;
    float m_fSize = 0.0f;
    float m_fStartSize = 10.0f;
    float m_fGrowth = 500.0f;      // size per second
    CBaseTexture* m_pFirstPersonTextures[kVariants] = {};
    CBaseTexture* m_pOutsideTextures[kVariants] = {};
    CBaseTexture* m_pSideTextures[kVariants] = {};
    CBoundBox m_Box;
    std::int16_t m_bVisible = 0;
};

// The deleter a flash's owner hands with it (the soldier record holds its flashes by this): Reset,
// then delete. Null does nothing.
void DestroyMuzzleFlash(CMuzzleFlash* pFlash);
