// The shot list's life: its textures and meshes, the device hooks, the clear and the release, and
// what a shot's weapon item says about it.
#include "soldier/chars/ShotManager.h"

#include <cstdlib>

#include "engine/file/DataFolders.h"
#include "engine/texture/TextureManager.h"
#include "game/tables/ItemTable.h"
#include "models/ase/AseModel.h"
#include "models/prefab/PrefabMesh.h"
#include "render/effects/FractalSmokeEffect.h"
#include "render/effects/TraceEffect.h"

namespace {

constexpr int kShotTextureFolder = 2;
constexpr int kShotStaticMeshFolder = 6;

// A mesh from an export of the StaticMesh folder, built with its textures from the Texture folder;
// empty (no nodes, no buffers) when the export is missing or refused. Leaves the Texture folder
// current.
std::unique_ptr<CPrefabMesh> LoadShotMesh(const char* szPath, CRenderer* pRenderer, CTextureManager* pTextures) {
    // The two folder switches frame the work: the export is read with the StaticMesh folder
    // current, the textures it names with the Texture folder current. The second switch comes
    // before the result is tested, so a failed load also leaves the Texture folder current for the
    // next one.
    auto pMesh = std::make_unique<CPrefabMesh>();
    CAseModel model;
    SetCurrentDataFolder(kShotStaticMeshFolder);
    const int nLoaded = model.Load(szPath);
    SetCurrentDataFolder(kShotTextureFolder);
    if (nLoaded == 1) (void)pMesh->BuildFromAse(&model, pRenderer, pTextures);  // buffers made there
    model.Free();
    return pMesh;
}

CBaseTexture* LoadShotTexture(CRenderer* pRenderer, CTextureManager* pTextures, const char* szName) {
    return pTextures != nullptr ? pTextures->GetTexture(pTextures->LoadTexture(pRenderer, szName)) : nullptr;
}

}  // namespace

// Defined here rather than in the header, which only declares CPrefabMesh: the unique_ptr members
// need the complete type to delete their meshes.
CShotManager::CShotManager() = default;
CShotManager::~CShotManager() = default;

int CShotManager::Load(CRenderer* pRenderer, CTextureManager* pTextures) {
    // The three textures below rely on this folder. After them, each LoadShotMesh call sets the
    // folders it needs itself.
    SetCurrentDataFolder(kShotTextureFolder);
    m_pBulletTrace = LoadShotTexture(pRenderer, pTextures, "Sprite\\e_BulletTrace.dds");
    m_pCannonTrace = LoadShotTexture(pRenderer, pTextures, "Sprite\\e_CannonTrace.dds");
    m_pGlow = LoadShotTexture(pRenderer, pTextures, "Sprite\\flash_a.dds");
    m_pGrenade = LoadShotMesh("Effect\\Granade_3rd.ASE", pRenderer, pTextures);
    m_pFlash = LoadShotMesh("Effect\\flash_3rd.ASE", pRenderer, pTextures);
    m_pSmoke = LoadShotMesh("Effect\\smoke_3rd.ASE", pRenderer, pTextures);
    m_pMissile = LoadShotMesh("Effect\\miss_01.ASE", pRenderer, pTextures);
    m_pMissile2 = LoadShotMesh("Effect\\miss_02.ASE", pRenderer, pTextures);
    m_pShell = LoadShotMesh("Effect\\miss_03.ASE", pRenderer, pTextures);
    return 1;
}

int CShotManager::InvalidateDeviceObjects(CRenderer*) {
    // The pointers are null before Load and after Release, hence the test on each one. The nodes
    // are kept, and RestoreDeviceObjects uses them to tell a loaded mesh from an empty one.
    for (CPrefabMesh* pMesh : {m_pGrenade.get(), m_pFlash.get(), m_pSmoke.get(), m_pMissile.get(),
                               m_pMissile2.get(), m_pShell.get()})
        if (pMesh != nullptr) (void)pMesh->ReleaseBuffers();
    return 1;
}

int CShotManager::RestoreDeviceObjects(CRenderer* pRenderer) {
    for (CPrefabMesh* pMesh : {m_pGrenade.get(), m_pFlash.get(), m_pSmoke.get(), m_pMissile.get(),
                               m_pMissile2.get(), m_pShell.get()})
        // An empty mesh (its export was missing) gets no buffers: there is nothing to put in them.
        if (pMesh != nullptr && !pMesh->m_Nodes.empty()) (void)pMesh->CreateBuffers(pRenderer);
    return 1;
}

void CShotManager::Release() {
    m_Shots.clear();
    // The count is kept apart from the list and GetCount returns it, so whatever empties or
    // changes m_Shots has to set it too.
    m_nCount = 0;
    for (std::unique_ptr<CPrefabMesh>* pp : {&m_pGrenade, &m_pFlash, &m_pSmoke, &m_pMissile, &m_pMissile2, &m_pShell})
        pp->reset();
}

void CShotManager::Clear() {
    for (const ShotEvent& shot : m_Shots) {
        // The trails must be set idle before the list is emptied, since the shots hold the
        // pointers to them. The lookup goes through the weapon item, so the item table must still
        // be filled here: a missing item gives null and the trail would stay active.
        if (CFractalSmokeEffect* pSmoke = SmokeTrailOf(shot)) pSmoke->m_bActive = 0;
        if (CTraceEffect* pRibbon = RibbonTrailOf(shot)) pRibbon->m_bActive = 0;
    }
    m_Shots.clear();
    m_nCount = 0;
}

const ItemData* CShotManager::WeaponItemOf(int nKind, int nWeaponIndex) {
    // The shot's kind is not the table's kind: 0 looks under item kind 5 and 1 under item kind 3.
    if (nKind == 0) return g_ItemTable.GetItem(nWeaponIndex, kVehicleWeaponKind);
    if (nKind == 1) return g_ItemTable.GetItem(nWeaponIndex, kHandWeaponKind);
    return nullptr;
}

char CShotManager::LetterOf(const ItemData* pItem) {
    // A code of a single character gives its own terminator, so it counts as having no letter,
    // just like an empty one.
    return pItem == nullptr || pItem->Code[0] == '\0' ? '\0' : pItem->Code[1];
}

ShotWeapon CShotManager::WeaponOf(const ItemData* pItem) {
    ShotWeapon weapon;
    weapon.cLetter = LetterOf(pItem);
    // A letter proves that the item exists and its code has at least two characters, so Code + 2
    // stays within the string. "DG01" gives letter G and sub-type 1; a code without digits there
    // gives 0.
    if (weapon.cLetter != '\0') weapon.nSubType = std::atoi(pItem->Code + 2);
    return weapon;
}

// SmokeTrailOf and RibbonTrailOf choose their cast by this answer, so it must agree with the
// effect the shot was really given. The kind matters as much as the letter: G is a smoke trail for
// kind 0 and none for kind 1.
EShotTrail CShotManager::TrailKindOf(int nKind, char cLetter) {
    if (nKind == 1) {
        if (cLetter == 'J' || cLetter == 'K') return EShotTrail::Smoke;
        if (cLetter == 'M' || cLetter == 'N' || cLetter == 'O') return EShotTrail::Ribbon;
    } else if (nKind == 0 && cLetter >= 'G' && cLetter <= 'K') {
        return EShotTrail::Smoke;
    }
    return EShotTrail::None;
}

bool CShotManager::IsBulletShot(int nKind, char c) {
    // The three family tests share no letter within a kind. Some letters, such as A and L of kind
    // 1, belong to no family.
    if (nKind == 1) return (c >= 'B' && c <= 'I') || c == 'T';
    return nKind == 0 && c >= 'B' && c <= 'E';
}

bool CShotManager::IsProjectileShot(int nKind, char c) {
    if (nKind == 1) return c == 'J' || c == 'K';
    return nKind == 0 && c >= 'F' && c <= 'L';
}

bool CShotManager::IsThrownShot(int nKind, char c) {
    return nKind == 1 && (c == 'M' || c == 'N' || c == 'O');
}

CFractalSmokeEffect* CShotManager::SmokeTrailOf(const ShotEvent& shot) {
    if (shot.trailEffect == nullptr) return nullptr;
    const ShotWeapon weapon = WeaponOf(WeaponItemOf(shot.kind, shot.weaponIndex));
    // The shot does not record which effect type its pointer has, so the cast is made only when
    // kind and letter say smoke. An item that has vanished gives no letter, hence no trail kind
    // and null.
    if (TrailKindOf(shot.kind, weapon.cLetter) != EShotTrail::Smoke) return nullptr;
    return static_cast<CFractalSmokeEffect*>(shot.trailEffect);
}

CTraceEffect* CShotManager::RibbonTrailOf(const ShotEvent& shot) {
    if (shot.trailEffect == nullptr) return nullptr;
    const ShotWeapon weapon = WeaponOf(WeaponItemOf(shot.kind, shot.weaponIndex));
    if (TrailKindOf(shot.kind, weapon.cLetter) != EShotTrail::Ribbon) return nullptr;
    return static_cast<CTraceEffect*>(shot.trailEffect);
}
