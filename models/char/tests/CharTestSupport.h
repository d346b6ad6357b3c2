/*
 * Takes a test's mesh description through the same loading code the mesh uses for real data: the
 * description becomes bytes, the bytes become a record stream, and the mesh parses that stream.
 * The stream lives only for the duration of each load call. The loaders return the mesh's own
 * result code, so a test can also feed damaged bytes and check the refusal.
 */
#pragma once
// Character tests: meshes loaded from writer-made bytes, and small skeletons built for one case.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "models/anim/tests/RecordStream.h"
#include "models/char/CharMesh.h"
#include "tools/kvcontent/formats/CharMeshWriter.h"

namespace char_test {

using anim_test::CRecordStream;

inline int LoadBytes(CCharMesh& mesh, std::vector<std::uint8_t> bytes) {
    CRecordStream stream(std::move(bytes));
    return mesh.Load(stream.File());
}

inline int LoadDesc(CCharMesh& mesh, const formats::CharMeshDesc& desc) {
    return LoadBytes(mesh, formats::CharMeshBytes(desc));
}

inline int LoadVolumes(CCharMesh& mesh, std::vector<std::uint8_t> bytes) {
    CRecordStream stream(std::move(bytes));
    return mesh.LoadHitVolumes(stream.File());
}

inline std::unique_ptr<CCharMesh> MeshOf(const formats::CharMeshDesc& desc) {
    auto mesh = std::make_unique<CCharMesh>();
    // A failed load is recorded without stopping the test, so the caller still gets a non-null
    // mesh.
    EXPECT_EQ(LoadDesc(*mesh, desc), 1);
    return mesh;
}

// A bone description at a world position, with its local offset from the parent.
inline formats::BoneRecordDesc Bone(const char* szName, const char* szParent, int nChannel,
                                    formats::Float3 local, formats::Float3 world) {
    formats::BoneRecordDesc bone;
    bone.name = szName;
    bone.parentName = szParent;
    bone.channel = nChannel;
    bone.position = local;
    bone.bindLocalMatrix = formats::TranslationMatrix16(local[0], local[1], local[2]);
    bone.bindMatrix = formats::TranslationMatrix16(world[0], world[1], world[2]);
    // The bone starts in its bind pose. Nothing checks that world equals the parent's world
    // position plus local, so the caller must keep them consistent.
    bone.matrix = bone.bindMatrix;
    return bone;
}

inline void ExpectNear3(const CVector3& v, float x, float y, float z, float fTolerance = 1e-4f) {
    EXPECT_NEAR(v.x, x, fTolerance);
    EXPECT_NEAR(v.y, y, fTolerance);
    EXPECT_NEAR(v.z, z, fTolerance);
}

}  // namespace char_test
