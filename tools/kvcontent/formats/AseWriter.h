#pragma once
// Writes ASCII 3D exports (".ase") from a small in-memory description: the keyword layout the
// export reader interprets, numbers in the C locale, names quoted. Face lines carry exactly one
// smoothing-group value, so the material id is word 17 of the line. Tests, fuzz seeds and the
// content generator's effect models use it.
#include <array>
#include <string>
#include <utility>
#include <vector>

namespace formats {

using AseVec3 = std::array<float, 3>;

struct AseMaterialDesc {
    std::string name;
    std::string diffuseBitmap;  // empty: no *MAP_DIFFUSE block
    std::string reflectBitmap;  // empty: no *MAP_REFLECT block
    std::string opacityBitmap;  // empty: no *MAP_OPACITY block
    std::vector<AseMaterialDesc> subs;
    // Further map blocks written after the three above, each a keyword with its bitmap, as an
    // exporter writes bump, specular or self-illumination maps: {"*MAP_BUMP", "bump.tga"}.
    std::vector<std::pair<std::string, std::string>> otherMaps = {};
};

struct AseFaceDesc {
    int a = 0, b = 0, c = 0;
    int materialId = 0;
};

struct AseInfluenceDesc {
    std::string bone;
    float weight = 1.0f;
};

struct AsePhysiqueDesc {
    bool blended = false;
    std::string rigidBone;                // for a rigid vertex
    std::vector<AseInfluenceDesc> nodes;  // for a blended vertex, as listed
};

struct AseVectorKeyDesc {
    int tick = 0;
    AseVec3 value{};
};

struct AseRotationKeyDesc {
    int tick = 0;
    AseVec3 axis{0.0f, 0.0f, 1.0f};
    float angle = 0.0f;  // radians, the turn from the previous key for TCB keys and samples
};

struct AseObjectDesc {
    std::string name;
    std::string parent;   // empty: no *NODE_PARENT
    bool helper = false;  // *HELPEROBJECT instead of *GEOMOBJECT
    std::array<AseVec3, 4> rows{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}}};
    AseVec3 position{};
    AseVec3 rotationAxis{0.0f, 0.0f, 1.0f};
    float rotationAngle = 0.0f;
    AseVec3 scale{1.0f, 1.0f, 1.0f};
    bool hasMesh = true;
    std::vector<AseVec3> vertices;
    std::vector<AseFaceDesc> faces;
    std::vector<AseVec3> textureVertices;             // (u, v, w) as the export holds them
    std::vector<std::array<int, 3>> textureFaces;     // one per face when texture vertices exist
    int materialRef = -1;                             // -1: no *MATERIAL_REF
    std::vector<AsePhysiqueDesc> physique;            // empty: no *PHYSIQUE block
    std::vector<AseVectorKeyDesc> positionSamples;    // *CONTROL_POS_TRACK / *CONTROL_POS_SAMPLE
    std::vector<AseRotationKeyDesc> rotationTcbKeys;  // *CONTROL_ROT_TCB / *CONTROL_TCB_ROT_KEY
    std::vector<AseVectorKeyDesc> scaleKeys;          // *CONTROL_SCALE_LINEAR / *CONTROL_SCALE_KEY
};

struct AseSceneDesc {
    bool hasScene = true;
    float firstFrame = 0.0f, lastFrame = 100.0f, frameSpeed = 30.0f, ticksPerFrame = 160.0f;
    std::vector<AseMaterialDesc> materials;
    std::vector<AseObjectDesc> objects;
};

// The export text, LF line ends.
std::string WriteAse(const AseSceneDesc& scene);
// A float as the C locale writes it, six decimals.
std::string AseNumber(float fValue);

// The demo exports of StaticMesh\Effect\.
// "kv_box.ase": an "AB" quad with a bitmap, then a 12-face box over two bitmapped sub-materials,
// the second an "AB" one.
AseSceneDesc MakeDemoBoxAse();
// "kv_bone_chain.ase": three faceless bones in a parent chain (names with blanks) and a skinned
// mesh with rigid and blended vertices, one listing a bone twice, one with a weight of 0.0005.
AseSceneDesc MakeDemoBoneChainAse();
// "kv_anim_node.ase": one faceless node with position samples, TCB rotation keys and scale keys;
// frame speed 30, 160 ticks per frame.
AseSceneDesc MakeDemoAnimNodeAse();
// The placed explosives' models ("Land_Mine.ase", "Claymore.ase", "C4.ase", "NVAExpack.ase"): one
// box standing on the ground plane (y from 0 to the height), half as wide as given on x and z,
// with one bitmapped material named after the object.
AseSceneDesc MakeExplosiveAse(const std::string& name, float fHalfWidth, float fHalfDepth, float fHeight,
                              const std::string& bitmap);
// The shell casings of the four calibres ("m_shell00.ase" to "m_shell03.ase", nCalibre 0 to 3): one
// closed eight-sided cylinder along z, growing with the calibre (radius 0.08 to 0.2, length 0.4 to
// 1.3), with one material named after the object over the bitmap. Calibres outside 0 to 3 are
// clamped.
AseSceneDesc MakeShellAse(int nCalibre, const std::string& bitmap);
// The shots' meshes ("Granade_3rd.ASE", "miss_01.ASE" ...): one closed eight-sided cylinder of the
// radius, from the origin along +y of the export for the length (the prefab's exchange of y and z
// turns that into the +z the shot drawing aims along the flight), with one material named after
// the object over the bitmap.
AseSceneDesc MakeShotMeshAse(const std::string& name, float fRadius, float fLength, const std::string& bitmap);

}  // namespace formats
