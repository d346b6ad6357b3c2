#pragma once
// A recording stand-in for what the placed explosives ask of the scene, units, soldiers, session,
// commands, sound and prefab meshes: a flat ground, units with boxes, soldiers at points, the own
// slot and teams, and every event, hit, sound and draw recorded.
#include "engine/math/BoundBox.h"
#include "engine/math/Matrix4.h"
#include "game/world/ExplosiveWorld.h"
#include "net/session/RequestSender.h"

#include <string>
#include <vector>

namespace explosive_fake {

struct Unit {
    int kind = 1;
    CBoundBox box;
    const ItemData* item = nullptr;
};
struct Soldier {
    bool present = false;  // exists and does not ride
    CVector3 view;
    int classValue = 0;
};
struct Hit {
    int command, target, attacker, weaponIndex, damage;
    std::string code;
    CVector3 position;
};
struct Draw {
    int model;  // index into the manager's models, found by pointer
    CMatrix4 world;
};

struct World {
    bool hasGround = true;
    float groundY = 0.0f;
    CVector3 groundNormal{0.0f, 1.0f, 0.0f};
    std::vector<Unit> units;
    Soldier soldiers[32];
    bool hasSession = true;
    int ownSlot = 0;
    int ownTeam = 0;
    int slotTeams[40] = {};
    bool buildPrefabs = true;

    std::vector<BombEventRecord> events;
    std::vector<Hit> hits;
    std::vector<std::pair<int, CVector3>> sounds;
    std::vector<const CPrefabMesh*> draws;
    std::vector<CMatrix4> drawMatrices;
    int invalidated = 0;
    int restored = 0;
    int livePrefabs = 0;
};

// The world the fakes answer from; reset by Reset().
World& Get();
void Reset();

}  // namespace explosive_fake
