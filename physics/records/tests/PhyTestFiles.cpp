/*
 * Builds valid sample records, turns them into file bytes through the writer library and opens
 * bytes as a FILE*. A test takes a sample, changes fields if it wants damage, writes it out and
 * reads it back through CMemoryStream. Each call returns a new record, so a change made by one
 * test does not reach another. The tests rely on the counts, names and numbers set here, so a
 * change to them also changes expected results.
 */
#include "physics/records/tests/PhyTestFiles.h"

#include <cstdlib>
#include <string>

namespace phytest {

CMemoryStream::CMemoryStream(const std::vector<std::uint8_t>& bytes) : m_bytes(bytes) {
    // fmemopen refuses an empty buffer; one spare byte outside the stream's size keeps it valid.
    m_bytes.push_back(0);
    // The pointer is taken after push_back, which may move the buffer. Passing the original size
    // keeps the spare byte out of what a reader can see.
    m_pFile = fmemopen(m_bytes.data(), bytes.size(), "rb");
    // The destructor closes the stream without a null check, so a failed open must end here.
    if (m_pFile == nullptr) std::abort();
}

// The body runs before m_bytes is destroyed, so the stream is closed while its buffer still
// exists.
CMemoryStream::~CMemoryStream() { std::fclose(m_pFile); }

formats::PhyPartSetRecord SamplePartSet() {
    formats::PhyPartSetRecord set;
    formats::PhyMeshRecord mesh;
    mesh.strName = "Hull_Mesh";
    formats::PhyGeomRecord sphere;
    sphere.strName = "Hull_Sphere";
    sphere.nKind = 1;
    sphere.fRadius = 0.5f;
    sphere.size = {1, 2, 3};
    formats::PhyGeomRecord capsule;
    capsule.strName = "Hull_Capsule";
    capsule.nKind = 2;
    capsule.fRadius = 0.25f;
    capsule.fLength = 3.5f;
    capsule.matrix[12] = 7.0f;
    mesh.geoms = {sphere, capsule};
    set.meshes.push_back(mesh);
    for (int i = 0; i < 3; ++i) {
        formats::PhyPartRecord part;
        part.strName = std::string("Tank_") + "ABC"[i];
        part.nValue = 10 + i;
        part.a = {1.0f * i, 2, 3};
        part.b = {4, 5.0f * i, 6};
        part.c = {7, 8, 9.0f * i};
        part.matrix[12] = 100.0f + i;
        part.strName2 = "Second_" + std::to_string(i);
        part.nValue2 = 20 + i;
        // -1 marks a part with no mesh; the other two share mesh 0.
        part.nMesh = i == 2 ? -1 : 0;
        set.parts.push_back(part);
    }
    set.parts[0].noCollision = {2};
    formats::PhyJointRecord joint0;
    joint0.words = {4, 1, 2, 3, 4, 5, 6, 7};
    joint0.point1 = {1, 2, 3};
    joint0.point2 = {4, 5, 6};
    // The axes are deliberately not unit length: {3, 0, 4} has length 5 and {0, 0, -5} points
    // backwards.
    joint0.axes = {{{3, 0, 4}, {0, 2, 0}, {0, 0, -5}, {1e-7f, 0, 0}, {1, 1, 0}}};
    joint0.nPart1 = 0;
    joint0.nPart2 = 1;
    formats::PhyJointRecord joint1;
    joint1.words = {1, 0, 0, 0, 0, 0, 0, 0};
    joint1.axes = {{{0, 0, 2}, {0, 0, 2}, {0, 0, 2}, {0, 0, 2}, {0, 0, 2}}};
    joint1.nPart1 = 1;
    joint1.nPart2 = -1;
    set.joints = {joint0, joint1};
    return set;
}

formats::PhyInfoRecord SampleInfo(int nVersion) {
    formats::PhyInfoRecord info;
    info.strVersionText = "PHYV000" + std::to_string(nVersion);
    // Each slot gets its own number, 1000, 1001 and so on, so a swapped pair can be seen.
    for (int i = 0; i < formats::kPhyValueCount; ++i) info.values[static_cast<std::size_t>(i)] = 1000.0f + i;
    formats::PhyBodyRecord turret;
    turret.strName = "Turret";
    turret.weapons[0].muzzles = {"Muzzle_L", "Muzzle_R"};
    turret.weapons[0].nHasRecoil = 1;
    turret.weapons[0].strRecoilNode = "Barrel";
    turret.weapons[0].fRecoilForce = 42.5f;
    turret.weapons[0].nFireInterval = 250;
    turret.weapons[1].nFireInterval = 900;
    turret.axes[0].joints = {0, 1};
    turret.axes[0].fTurnRate = 1.5f;
    turret.axes[1].joints = {1};
    turret.axes[1].fTurnRate = 0.75f;
    formats::PhyBodyRecord twin;
    twin.strName = "Turret";
    twin.weapons[0].nHasRecoil = 0;
    twin.weapons[0].nFireInterval = 77;
    info.bodies = {turret, twin};
    formats::PhySeatRecord driver;
    driver.nControlsVehicle = 1;
    driver.firstNode = "None";
    driver.seatNode = "None";
    driver.weaponBody = "None";
    driver.strName = "Driver";
    formats::PhySeatRecord gunner;
    // The placeholder appears in two spellings, "None" and "NONE", and the rider below leaves its
    // node names at their defaults.
    gunner.firstNode = "NONE";
    gunner.seatNode = "Gunner_Seat";
    gunner.weaponBody = "Turret";
    gunner.strName = "None";
    formats::PhySeatRecord rider;
    rider.strName = "Rider";
    info.seats = {driver, gunner, rider};
    formats::PhyLinkRecord link;
    link.strLinkName = "Link";
    link.nLinkFlag = 7;
    link.strPartA = "PartA";
    link.strNodeA = "NodeA";
    link.strPartB = "PartB";
    link.strNodeB = "NodeB";
    info.links = {link};
    // The mount lists stay empty; tests that step back over the four list counts depend on it.
    return info;
}

std::vector<std::uint8_t> Bytes(const formats::PhyPartSetRecord& set) {
    std::vector<std::uint8_t> out;
    formats::AppendPhyPartSet(out, set);
    return out;
}

// The part set goes first because ReadBoth reads the blocks in that order.
std::vector<std::uint8_t> Bytes(const formats::PhyPartSetRecord& set, const formats::PhyInfoRecord& info) {
    std::vector<std::uint8_t> out;
    formats::AppendPhyPartSet(out, set);
    formats::AppendPhyInfo(out, info);
    return out;
}

}  // namespace phytest
