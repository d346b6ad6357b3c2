#pragma once
// Every placed explosive of the game in one circular list: each falls to the ground, is drawn,
// and, on the client of the player who laid it, goes off (a land mine under a vehicle, anything
// else when its fuse ran out) and reports that to the server, which removes it. One manager
// exists for the whole program (g_pMineManager). Main thread only, except Load, which runs with
// the game managers on the loading thread before the main thread uses the manager.
#include "engine/math/BoundBox.h"
#include "game/world/PlacedExplosive.h"

#include <cstdint>

class CItemTable;
class CPrefabMesh;
class CRenderer;
class CTextureManager;
struct ItemWeaponData;

// The four models, in their loading order.
enum EMineModel { kModelLandMine, kModelClaymore, kModelC4, kModelExplosivePack, kMineModelCount };

class CMineManager {
public:
    // pItems: the table the weapon indexes refer to (the client's g_ItemTable).
    explicit CMineManager(const CItemTable* pItems);
    ~CMineManager();
    CMineManager(const CMineManager&) = delete;
    CMineManager& operator=(const CMineManager&) = delete;

    // Reads the four exports from the StaticMesh folder and builds their prefabs. A missing or
    // unreadable file shows the box "Cant find "<name>" file." (caption "Error") and leaves that
    // model null. 1.
    int Load(CRenderer* pRenderer, CTextureManager* pTextures);
    // Appends a copy of the explosive; -1 (nothing added) when its owner is below 0. 1.
    [[nodiscard]] int Add(const PlacedExplosive& explosive);
    // Removes the first explosive with the serial; false when none has it.
    bool Remove(int32_t nSerial);
    // Removes every explosive of the owner; returns how many.
    int RemoveByOwner(int32_t nOwner);
    // Removes every explosive.
    void Clear();
    // Frees the four models and every explosive.
    void Release();

    // Moves every explosive by dt seconds; on the owner's client also runs its fuse, tests its
    // trigger and sends its events.
    void Update(float dt);
    // A land mine of the local player: 1 when a vehicle touched it and it exploded, else 0.
    int CheckTrigger(PlacedExplosive& explosive);
    // The first vehicle whose box touches the mine's contact sphere: sends event 1 (when a session
    // exists) and explodes the mine. 1 when one touched, else 0.
    int CheckVehicleContact(PlacedExplosive& explosive);
    // Blast damage to the soldiers and vehicles around the explosive. Nothing for a position that
    // is not finite, a weapon outside the list or a blast radius of 0 or less.
    void Explode(const PlacedExplosive& explosive);
    // Command 103 for every soldier on foot within the blast radius; returns how many were hit.
    int DamageSoldiers(const PlacedExplosive& explosive);
    // Command 104 for every vehicle within the blast radius; returns how many were hit.
    int DamageVehicles(const PlacedExplosive& explosive);
    // The distance from the point to the box, 0 inside it.
    [[nodiscard]] static float SphereBoxFalloff(const CVector3& vPoint, const CBoundBox& box);
    // Draws the land mines of the own team (only with a session) and every C4.
    void Render(CRenderer* pRenderer);
    // Forward the device loss and the reset to each model. 1.
    int InvalidateDeviceObjects();
    int RestoreDeviceObjects(CRenderer* pRenderer);

    [[nodiscard]] int32_t Count() const { return m_nCount; }
    // The explosive at list position nIndex, or null.
    [[nodiscard]] PlacedExplosive* At(int nIndex);

    CPrefabMesh* m_pModels[kMineModelCount] = {};

private:
    struct Node {
        Node* prev;
        Node* next;
        PlacedExplosive explosive;
    };
    void Unlink(Node* pNode);
    // The weapon record of the explosive, or null outside the weapon list.
    const ItemWeaponData* WeaponOf(const PlacedExplosive& explosive) const;
    void SendEvent(const PlacedExplosive& explosive, int nAction);

    Node m_Sentinel{};  // prev: the last node, next: the first; both itself when empty
    int32_t m_nCount = 0;
    const CItemTable* m_pItems;
};

// The program's one manager; null before the game managers are created and after exit.
extern CMineManager* g_pMineManager;
