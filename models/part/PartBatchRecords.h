#pragma once
// The plain records of a part model batch: its entries, the attachments that tie one model's
// bone to another model's bone, and the draw records collected each frame.
#include <cstdint>

class CMeshMaterial;
class CMeshNode;
class CPartModel;
struct DrawBatch;
struct PrimitiveGroup;

struct PartModelEntry {
    std::int16_t visible = 0;  // only visible entries with the animate flag are posed and drawn
    std::int16_t animate = 1;
    CPartModel* model = nullptr;  // not owned
};

struct PartAttachment {
    std::uint8_t enabled = 1;
    std::uint8_t positionOnly = 0;  // only the translation row of the child bone follows
    PartModelEntry* child = nullptr;
    std::int16_t childBone = 0;
    PartModelEntry* parent = nullptr;
    std::int16_t parentBone = -1;  // -1: the parent model's world matrix
};

struct PartDrawRecord {
    CPartModel* model = nullptr;
    const CMeshNode* node = nullptr;
    const DrawBatch* batch = nullptr;
    std::uint8_t alpha = 0;  // the material blends: drawn after the opaque records, twice
    CMeshMaterial* material = nullptr;
    std::int32_t firstVertex = 0;
    std::int32_t vertexCount = 0;
    std::int32_t startIndex = 0;
    std::int32_t triangleCount = 0;
    const PrimitiveGroup* primitive = nullptr;  // drawn by its own type
};
