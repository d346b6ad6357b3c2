#pragma once
// Every shot in flight, in the order it was fired: bullets of hand weapons and vehicle guns,
// launched rockets and shells, and thrown weapons, kept by value from the moment they are fired
// until the flight step removes them. Drawn each frame: bullets as bright crossed ribbons, rockets
// and shells as small meshes along their flight, thrown weapons spinning. There is one, made with
// the engine data: Load runs on the loading thread, everything else on the main thread.
//
// What a shot is decides everything: the second character of its weapon item's code is its
// letter, the number after the first two its sub-type. Kind 1 (hand weapons, item kind 3): B..I
// and T bullets, J and K rockets with a smoke trail, M and N grenades and O smoke and flash
// grenades, spinning and with a coloured trail for the local team. Kind 0 (seat weapons, item kind
// 5): B..E bullets, F cannon shells, G..K rockets with a smoke trail, L bombs. Other letters fly
// without a drawing.
#include <cstdint>
#include <list>
#include <memory>

#include "soldier/chars/ShotEvent.h"
#include "soldier/chars/ShotTargets.h"

class CBaseTexture;
class CFractalSmokeEffect;
class CMatrix4;
class CPrefabMesh;
class CRenderer;
class CTextureManager;
class CTraceEffect;
struct ExplosionParams;
struct ItemData;

class CShotManager;
// The game's shot manager (game/world makes it with the engine data and deletes it at exit); null
// while there is none.
extern CShotManager* g_pShotManager;

// The letter and sub-type of a shot's weapon.
struct ShotWeapon {
    char cLetter = '\0';
    int nSubType = 0;
};

// Which trail a shot carries: none, a projectile's smoke (CFractalSmokeEffect) or a thrown
// weapon's coloured ribbon (CTraceEffect).
enum class EShotTrail { None, Smoke, Ribbon };

class CShotManager {
public:
    static constexpr int kRoomSlots = 32;
    static constexpr int kVehicleWeaponKind = 5;
    static constexpr int kHandWeaponKind = 3;

    CShotManager();
    ~CShotManager();
    CShotManager(const CShotManager&) = delete;
    CShotManager& operator=(const CShotManager&) = delete;

    // Loads the three textures through pTextures (which owns them) from the Texture folder and the
    // six meshes from the StaticMesh folder (their textures from the Texture folder), replacing
    // whatever an earlier Load made. A missing file leaves its texture null or its mesh empty
    // (nothing is drawn with it) and is not reported. Leaves the calling thread in the Texture
    // folder. Returns 1. Loading thread.
    int Load(CRenderer* pRenderer, CTextureManager* pTextures);
    // Device lost and reset: the meshes' vertex and index buffers go and come back. Return 1.
    int InvalidateDeviceObjects(CRenderer* pRenderer);
    int RestoreDeviceObjects(CRenderer* pRenderer);
    // Appends a copy of the shot and returns the new count. Before the copy the caller's record
    // gets origin = pos and, by letter, a spin and a trail taken from the effect pools (none when
    // the pool has no idle effect). Returns -1 and adds nothing for a kind other than 0 and 1, a
    // shooter slot outside 0..31, a weapon index its item kind lacks, or a position or velocity
    // that is not finite.
    int AddShot(ShotEvent& shot);
    // Sets light 0 from the level's light values and leaves it on; with shots in flight, culling
    // off and every shot drawn in list order (a shot whose item is missing is skipped). Returns 1;
    // 0 for a null renderer. Main thread, inside the scene.
    int Render(CRenderer* pRenderer);
    // Empties the list (count 0) and deletes the six meshes. The textures stay with their manager.
    void Release();
    // Empties the list (count 0); each shot's trail is set idle first, so its pool can hand it out
    // again without an old shot still driving it. The meshes stay. The level clear calls it.
    void Clear();

    // A bullet trace of half-width w: two crossed ribbons from behind pos to pos, additive, rolled at
    // random each frame, never reaching behind origin. Nothing for a step shorter than 0.01.
    void DrawTraceRibbon(CRenderer* pRenderer, const ShotEvent& shot, float w);
    // The grenade mesh at the shot's Euler rotation, scale 0.13.
    void DrawThrownMesh(CRenderer* pRenderer, const ShotEvent& shot, CPrefabMesh* pMesh);
    // The mesh's +z turned onto the last step's direction, scale 0.2 x s; the flat form keeps the
    // mesh level (the direction's vertical part dropped).
    void DrawAlignedMesh(CRenderer* pRenderer, const ShotEvent& shot, CPrefabMesh* pMesh, float s);
    void DrawFlatAlignedMesh(CRenderer* pRenderer, const ShotEvent& shot, CPrefabMesh* pMesh, float s);
    // The cannon shell at size 2 and a camera-facing glow square of half-size 15 around it.
    void DrawShellWithGlow(CRenderer* pRenderer, const ShotEvent& shot);

    // One frame of flight for every shot in list order: expiry and fuses, the step tested against
    // the soldiers (never the shooter's own), the units (only for a shooter with a soldier) and the
    // level, gravity, the water crossing, the first hit's step, and the trail and homing of a shot
    // that flew on. Shots whose item vanished, whose step is not finite, that expired or that hit
    // (other than a bounce) are removed. A frame longer than kLongestFlightStep is flown in equal
    // steps no longer than that, so a slow machine's long frame neither flies a thrown weapon
    // through a whole frame of gravity at once nor bounces it higher than the short frames would.
    // Returns 1.
    int Update(float fFrameTime);
    static constexpr float kLongestFlightStep = 1.0f / 30.0f;

    // Hit kinds of the hit steps: the level (the scene tree's last ray hit), a physics unit, a
    // soldier. nTarget is the unit index or the soldier's slot (0 for the level); fClass the damage
    // class of a bullet on a soldier, else 1.
    static constexpr int kHitWorld = 0;
    static constexpr int kHitUnit = 1;
    static constexpr int kHitSoldier = 2;
    // A bullet's impact: effects, decal and sound by surface, then its damage report or blast.
    void OnBulletHit(ShotEvent& shot, const CVector3& vPoint, CVector3 vNormal, const ItemData* pWeapon,
                     int nHitKind, int nTarget, float fClass);
    // A rocket's or shell's impact: sound, shake, light and explosion, then its report or blast;
    // the smoke trail stops.
    void OnProjectileHit(ShotEvent& shot, const CVector3& vPoint, CVector3 vNormal, const ItemData* pWeapon,
                         int nHitKind, int nTarget, float fClass);
    // A thrown weapon's bounce: reflected and slowed (0.25 off the level or a unit, 0.15 off a
    // soldier), set just off the surface, spun anew; below speed 10 it lies still.
    void OnThrownHit(ShotEvent& shot, const CVector3& vPoint, CVector3 vNormal, const ItemData* pWeapon,
                     int nHitKind);
    // Where a shot crosses the water surface downwards: the sound and a splash by letter.
    void OnWaterCross(ShotEvent& shot, const ItemData* pWeapon, const CVector3& vPoint);
    // A thrown weapon whose fuse ran out: its effect, light, scorch mark and blast where it lies.
    void DetonateThrown(ShotEvent& shot, const ItemData* pWeapon);
    // Turns a locked-on shot towards its target by frame time x turn rate of the angle between
    // them (at most all of it), keeping its speed; nothing for a target behind it or one that no
    // longer exists.
    void SteerHoming(ShotEvent& shot, float fFrameTime);
    // Reports the blast to every soldier (in the open, on foot) and unit within its outer radius,
    // when a session exists. The number reported; -1, ending the walk there, when an item, a
    // damage-table check or the seat check fails, or when the centre is not finite.
    int ApplyExplosionDamage(const ExplosionParams& params);

    [[nodiscard]] int GetCount() const { return m_nCount; }

    // The weapon item of a shot of kind 0 or 1 in g_ItemTable; null for another kind or a missing
    // item.
    [[nodiscard]] static const ItemData* WeaponItemOf(int nKind, int nWeaponIndex);
    // The letter and sub-type of an item's code ('\0' and 0 for a null item or an empty code).
    [[nodiscard]] static ShotWeapon WeaponOf(const ItemData* pItem);
    // The letter alone, without reading the sub-type's digits.
    [[nodiscard]] static char LetterOf(const ItemData* pItem);
    // Which trail a shot of this kind and letter carries (whether it got one depends on the pools
    // and, for thrown weapons, on the team).
    [[nodiscard]] static EShotTrail TrailKindOf(int nKind, char cLetter);
    // The three families of the first hit: bullets (kind 1 B..I and T, kind 0 B..E), projectiles
    // (kind 1 J and K, kind 0 F..L) and thrown weapons (kind 1 M, N and O).
    [[nodiscard]] static bool IsBulletShot(int nKind, char cLetter);
    [[nodiscard]] static bool IsProjectileShot(int nKind, char cLetter);
    [[nodiscard]] static bool IsThrownShot(int nKind, char cLetter);
    // The shot's trail under its own type; null when it has none or carries the other kind.
    [[nodiscard]] static CFractalSmokeEffect* SmokeTrailOf(const ShotEvent& shot);
    [[nodiscard]] static CTraceEffect* RibbonTrailOf(const ShotEvent& shot);

    std::list<ShotEvent> m_Shots;  // in firing order; removed in place by the flight step
    std::int32_t m_nCount = 0;
    CBaseTexture* m_pBulletTrace = nullptr;  // "Sprite\e_BulletTrace.dds"
    CBaseTexture* m_pCannonTrace = nullptr;  // "Sprite\e_CannonTrace.dds" (loaded; no drawing binds it)
    CBaseTexture* m_pGlow = nullptr;         // "Sprite\flash_a.dds"
    std::unique_ptr<CPrefabMesh> m_pGrenade;
    std::unique_ptr<CPrefabMesh> m_pFlash;
    std::unique_ptr<CPrefabMesh> m_pSmoke;
    std::unique_ptr<CPrefabMesh> m_pMissile;
    std::unique_ptr<CPrefabMesh> m_pMissile2;  // loaded; no drawing binds it
    std::unique_ptr<CPrefabMesh> m_pShell;

private:
    // One step of Update's flight for every shot.
    void FlyStep(float fFrameTime);
    // The soldiers and units the steps are tested against, gathered once a step and again after
    // anything that may change them.
    CShotTargets m_Targets;
    // The mesh placed by world (scale, rotation and translation) and drawn with its own states held
    // by the raised render-state lock.
    void DrawMeshLocked(CRenderer* pRenderer, CPrefabMesh* pMesh, const CMatrix4& world);
    // The ribbon's and the glow's blend and stage states.
    void SetAdditiveStates(CRenderer* pRenderer, CBaseTexture* pTexture);
    // The damage reports of the local player's own direct hits (after the hit's effects).
    void ReportBulletHit(const ShotEvent& shot, const CVector3& vPoint, const CVector3& vNormal,
                         const ItemData* pWeapon, int nHitKind, int nTarget, float fClass);
    void ReportProjectileHit(const ShotEvent& shot, const CVector3& vPoint, const CVector3& vNormal,
                             const ItemData* pWeapon, int nHitKind, int nTarget);
};
