/*
 * Two routes lead a test to a CPartMesh. MeshOf turns a description into file bytes and reads them
 * back through Load; MeshOfAse writes a scene as text, parses it and hands the model to
 * BuildFromAse. Small builders supply the nodes for the first route and the objects and scenes for
 * the second.
 */
#pragma once
// Part tests: meshes loaded from writer-made bytes or built from exports written as text.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "models/anim/tests/RecordStream.h"
#include "models/ase/AseModel.h"
#include "models/ase/tests/AseTestSupport.h"
#include "models/part/PartMesh.h"
#include "tools/kvcontent/formats/PartMeshWriter.h"

namespace part_test {

inline int LoadBytes(CPartMesh& mesh, std::vector<std::uint8_t> bytes) {
    anim_test::CRecordStream stream(std::move(bytes));
    return mesh.Load(stream.File(), nullptr, nullptr);
}

inline std::unique_ptr<CPartMesh> MeshOf(const formats::PartMeshDesc& desc) {
    auto mesh = std::make_unique<CPartMesh>();
    // EXPECT records a failure and goes on, because the fatal ASSERT macros cannot be used in a
    // function that returns a value. After a failed load the caller therefore still gets a mesh.
    EXPECT_EQ(LoadBytes(*mesh, formats::PartMeshBytes(desc)), 1);
    return mesh;
}

inline std::unique_ptr<CPartMesh> MeshOfAse(const formats::AseSceneDesc& scene, const char* szName = "part") {
    CAseModel model;
    EXPECT_EQ(ase_test::LoadText(formats::WriteAse(scene), model), 1);
    auto mesh = std::make_unique<CPartMesh>();
    EXPECT_EQ(mesh->BuildFromAse(&model, szName, nullptr, nullptr), 1);
    return mesh;
}

// A drawable box node of the given name at x, untextured.
inline formats::MeshNodeDesc Box(const std::string& name, float x, const std::string& parent = "NULL") {
    formats::MeshNodeDesc node;
    node.name = name;
    node.parentName = parent;
    node.geometry = formats::MakeBoxBlock({x, 0, 0}, {0.5f, 0.5f, 0.5f});
    return node;
}

// An export object: a two-face quad at height z, or a helper without mesh.
inline formats::AseObjectDesc Quad(const std::string& name, const std::string& parent = "", float z = 0.0f) {
    formats::AseObjectDesc object;
    object.name = name;
    object.parent = parent;
    object.vertices = {{0, 0, z}, {1, 0, z}, {1, 1, z}, {0, 1, z}};
    // The two triangles share the diagonal from corner 0 to corner 2, so four vertices serve both
    // faces.
    object.faces = {{0, 1, 2, 0}, {0, 2, 3, 0}};
    return object;
}

inline formats::AseObjectDesc Helper(const std::string& name, const std::string& parent = "") {
    formats::AseObjectDesc object;
    object.name = name;
    object.parent = parent;
    // With no vertices or faces, the object contributes just its name and its place in the parent
    // chain.
    object.helper = true;
    object.hasMesh = false;
    return object;
}

inline formats::AseSceneDesc Scene(std::vector<formats::AseObjectDesc> objects) {
    formats::AseSceneDesc scene;
    scene.objects = std::move(objects);
    return scene;
}

}  // namespace part_test
