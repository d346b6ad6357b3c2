#pragma once
// The ".phy" files and part meshes of the units that live for a while after they are set off:
// the demo vehicles' wrecks ("Explosion_<name>.phy"), the stone fragment ("Fragment_Stone.phy")
// and the ragdoll ("RAG_KV_TWIST.phy"), all in rigid-body units with y up.
#include <string>
#include <vector>

#include "tools/kvcontent/formats/CharMeshWriter.h"
#include "tools/kvcontent/formats/PartMeshWriter.h"
#include "tools/kvcontent/formats/PhysicsFileWriter.h"

namespace formats {

// One demo vehicle's wreck: a capsule hull (part "<prefix>_Body", local x up like the vehicle's
// body), sphere parts with a wheel or turret role and small loose box pieces above the hull.
struct WreckRolePart {
    std::string strSuffix;  // "_L_Wheel", "_Turret", ...
    PhyVec3 position{};
    float fRadius = 0.0f;
};
struct DemoWreck {
    std::string strName;  // the text after the first "_" of the vehicle's name: "Demo", "DemoBike"...
    float fHullRadius = 0.0f;
    float fHullLength = 0.0f;
    float fHullHeight = 0.0f;  // of the hull's axis
    std::vector<WreckRolePart> roleParts;
    int nLoosePieces = 0;
};

// The six demo vehicles' wrecks, the demo car's ("Demo") first.
[[nodiscard]] std::vector<DemoWreck> DemoWrecks();
// "Explosion_<name>.phy" and the hull mesh name of a wreck.
[[nodiscard]] std::string WreckFileName(const DemoWreck& wreck);
[[nodiscard]] std::string WreckHullMeshName(const DemoWreck& wreck);
// Its part set: the hull first, then the role parts, then the loose pieces; no joints.
[[nodiscard]] PhyPartSetRecord WreckPartSet(const DemoWreck& wreck);
// Tuning values of every transient unit: the demo car's surface, no bodies, seats or links.
[[nodiscard]] PhyInfoRecord TransientUnitInfo();
bool WriteWreckPhy(const DemoWreck& wreck, std::string& bytes);
// The part meshes: a wreck's hull ("<hull mesh name>.pkf"), and the wheel, turret and loose
// piece shared by every wreck ("kv_wreck_wheel.pkf", "kv_wreck_turret.pkf", "kv_wreck_piece.pkf").
[[nodiscard]] PartMeshDesc MakeWreckHullMesh(const DemoWreck& wreck);
[[nodiscard]] std::vector<std::pair<std::string, PartMeshDesc>> MakeSharedWreckMeshes();

// "Fragment_Stone.phy": one sphere part "Fragment_Stone_Piece" drawn with "kv_stone.pkf".
inline constexpr float kFragmentRadius = 0.03f;
[[nodiscard]] PhyPartSetRecord FragmentPartSet();
bool WriteFragmentPhy(std::string& bytes);
[[nodiscard]] PartMeshDesc MakeStoneMesh();

// "RAG_KV_TWIST.phy": eleven limbs named after the demo soldier's bones (pelvis, chest, head,
// thighs, calves, upper arms, forearms), each a capsule along its body's z except the head, a
// sphere. Hinges at elbows and knees, universal joints (kind 5, word 2 = 2) at hips and
// shoulders, ball joints with an angular motor (kind 5, word 2 = 1) at neck and spine; joined
// limbs never collide with each other. Info values 0 and 1 are the joint softness and stop ERP.
inline constexpr const char* kRagDollFileName = "RAG_KV_TWIST.phy";
// The ragdoll's size against the demo soldier's skeleton: the soldier's mesh is the skeleton at
// kDemoSoldierSize, and a part's rigid-body lengths are a tenth of its mesh's (the map's position
// factor), so the limbs lie on the drawn soldier's bones.
inline constexpr float kRagDollSize = kDemoSoldierSize / 10.0f;
inline constexpr float kRagDollSoftness = 0.0001f;
inline constexpr float kRagDollStopErp = 0.6f;
[[nodiscard]] std::vector<std::string> RagDollLimbNames();
[[nodiscard]] PhyPartSetRecord RagDollPartSet();
[[nodiscard]] PhyInfoRecord RagDollInfo();
bool WriteRagDollPhy(std::string& bytes);

}  // namespace formats
