/*
 * Turns a scene description into the text of a 3ds Max ASCII export and builds the demo scenes to
 * feed it. WriteAse walks the description once, materials before objects, and hands the nested
 * blocks to helpers that append tab-indented lines to one string. Objects refer to materials by
 * their index in the scene's list, and to parents and bones by name. The Make functions only fill
 * descriptions, so their results can still be changed before WriteAse is called. The indices,
 * counts and names are written as given, which leaves their consistency to whoever builds the
 * scene.
 */
#include "tools/kvcontent/formats/AseWriter.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace formats {

namespace {

// nIndent counts tabs and must not be negative, because the cast would turn it into a huge length.
void Line(std::string& out, int nIndent, const std::string& text) {
    out.append(static_cast<std::size_t>(nIndent), '\t');
    out += text;
    out += '\n';
}

// Nothing is escaped, so the text must not contain a double quote itself.
std::string Quote(const std::string& text) {
    return "\"" + text + "\"";
}

std::string Vec(const AseVec3& v) {
    return AseNumber(v[0]) + "\t" + AseNumber(v[1]) + "\t" + AseNumber(v[2]);
}

// Writes the inside of a material block; the caller writes the line that opens it and the closing
// brace. That lets the function call itself for sub-materials one level deeper, to whatever depth
// the description nests.
void WriteMaterial(std::string& out, int nIndent, const AseMaterialDesc& material) {
    Line(out, nIndent, "*MATERIAL_NAME " + Quote(material.name));
    Line(out, nIndent, "*MATERIAL_CLASS \"Standard\"");
    Line(out, nIndent, "*MATERIAL_DIFFUSE 0.5882\t0.5882\t0.5882");
    // A map without a bitmap leaves no block at all, so a material that only groups sub-materials
    // can keep its bitmap names empty.
    auto map = [&](const char* szKeyword, const std::string& bitmap) {
        if (bitmap.empty()) return;
        Line(out, nIndent, std::string(szKeyword) + " {");
        Line(out, nIndent + 1, "*MAP_NAME \"Map\"");
        Line(out, nIndent + 1, "*MAP_CLASS \"Bitmap\"");
        Line(out, nIndent + 1, "*BITMAP " + Quote(bitmap));
        Line(out, nIndent + 1, "*UVW_U_TILING 1.0000");
        Line(out, nIndent, "}");
    };
    map("*MAP_DIFFUSE", material.diffuseBitmap);
    map("*MAP_REFLECT", material.reflectBitmap);
    map("*MAP_OPACITY", material.opacityBitmap);
    // The keyword is written as it stands, so it needs its own leading asterisk like the three
    // above.
    for (const auto& [keyword, bitmap] : material.otherMaps) map(keyword.c_str(), bitmap);
    if (!material.subs.empty()) {
        Line(out, nIndent, "*NUMSUBMTLS " + std::to_string(material.subs.size()));
        // The position in subs is the number a face's material id selects, so reordering the list
        // changes which faces get which material.
        for (std::size_t i = 0; i < material.subs.size(); ++i) {
            Line(out, nIndent, "*SUBMATERIAL " + std::to_string(i) + " {");
            WriteMaterial(out, nIndent + 1, material.subs[i]);
            Line(out, nIndent, "}");
        }
    }
}

void WriteMesh(std::string& out, const AseObjectDesc& object) {
    Line(out, 1, "*MESH {");
    Line(out, 2, "*TIMEVALUE 0");
    Line(out, 2, "*MESH_NUMVERTEX " + std::to_string(object.vertices.size()));
    Line(out, 2, "*MESH_NUMFACES " + std::to_string(object.faces.size()));
    Line(out, 2, "*MESH_VERTEX_LIST {");
    for (std::size_t i = 0; i < object.vertices.size(); ++i)
        Line(out, 3, "*MESH_VERTEX " + std::to_string(i) + "\t" + Vec(object.vertices[i]));
    Line(out, 2, "}");
    Line(out, 2, "*MESH_FACE_LIST {");
    // Only the corners and the material id vary from face to face; the edge flags and the
    // smoothing group are the same for all.
    for (std::size_t i = 0; i < object.faces.size(); ++i) {
        const AseFaceDesc& f = object.faces[i];
        Line(out, 3,
             "*MESH_FACE " + std::to_string(i) + ":    A: " + std::to_string(f.a) +
                 " B: " + std::to_string(f.b) + " C: " + std::to_string(f.c) +
                 " AB: 1 BC: 1 CA: 0\t *MESH_SMOOTHING 1 \t*MESH_MTLID " + std::to_string(f.materialId));
    }
    Line(out, 2, "}");
    // Texture faces depend on texture vertices: without the latter just a zero count is written,
    // and any textureFaces in the description are left out.
    if (!object.textureVertices.empty()) {
        Line(out, 2, "*MESH_NUMTVERTEX " + std::to_string(object.textureVertices.size()));
        Line(out, 2, "*MESH_TVERTLIST {");
        for (std::size_t i = 0; i < object.textureVertices.size(); ++i)
            Line(out, 3, "*MESH_TVERT " + std::to_string(i) + "\t" + Vec(object.textureVertices[i]));
        Line(out, 2, "}");
        Line(out, 2, "*MESH_NUMTVFACES " + std::to_string(object.textureFaces.size()));
        Line(out, 2, "*MESH_TFACELIST {");
        // Texture face i gives the texture corners of mesh face i, in the same corner order, so
        // both lists have to be filled in step.
        for (std::size_t i = 0; i < object.textureFaces.size(); ++i) {
            const auto& t = object.textureFaces[i];
            Line(out, 3,
                 "*MESH_TFACE " + std::to_string(i) + "\t" + std::to_string(t[0]) + "\t" +
                     std::to_string(t[1]) + "\t" + std::to_string(t[2]));
        }
        Line(out, 2, "}");
    } else {
        Line(out, 2, "*MESH_NUMTVERTEX 0");
    }
    Line(out, 1, "}");
}

// Writes nothing for an object without keys. Otherwise each of the three tracks appears only if it
// has keys, in the order position, rotation, scale. Key times are in ticks, not frames, and keys
// keep the order of the description.
void WriteAnimation(std::string& out, const AseObjectDesc& object) {
    if (object.positionSamples.empty() && object.rotationTcbKeys.empty() && object.scaleKeys.empty()) return;
    Line(out, 1, "*TM_ANIMATION {");
    Line(out, 2, "*NODE_NAME " + Quote(object.name));
    if (!object.positionSamples.empty()) {
        Line(out, 2, "*CONTROL_POS_TRACK {");
        for (const auto& key : object.positionSamples)
            Line(out, 3, "*CONTROL_POS_SAMPLE " + std::to_string(key.tick) + "\t" + Vec(key.value));
        Line(out, 2, "}");
    }
    if (!object.rotationTcbKeys.empty()) {
        Line(out, 2, "*CONTROL_ROT_TCB {");
        for (const auto& key : object.rotationTcbKeys)
            Line(out, 3,
                 "*CONTROL_TCB_ROT_KEY " + std::to_string(key.tick) + "\t" + Vec(key.axis) + "\t" +
                     AseNumber(key.angle) + "\t25.0000\t25.0000\t25.0000\t0.0000\t0.0000");
        Line(out, 2, "}");
    }
    if (!object.scaleKeys.empty()) {
        Line(out, 2, "*CONTROL_SCALE_LINEAR {");
        for (const auto& key : object.scaleKeys)
            Line(out, 3,
                 "*CONTROL_SCALE_KEY " + std::to_string(key.tick) + "\t" + Vec(key.value) +
                     "\t0.0000\t0.0000\t0.0000\t0.0000");
        Line(out, 2, "}");
    }
    Line(out, 1, "}");
}

// Entry v belongs to mesh vertex v, so the list needs one entry for each vertex, in vertex order.
// The count written is that of the assignments and is not compared with the mesh.
void WritePhysique(std::string& out, const AseObjectDesc& object) {
    if (object.physique.empty()) return;
    Line(out, 1, "*PHYSIQUE {");
    Line(out, 2, "*PHYSIQUE_NUMVERTEXASSIGNMENT " + std::to_string(object.physique.size()));
    Line(out, 2, "*PHYSIQUE_VERTEXASSIGNMENT_LIST {");
    for (std::size_t v = 0; v < object.physique.size(); ++v) {
        const AsePhysiqueDesc& p = object.physique[v];
        // The flag decides which member counts: an unblended vertex uses rigidBone and ignores
        // nodes, a blended one uses nodes and ignores rigidBone.
        if (!p.blended) {
            Line(out, 3,
                 "*PHYSIQUE_VERTEXASSIGNMENT_NONBLENDED_RIGIDTYPE " + std::to_string(v) + "\t" +
                     Quote(p.rigidBone));
            continue;
        }
        Line(out, 3, "*PHYSIQUE_VERTEXASSIGNMENT_BLENDED_RIGIDTYPE " + std::to_string(v) + " {");
        // Nodes are written in their given order, with repeated bones kept apart and weights not
        // scaled to a sum of 1.
        Line(out, 4, "*PHYSIQUE_VERTEXASSIGNMENT_NUMNODE " + std::to_string(p.nodes.size()));
        Line(out, 4, "*PHYSIQUE_VERTEXASSIGNMENT_NODELIST {");
        for (std::size_t k = 0; k < p.nodes.size(); ++k)
            Line(out, 5,
                 "*PHYSIQUE_VERTEXASSIGNMENT_NODE " + std::to_string(k) + "\t" +
                     AseNumber(p.nodes[k].weight) + "\t" + Quote(p.nodes[k].bone));
        Line(out, 4, "}");
        Line(out, 3, "}");
    }
    Line(out, 2, "}");
    Line(out, 1, "}");
}

}  // namespace

// Fixed notation with six decimals, so 0.0005f gives 0.000500 and smaller steps are rounded away.
// The largest float needs 39 digits before the point, which with sign, point and decimals still
// fits the buffer.
std::string AseNumber(float fValue) {
    char szBuffer[64];
    // to_chars ignores the process locale, unlike printf.
    const auto result =
        std::to_chars(szBuffer, szBuffer + sizeof szBuffer, fValue, std::chars_format::fixed, 6);
    // to_chars writes no terminating zero, so the end has to come from result.ptr.
    return std::string(szBuffer, result.ptr);
}

std::string WriteAse(const AseSceneDesc& scene) {
    std::string out;
    Line(out, 0, "*3DSMAX_ASCIIEXPORT\t200");
    Line(out, 0, "*COMMENT \"Korvane content generator\"");
    // The casts drop any fraction, so frame 29.9 would be written as 29.
    if (scene.hasScene) {
        Line(out, 0, "*SCENE {");
        Line(out, 1, "*SCENE_FILENAME \"generated.max\"");
        Line(out, 1, "*SCENE_FIRSTFRAME " + std::to_string(static_cast<int>(scene.firstFrame)));
        Line(out, 1, "*SCENE_LASTFRAME " + std::to_string(static_cast<int>(scene.lastFrame)));
        Line(out, 1, "*SCENE_FRAMESPEED " + std::to_string(static_cast<int>(scene.frameSpeed)));
        Line(out, 1, "*SCENE_TICKSPERFRAME " + std::to_string(static_cast<int>(scene.ticksPerFrame)));
        Line(out, 0, "}");
    }
    if (!scene.materials.empty()) {
        Line(out, 0, "*MATERIAL_LIST {");
        Line(out, 1, "*MATERIAL_COUNT " + std::to_string(scene.materials.size()));
        // This index is what an object's materialRef names, so the order of scene.materials
        // matters.
        for (std::size_t i = 0; i < scene.materials.size(); ++i) {
            Line(out, 1, "*MATERIAL " + std::to_string(i) + " {");
            WriteMaterial(out, 2, scene.materials[i]);
            Line(out, 1, "}");
        }
        Line(out, 0, "}");
    }
    for (const AseObjectDesc& object : scene.objects) {
        Line(out, 0, object.helper ? "*HELPEROBJECT {" : "*GEOMOBJECT {");
        Line(out, 1, "*NODE_NAME " + Quote(object.name));
        // A root object has an empty parent and gets no parent line.
        if (!object.parent.empty()) Line(out, 1, "*NODE_PARENT " + Quote(object.parent));
        Line(out, 1, "*NODE_TM {");
        Line(out, 2, "*NODE_NAME " + Quote(object.name));
        // Row 3 holds the translation, which the position line below states again. Neither is
        // derived from the other here, so whoever moves an object has to set both.
        for (int r = 0; r < 4; ++r)
            Line(out, 2, "*TM_ROW" + std::to_string(r) + " " + Vec(object.rows[static_cast<std::size_t>(r)]));
        Line(out, 2, "*TM_POS " + Vec(object.position));
        Line(out, 2, "*TM_ROTAXIS " + Vec(object.rotationAxis));
        Line(out, 2, "*TM_ROTANGLE " + AseNumber(object.rotationAngle));
        Line(out, 2, "*TM_SCALE " + Vec(object.scale));
        Line(out, 1, "}");
        if (object.hasMesh) WriteMesh(out, object);
        WriteAnimation(out, object);
        WritePhysique(out, object);
        // A negative reference means no material, and then the line is left out. Index 0 is a
        // valid reference.
        if (object.materialRef >= 0) Line(out, 1, "*MATERIAL_REF " + std::to_string(object.materialRef));
        Line(out, 0, "}");
    }
    return out;
}

namespace {

// A node without a mesh, such as a bone. The position goes into both row 3 and the position field,
// because WriteAse writes the two separately. It is in scene coordinates and not relative to the
// parent, which is recorded by name only.
AseObjectDesc Translated(const std::string& name, const std::string& parent, const AseVec3& position) {
    AseObjectDesc object;
    object.name = name;
    object.parent = parent;
    object.rows[3] = position;
    object.position = position;
    object.hasMesh = false;
    return object;
}

}  // namespace

AseSceneDesc MakeDemoBoxAse() {
    AseSceneDesc scene;
    // The bitmaps name textures the content generator makes in Texture\.
    AseMaterialDesc glow{"Glow AB", "tga32_top.tga", "", "", {}};
    // The crate has no bitmap of its own, only two sub-materials: 0 for the sides and 1 for the
    // glass. The ids given to the box's faces below choose between them.
    AseMaterialDesc crate{
        "Crate",
        "",
        "",
        "",
        {{"Crate side", "dxt1.dds", "", "", {}}, {"Crate glass AB", "dxt5.dds", "", "", {}}}};
    // The order fixes the references below: the quad uses 0, the box uses 1.
    scene.materials = {glow, crate};

    AseObjectDesc quad;
    quad.name = "Glow quad";
    quad.vertices = {{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}};
    // Two triangles share the diagonal from 0 to 2. The texture faces use the same corner numbers,
    // so vertex i takes texture vertex i.
    quad.faces = {{0, 1, 2, 0}, {0, 2, 3, 0}};
    quad.textureVertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    quad.textureFaces = {{0, 1, 2}, {0, 2, 3}};
    quad.materialRef = 0;

    AseObjectDesc box;
    box.name = "Crate box";
    // The bits of i choose the signs of x, y and z in turn: i = 5 is binary 101 and gives (1, -1,
    // 1). The side table relies on this numbering.
    for (int i = 0; i < 8; ++i)
        box.vertices.push_back({(i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f, (i & 4) ? 1.0f : -1.0f});
    // Six sides of two faces; the glass (id 1) sides come first in the file so the sort shows.
    const int sides[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1},
                             {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    // The table lists corners that run inward by the right-hand rule, so the last two of each
    // triangle are swapped to face outward. Side 0, {0, 1, 3, 2} at z = -1, becomes {0, 3, 1} and
    // {0, 2, 3}, whose normals point along -z.
    for (int s = 0; s < 6; ++s) {
        const int id = s < 2 ? 1 : 0;
        box.faces.push_back({sides[s][0], sides[s][2], sides[s][1], id});
        box.faces.push_back({sides[s][0], sides[s][3], sides[s][2], id});
    }
    box.textureVertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    // Two texture faces a side, appended in the order of the mesh faces, keep the two lists at
    // twelve entries each.
    for (int s = 0; s < 6; ++s) {
        box.textureFaces.push_back({0, 1, 2});
        box.textureFaces.push_back({0, 2, 3});
    }
    box.materialRef = 1;
    scene.objects = {quad, box};
    return scene;
}

// Three bones at heights 0, 10 and 20 with a small skin whose four vertices cover the forms
// WritePhysique knows. Vertices 0 and 3 hang on a single bone, 1 and 2 are blended.
AseSceneDesc MakeDemoBoneChainAse() {
    AseSceneDesc scene;
    scene.objects.push_back(Translated("Bone Root", "", {0, 0, 0}));
    scene.objects.push_back(Translated("Bone Upper Arm", "Bone Root", {0, 0, 10}));
    scene.objects.push_back(Translated("Bone Fore Arm", "Bone Upper Arm", {0, 0, 20}));
    AseObjectDesc skin;
    skin.name = "Arm skin";
    skin.vertices = {{1, 0, 0}, {1, 0, 10}, {1, 0, 20}, {-1, 0, 10}};
    skin.faces = {{0, 1, 3, 0}, {1, 2, 3, 0}};
    skin.physique.resize(4);
    skin.physique[0].rigidBone = "Bone Root";
    skin.physique[1].blended = true;
    // Bone Root appears twice on purpose of the data: its two quarters add up to 0.5, and with the
    // upper arm the weights total 1. The writer keeps the three nodes separate, so merging is left
    // to the reader.
    skin.physique[1].nodes = {{"Bone Root", 0.25f}, {"Bone Upper Arm", 0.5f}, {"Bone Root", 0.25f}};
    skin.physique[2].blended = true;
    // A very uneven blend that still totals 1; six decimals are enough to keep the small weight,
    // written as 0.000500.
    skin.physique[2].nodes = {{"Bone Fore Arm", 0.9995f}, {"Bone Upper Arm", 0.0005f}};
    skin.physique[3].rigidBone = "Bone Upper Arm";
    scene.objects.push_back(skin);
    return scene;
}

// One node with all three kinds of track. A frame is 160 ticks, so the last sample, at frame 30,
// falls on tick 4800 with x = 12. Rotation angles are in radians and count from the previous key,
// which is why the keys at 2400 and 4800 both hold a quarter turn and together make a half turn.
AseSceneDesc MakeDemoAnimNodeAse() {
    AseSceneDesc scene;
    scene.lastFrame = 30.0f;
    AseObjectDesc node = Translated("Spinner", "", {0, 0, 0});
    // One sample every 5 frames (800 ticks) over one second, moving 12 units along x per second.
    for (int frame = 0; frame <= 30; frame += 5)
        node.positionSamples.push_back({frame * 160, {static_cast<float>(frame) * 0.4f, 1.0f, 0.0f}});
    // A quarter turn about z in each half second.
    node.rotationTcbKeys = {
        {0, {0, 0, 1}, 0.0f}, {2400, {0, 0, 1}, 1.5707964f}, {4800, {0, 0, 1}, 1.5707964f}};
    // The last key shares tick 4800 with the other two tracks, so the three end together at frame
    // 30.
    node.scaleKeys = {{0, {1, 1, 1}}, {4800, {2, 2, 2}}};
    scene.objects.push_back(node);
    return scene;
}

// A box standing on the plane y = 0 and centred on the origin in x and z. Width and depth are
// given as halves but the height in full: 0.5, 0.25 and 2 span x from -0.5 to 0.5, z from -0.25 to
// 0.25 and y from 0 to 2. The sizes should be positive, since a single negative one would mirror
// the box and turn its faces inward.
AseSceneDesc MakeExplosiveAse(const std::string& name, float fHalfWidth, float fHalfDepth, float fHeight,
                              const std::string& bitmap) {
    AseSceneDesc scene;
    scene.materials = {{name + " skin", bitmap, "", "", {}}};
    AseObjectDesc box;
    box.name = name;
    for (int i = 0; i < 8; ++i)
        box.vertices.push_back({(i & 1) ? fHalfWidth : -fHalfWidth, (i & 2) ? fHeight : 0.0f,
                                (i & 4) ? fHalfDepth : -fHalfDepth});
    const int sides[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1},
                             {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    box.textureVertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    // The corners are swapped as in the demo box so that the triangles face outward; here each
    // face has material id 0.
    for (const auto& side : sides) {
        box.faces.push_back({side[0], side[2], side[1], 0});
        box.faces.push_back({side[0], side[3], side[2], 0});
        box.textureFaces.push_back({0, 1, 2});
        box.textureFaces.push_back({0, 2, 3});
    }
    box.materialRef = 0;
    scene.objects = {box};
    return scene;
}

namespace {

// A closed eight-sided cylinder of one bitmapped material named after the object, from the origin
// along +z, or along +y when bAlongY (turned a quarter about x, so the faces keep their winding).
// Ring vertices 0..7 at the start and 8..15 at the length, then the two cap centres 16 and 17.
AseSceneDesc MakeClosedCylinderAse(const std::string& name, const std::string& material, float fRadius,
                                   float fLength, const std::string& bitmap, bool bAlongY) {
    constexpr int kSides = 8;
    AseSceneDesc scene;
    scene.materials = {{material, bitmap, "", "", {}}};
    AseObjectDesc body;
    body.name = name;
    // The minus sign makes this a true rotation. Exchanging y and z alone would mirror the body
    // and turn its faces inside out.
    auto point = [bAlongY](float x, float y, float z) -> AseVec3 {
        return bAlongY ? AseVec3{x, z, -y} : AseVec3{x, y, z};
    };
    for (int ring = 0; ring < 2; ++ring)
        for (int k = 0; k < kSides; ++k) {
            // Eight steps of 45 degrees: k = 2 lies at 90 degrees, on the y axis before any turn.
            // Vertex k + 8 sits straight across from vertex k on the other ring.
            const float fAngle = 6.2831853f * static_cast<float>(k) / kSides;
            body.vertices.push_back(
                point(fRadius * std::cos(fAngle), fRadius * std::sin(fAngle), ring == 0 ? 0.0f : fLength));
        }
    // The centres must follow both rings, because the cap faces address them as 2 * kSides and 2 *
    // kSides + 1.
    body.vertices.push_back(point(0.0f, 0.0f, 0.0f));
    body.vertices.push_back(point(0.0f, 0.0f, fLength));
    body.textureVertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    // Each step adds two wall triangles and one triangle for each cap, 32 faces in all. The modulo
    // closes the ring: k = 7 gives b = 0 and the faces {7, 0, 8}, {7, 8, 15}, {16, 0, 7} and {17,
    // 15, 8}. The start cap runs from b to a and the end cap from a to b, so that both face
    // outward.
    for (int k = 0; k < kSides; ++k) {
        const int a = k;
        const int b = (k + 1) % kSides;
        body.faces.push_back({a, b, b + kSides, 0});
        body.faces.push_back({a, b + kSides, a + kSides, 0});
        body.faces.push_back({2 * kSides, b, a, 0});
        body.faces.push_back({2 * kSides + 1, a + kSides, b + kSides, 0});
        // One texture face for each mesh face above, in the same order; the cap triangles reuse
        // half of the bitmap's square.
        body.textureFaces.push_back({0, 1, 2});
        body.textureFaces.push_back({0, 2, 3});
        body.textureFaces.push_back({0, 1, 2});
        body.textureFaces.push_back({0, 1, 2});
    }
    body.materialRef = 0;
    scene.objects = {body};
    return scene;
}

}  // namespace

// Calibres outside 0 to 3 are clamped, so -1 builds shell 0 and 9 builds shell 3, and the table
// lookups stay in range. The clamped number also goes into the name: 9 gives "m_shell03". The
// shell lies along +z.
AseSceneDesc MakeShellAse(int nCalibre, const std::string& bitmap) {
    constexpr float kRadii[4] = {0.08f, 0.1f, 0.14f, 0.2f};
    constexpr float kLengths[4] = {0.4f, 0.6f, 0.9f, 1.3f};
    const int n = nCalibre < 0 ? 0 : (nCalibre > 3 ? 3 : nCalibre);
    char szName[16];
    std::snprintf(szName, sizeof szName, "m_shell%02d", n);
    return MakeClosedCylinderAse(szName, std::string(szName) + " brass", kRadii[n], kLengths[n], bitmap, false);
}

// Unlike the shells, a shot lies along +y, and its name and size come from the caller unclamped.
AseSceneDesc MakeShotMeshAse(const std::string& name, float fRadius, float fLength, const std::string& bitmap) {
    return MakeClosedCylinderAse(name, name + " skin", fRadius, fLength, bitmap, true);
}

}  // namespace formats
