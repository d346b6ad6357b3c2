#pragma once
// The demo soldier's third-person body as the game draws it: the three nodes of each branch set
// (body with arms, head, legs), skinned to the soldier's bones, and his weapons held in front of
// his chest; and the team texture atlas the parts are coloured from.
#include <cstdint>
#include <string>

#include "tools/kvcontent/formats/CharMeshWriter.h"
#include "tools/kvcontent/formats/DemoWeaponShapes.h"

namespace formats {

// The soldier from the soles to the top of the helmet, in skeleton units (the skeleton at size 1):
// the game draws the mesh at twice kDemoSoldierSize times this.
inline constexpr float kDemoSoldierFigureHeight = 1.93f;

// Adds szSet + "_b" (torso and arms, the hands forward at the weapon's grip and fore-end),
// szSet + "_h" (neck, face and helmet) and szSet + "_l" (hips, legs and boots), each part a box
// skinned whole to its bone, once per name; every length times fSize. The parts' texture
// coordinates fall in the atlas quarter of what they are (uniform, skin, boots or helmet).
void AddDemoSoldierBody(CharMeshDesc& mesh, const std::string& strSet, const std::string& texture,
                        float fSize);

// The middle of the right hand that holds the weapon's grip, in skeleton units and mesh axes
// (x to the soldier's left, y ahead, z up) of the bind pose; skinned whole to "Bip01_R_Hand".
inline constexpr Float3 kDemoSoldierRightHand{-0.11f, 0.22f, 1.34f};

// Gives every weapon node hanging from "Bip01_R_Hand" the shape of what it names, held where the
// body's hands are (a gun along the view, a scoped rifle, a knife, a grenade, a launcher over the
// shoulder, a charge or a tool; a magazine under the gun): the shape shapes gives the node, else a
// knife or a gun by its name. Moves that bone's muzzle and shell links to the muzzle and the
// ejection port. fSize as above.
void ShapeDemoSoldierWeapons(CharMeshDesc& mesh, float fSize, const DemoWeaponNodeShapes& shapes);

// The healing kit and the repair tool as held: a white case with a red cross on its faces and a
// grip on top, hanging from the hand; a steel wrench with a rubber grip, open jaws up and ahead.
// Sizes are true to a 40-unit soldier (a skeleton unit is about 0.93 m): the case 0.22 m wide,
// the wrench 0.3 m long. grip is the hand's middle in skeleton units and mesh axes (y ahead, z up);
// every length times fSize. Any other shape gives a node with no parts. Rigid: the node's parent
// bone carries it. Coloured from kDemoHandToolTexture. wrenchAlong is the way the wrench points
// from the grip to its jaws (mesh axes): up and ahead as others see it held; in the own soldier's
// view mostly ahead, so that it stands in the lower right rather than across the view.
inline constexpr Float3 kDemoWrenchRaised{0.0f, 0.55f, 0.83f};
inline constexpr Float3 kDemoWrenchAhead{0.2f, 0.9f, 0.38f};
[[nodiscard]] MeshNodeDesc DemoHandToolNode(const CharMeshDesc& mesh, const std::string& name,
                                            const std::string& parent, EDemoWeaponShape shape, Float3 grip,
                                            float fSize, Float3 wrenchAlong = kDemoWrenchRaised);
[[nodiscard]] bool IsDemoHandTool(EDemoWeaponShape shape);

// The hand tools' texture, shared by the teams (its name carries no team letter): a 64 x 64 atlas of
// four quarters, the first-aid case's face (white with its rim, the lid's seam and latches and the
// red cross), the cross's red, brushed steel and the grips' ribbed dark rubber.
inline constexpr const char* kDemoHandToolTexture = "kv_kit.dds";
inline constexpr std::uint32_t kDemoHandToolTextureSide = 64;
[[nodiscard]] std::uint32_t DemoHandToolTexel(std::uint32_t x, std::uint32_t y);

// The first-person arms as the own soldier sees them, in the first-person model's mesh units (x
// right, y ahead, z up): a sleeve in the team's colour from the elbow bone szArm to the wrist at
// the hand bone szHand with a cuff, and the bare hand beyond it, closed round the weapon; the
// sleeve skinned to szArm, the cuff and hand to szHand. Coloured from the team's arms atlas
// (texture, see DemoArmsTexel).
[[nodiscard]] MeshNodeDesc DemoFirstPersonArmNode(const CharMeshDesc& mesh, const std::string& name,
                                                  const std::string& arm, const std::string& hand,
                                                  const std::string& texture);
// The right hand's thumb (bThumb) or trigger finger, in skin, at the hand bone.
[[nodiscard]] MeshNodeDesc DemoFirstPersonFingerNode(const CharMeshDesc& mesh, const std::string& name,
                                                     const std::string& hand, bool bThumb,
                                                     const std::string& texture);

// What a first-person weapon node is: the weapon's body, its magazine, or a small part that sits
// inside the body (a trigger, a bolt).
enum class EDemoGunPart { Body, Magazine, Inner };
[[nodiscard]] EDemoGunPart DemoGunPartOf(const std::string& node);

// A first-person weapon node of the shape, rigid on the bone, in the first-person model's mesh
// units, held in the hands at the arms' layout (see MakeFirstPersonChar): a carbine of black
// metal with a dark green grip, fore-end and stock and a steel barrel; a scoped rifle, longer, with its
// scope; a knife with a bright blade in the right hand; an olive grenade, launcher tube or
// charge; the defuse kit a black case. Coloured from kDemoGunTexture, which no team shares.
[[nodiscard]] MeshNodeDesc DemoFirstPersonWeaponNode(const CharMeshDesc& mesh, const std::string& name,
                                                     const std::string& bone, EDemoWeaponShape shape,
                                                     EDemoGunPart part);

// The way the first-person weapons point (mesh units: x right, y ahead, z up): held low on the
// right, they point ahead, a touch up and to the left.
inline constexpr Float3 kDemoFirstPersonAim{-0.04f, 1.0f, 0.05f};
// A point given as if the weapon pointed straight ahead (y) turned to kDemoFirstPersonAim about
// the gun's bone; and the carbine's muzzle from the gun's bone.
[[nodiscard]] Float3 DemoFirstPersonGunOffset(Float3 straight);
[[nodiscard]] Float3 DemoFirstPersonMuzzle();

// The weapons' texture: a 16 x 16 atlas of four quarters, black metal, bright steel, dark green
// polymer (no brown: the crate's and the car's colours stay theirs) and olive drab, each lit across
// as a rounded part is.
inline constexpr const char* kDemoGunTexture = "kv_gun.dds";
[[nodiscard]] std::uint32_t DemoGunTexel(std::uint32_t x, std::uint32_t y);

// The arms' texture of a team: a 16 x 16 atlas of four quarters, the sleeve in the team colour
// woven in a twill, skin, a dark glove and the cuff (the team colour dulled), each lit across as a
// rounded limb is.
[[nodiscard]] std::uint32_t DemoArmsTexel(std::uint32_t dwTeamColour, std::uint32_t x, std::uint32_t y);
inline constexpr std::uint32_t kDemoArmsTextureSide = 16;

// The team texture: a 32 x 32 atlas of four quarters (uniform in the team colour, skin, boots and
// weapons, helmet), each lit across as a rounded part is, the uniform woven in a fine twill.
[[nodiscard]] std::uint32_t DemoSoldierTexel(std::uint32_t dwTeamColour, std::uint32_t x, std::uint32_t y);
inline constexpr std::uint32_t kDemoSoldierTextureSide = 32;

}  // namespace formats
