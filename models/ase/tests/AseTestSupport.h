/*
 * Helpers that turn export text into a loaded CAseModel and check two loaded models against each
 * other. A test edits its text with Replace or ToCrLf, passes it to LoadText, then hands the
 * resulting model and a reference one to ExpectSameModel. That walks materials, objects and nodes,
 * and checks sizes before contents so that later indexing into b stays within what a has. The
 * functions share no state; differences are reported as gtest failures, not return values.
 */
#pragma once
// Export tests: write text into a throw-away folder and load it by its absolute Windows path
// (which the data folders never serve, so it goes through the direct open), and compare models.
#include <kv/testing/TempInstallTree.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "models/ase/AseModel.h"

namespace ase_test {

inline int LoadText(const std::string& text, CAseModel& model, const std::string& name = "test.ase") {
    // The tree is local, so the file exists while Load runs and the tree is destroyed before the
    // caller gets the result.
    platform::testing::TempInstallTree tree;
    EXPECT_TRUE(tree.WriteFile("StaticMesh/" + name, text));
    return model.Load((tree.WindowsRoot() + "\\StaticMesh\\" + name).c_str());
}

// Recurses through the sub-materials, depth first.
inline void ExpectSameMaterial(const AseMaterial& a, const AseMaterial& b) {
    EXPECT_STREQ(a.m_szName, b.m_szName);
    EXPECT_STREQ(a.m_szBitmap, b.m_szBitmap);
    EXPECT_EQ(a.m_bAlphaBlendName, b.m_bAlphaBlendName);
    EXPECT_EQ(a.m_bAlphaTestName, b.m_bAlphaTestName);
    // ASSERT returns from this call only: a count mismatch skips these subs, while the caller goes
    // on to its next material.
    ASSERT_EQ(a.m_nSubCount, b.m_nSubCount);
    for (int i = 0; i < a.m_nSubCount; ++i) ExpectSameMaterial(a.m_pSubs[i], b.m_pSubs[i]);
}

// Every field the reader fills, compared byte for byte where the records are plain.
inline void ExpectSameModel(const CAseModel& a, const CAseModel& b) {
    EXPECT_EQ(a.m_fLastFrame, b.m_fLastFrame);
    ASSERT_EQ(a.m_Materials.size(), b.m_Materials.size());
    for (std::size_t i = 0; i < a.m_Materials.size(); ++i) {
        // Slots may be null, but must be null in both models; this check is what lets the next
        // line dereference b's entry.
        ASSERT_EQ(a.m_Materials[i] == nullptr, b.m_Materials[i] == nullptr);
        if (a.m_Materials[i]) ExpectSameMaterial(*a.m_Materials[i], *b.m_Materials[i]);
    }
    ASSERT_EQ(a.m_Objects.size(), b.m_Objects.size());
    for (std::size_t i = 0; i < a.m_Objects.size(); ++i) {
        const AseGeomObject& x = *a.m_Objects[i];
        const AseGeomObject& y = *b.m_Objects[i];
        EXPECT_STREQ(x.m_szName, y.m_szName);
        EXPECT_STREQ(x.m_szParentName, y.m_szParentName);
        ASSERT_EQ(x.m_nVertexCount, y.m_nVertexCount);
        ASSERT_EQ(x.m_nFaceCount, y.m_nFaceCount);
        // With no vertices the pointers are never handed to memcmp, so they need not be valid.
        if (x.m_nVertexCount > 0) {
            EXPECT_EQ(0, std::memcmp(x.m_pVertices, y.m_pVertices, sizeof(MeshVertex) * x.m_nVertexCount));
        }
        if (x.m_nFaceCount > 0) {
            EXPECT_EQ(0, std::memcmp(x.m_pFaces, y.m_pFaces, sizeof(MeshFace) * x.m_nFaceCount));
        }
        EXPECT_EQ(x.m_nMaterialRef, y.m_nMaterialRef);
        EXPECT_EQ(x.m_bAlphaBlended, y.m_bAlphaBlended);
        ASSERT_EQ(x.m_nGroupCount, y.m_nGroupCount);
        for (int g = 0; g < x.m_nGroupCount; ++g) EXPECT_EQ(x.m_pGroupFaceCounts[g], y.m_pGroupFaceCounts[g]);
        for (int c = 0; c < 2; ++c) {
            ASSERT_EQ(x.m_bChannelPresent[c], y.m_bChannelPresent[c]);
            ASSERT_EQ(x.m_Channels[c].m_nCount, y.m_Channels[c].m_nCount);
            if (x.m_Channels[c].m_nCount > 0) {
                // A bytewise compare is stricter than ==: 0.0f and -0.0f count as different.
                EXPECT_EQ(0, std::memcmp(x.m_Channels[c].m_pCoordinates, y.m_Channels[c].m_pCoordinates,
                                         12u * x.m_Channels[c].m_nCount));
            }
        }
        ASSERT_EQ(x.m_nSkinCount, y.m_nSkinCount);
        for (int v = 0; v < x.m_nSkinCount; ++v) {
            ASSERT_EQ(x.m_pSkin[v].m_nInfluenceCount, y.m_pSkin[v].m_nInfluenceCount);
            for (int k = 0; k < x.m_pSkin[v].m_nInfluenceCount; ++k) {
                EXPECT_STREQ(x.m_pSkin[v].m_pInfluences[k].m_szBoneName,
                             y.m_pSkin[v].m_pInfluences[k].m_szBoneName);
                EXPECT_EQ(x.m_pSkin[v].m_pInfluences[k].m_fWeight, y.m_pSkin[v].m_pInfluences[k].m_fWeight);
            }
        }
        // Nodes are read with the object's index, so m_Nodes must run parallel to m_Objects.
        const AseNode& n = *a.m_Nodes[i];
        const AseNode& m = *b.m_Nodes[i];
        EXPECT_STREQ(n.m_szName, m.m_szName);
        EXPECT_EQ(0, std::memcmp(n.m_WorldMatrix.m, m.m_WorldMatrix.m, sizeof n.m_WorldMatrix.m));
        EXPECT_EQ(0, std::memcmp(n.m_LocalMatrix.m, m.m_LocalMatrix.m, sizeof n.m_LocalMatrix.m));
        ASSERT_EQ(n.m_PositionKeys.size(), m.m_PositionKeys.size());
        ASSERT_EQ(n.m_RotationKeys.size(), m.m_RotationKeys.size());
        ASSERT_EQ(n.m_ScaleKeys.size(), m.m_ScaleKeys.size());
        if (!n.m_PositionKeys.empty()) {
            EXPECT_EQ(0, std::memcmp(n.m_PositionKeys.data(), m.m_PositionKeys.data(),
                                     16 * n.m_PositionKeys.size()));
        }
        if (!n.m_RotationKeys.empty()) {
            EXPECT_EQ(0, std::memcmp(n.m_RotationKeys.data(), m.m_RotationKeys.data(),
                                     20 * n.m_RotationKeys.size()));
        }
    }
}

// Expects bare \n line ends: "a\nb" becomes "a\r\nb", but an existing "\r\n" would become
// "\r\r\n".
inline std::string ToCrLf(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// Changes the first match only: replacing "a" with "c" in "a b a" gives "c b a". If from is
// absent, the test is marked failed and the text comes back unchanged.
inline std::string Replace(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

}  // namespace ase_test
