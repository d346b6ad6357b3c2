#pragma once
// Triangle sets the box-tree tests build models from, and a seeded generator for random segments.
#include <cstdint>
#include <vector>

#include "Collision/obb/ObbTreeModel.h"

struct TestTriangle {
    double p1[3], p2[3], p3[3];
    int nId;
};

// The cube [-1, 1]^3: node k is side k (-x, +x, -y, +y, -z, +z), faces 0 and 1 its two triangles,
// ids face + 20000 x node. Face 0 holds the side's corner (-,-) of its two in-plane axes.
std::vector<TestTriangle> MakeCube();
// Two squares [-1, 1]^2 at z = 0 (ids 1 and 2, diagonal from (-1, -1) to (1, 1)) and z = 2 (ids 3, 4).
std::vector<TestTriangle> MakeTwoQuads(bool bFarFirst);
// A sphere of radius 1 around the origin, 16 stacks by 17 slices: 510 triangles with ids 0 ...
std::vector<TestTriangle> MakeSphere(int nStacks = 16, int nSlices = 17);

// BeginModel, AddTri for each, EndModel; fails the current test on any result but 0.
void BuildModel(CObbTreeModel& model, const std::vector<TestTriangle>& tris);

// splitmix64: fixed sequence for a seed, independent of the C library.
class CTestRandom {
public:
    explicit CTestRandom(std::uint64_t nSeed) : m_nState(nSeed) {}
    std::uint64_t Next();
    double Uniform(double lo, double hi);  // in [lo, hi)

private:
    std::uint64_t m_nState;
};
