#pragma once
// A 3D ASCII export read into plain records: materials, geometry objects and their nodes with key
// tracks. Users load one as a temporary, convert it into their own binary-form classes and free it.
#include <cstdio>
#include <memory>
#include <vector>

#include "models/mesh/AseRecords.h"

struct AseReader;

class CAseModel {
public:
    CAseModel();
    virtual ~CAseModel();
    CAseModel(const CAseModel&) = delete;
    CAseModel& operator=(const CAseModel&) = delete;

    // 1 after a complete parse (appended to what the model holds), -1 when the file cannot be
    // opened, is malformed, declares more records than its size allows (kAseBudgetPerFileByte)
    // or memory runs out; a refused file leaves the model as it was and names the line and
    // reason on stderr. The data folders are asked first, then the path is opened directly.
    [[nodiscard]] int Load(const char* szPath);
    // The same parse on a stream the caller opened in text mode (szName names it in messages).
    [[nodiscard]] int LoadStream(FILE* pStream, const char* szName);
    void Free();
    // Groups faces by sub-material, sets each object's blending flag and moves blended objects
    // last. False when an object would get more than 100 material groups.
    [[nodiscard]] bool ResolveMaterials();
    // Orders the faces: non-blended first, each kind by material id; the groups are the runs.
    // False beyond 100 groups.
    [[nodiscard]] static bool SortFacesByMaterial(AseGeomObject* pObject, const AseMaterial* pMaterial);
    void ComputeNormals();

    std::vector<std::unique_ptr<AseGeomObject>> m_Objects;
    std::vector<std::unique_ptr<AseNode>> m_Nodes;          // entry i belongs to object i
    std::vector<std::unique_ptr<AseMaterial>> m_Materials;  // by *MATERIAL number; may hold null
    float m_fFirstFrame = 0.0f;
    float m_fLastFrame = 0.0f;  // after loading: the animation length in seconds
    float m_fFrameSpeed = 0.0f;
    float m_fTicksPerFrame = 0.0f;

private:
    // Parses with the reader's stream into a fresh model, then appends it: 1, or -1 refused
    // (also when memory runs out).
    int ParseAndAppend(AseReader& reader);
    // The parse and the steps after it into parsed; false when refused. May throw bad_alloc.
    static bool ParseAndPrepare(AseReader& reader, CAseModel& parsed);
};

// The sub-material that material id nId of a face stands for: a one-entry sub-material list
// stands for its own sub-materials, falling back to itself when it has a bitmap. Null for none.
const AseMaterial* AseChooseSubMaterial(const AseMaterial* pMaterial, int nId);
