#pragma once
// The records of a physics file's part set: collision meshes with their primitive geoms, rigid
// parts and the joints between them. Plain data owned by CPhysicPartSet; the pointers between
// them point into the same set and stay valid while the set lives.
#include <cstdint>
#include <vector>

struct CPhysicPartInfo;

// One collision primitive of a mesh. On disk the name comes before the kind.
struct CPhysicGeomInfo {
    std::int32_t m_nKind = 0;  // 1 sphere, 2 capped cylinder; other kinds are kept as read
    char m_szName[128] = {};
    float m_fRadius = 0.0f;  // for a wheel, the wheel radius
    float m_fLength = 0.0f;  // of a capped cylinder
    float m_fSize[3] = {};
    float m_fMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};  // local transform
};

struct CPhysicMeshInfo {
    char m_szName[128] = {};
    std::int32_t m_nGeomCount = 0;
    std::vector<CPhysicGeomInfo> m_geoms;  // m_nGeomCount entries
};

// One rigid part (one body). Its name's suffix gives the part's role to the unit code.
struct CPhysicPartInfo {
    char m_szName[128] = {};
    CPhysicMeshInfo* m_pMesh = nullptr;        // null: the part has no collision mesh
    struct CPhysicJointInfo* m_pJoint = nullptr;  // last joint read with this part as its first
    CPhysicPartInfo* m_pJointPart = nullptr;   // that joint's second part
    std::int32_t m_nValue = 0;
    float m_fA[3] = {};
    float m_fB[3] = {};
    float m_fC[3] = {};
    float m_fMatrix[16] = {};  // as read
    // Filled by the unit code when it builds the bodies; identity until then.
    float m_fUnitMatrix[3][16] = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1},
                                  {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1},
                                  {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
    // Parts this part's geoms never collide with (one-directional).
    std::vector<CPhysicPartInfo*> m_noCollision;
    char m_szName2[128] = {};
    std::int32_t m_nValue2 = 0;
};

// One joint. The eight words are kept as read: word 0 is the joint kind (4 a wheel joint with
// suspension); the unit kinds interpret the rest.
struct CPhysicJointInfo {
    std::uint32_t m_nWord[8] = {};
    float m_fPoint1[3] = {};
    float m_fPoint2[3] = {};
    // Normalised after reading; a vector shorter than 1e-6 stays as read.
    float m_fAxis[5][3] = {};
    CPhysicPartInfo* m_pPart1 = nullptr;  // null when the file gives -1
    CPhysicPartInfo* m_pPart2 = nullptr;
};
