#pragma once
// The part models of one unit in one dynamic vertex buffer and one 16-bit index buffer: posed and
// skinned on the processor each frame, drawn opaque first and alpha-blended last, with the shadow
// nodes packed behind the drawable room. Main thread. The models are not owned.
//
// Buffer layout: the visible node instances of the visible entries, packed in entry and node
// order from 0 up to the capacity; then the shown shadow nodes of the visible entries, from the
// capacity up to the capacity plus the spare room.
#include <cstdint>
#include <memory>
#include <vector>

#include "models/part/PartBatchRecords.h"

class CIndexBuffer;
class CRenderer;
class CVertexBuffer;

constexpr std::int32_t kPartSpareVertices = 1000;
constexpr std::int32_t kPartSpareIndices = 1400;

class CPartModelBatch {
public:
    // The renderer is not used; buffers come with CreateBuffers.
    CPartModelBatch(CRenderer* pRenderer, int nVertexCapacity, int nIndexCapacity);
    virtual ~CPartModelBatch();  // releases the buffers, deletes entries and attachments
    CPartModelBatch(const CPartModelBatch&) = delete;
    CPartModelBatch& operator=(const CPartModelBatch&) = delete;

    // Appends a hidden entry; its index.
    int AddModel(CPartModel* pModel);
    // The entry index, or -1 for an invalid one.
    std::int16_t SetModelVisible(std::int16_t nEntry, std::int16_t nFlag);
    // The entry of a model, or null; the owner writes its visible flag through it.
    [[nodiscard]] PartModelEntry* FindModel(const CPartModel* pModel);
    // Ties the child's bone to the parent's bone (or, for the parent bone name "None", to the
    // parent's world matrix). Both models must be in the batch and both names found; the child
    // bone is then overridden. 1 when added, else -1.
    int AddAttachment(CPartModel* pChild, const char* szChildBone, CPartModel* pParent,
                      const char* szParentBone, int nPositionOnly);
    // The vertices and indices of every node instance of every entry, shown or not, at its current
    // level; shadow nodes are not counted.
    void CountGeometry(int* pVertices, int* pIndices) const;

    // Releases, creates both buffers (capacity plus spare room) and writes them in full. 1, or the
    // failed creation's negative result (both buffers released then).
    int CreateBuffers(CRenderer* pRenderer);
    int ReleaseBuffers();
    // Bit 0x8000 set: a full write (discard lock) of the visible nodes, the shadow nodes and the
    // indices; else only the skinned nodes' vertices. Drawable geometry past the capacities is
    // left out (such nodes are not drawn); shadow geometry past the spare room is cut with a
    // debugger message. 1, or -1 when a buffer is missing or cannot be locked.
    int UpdateVertices(std::int16_t nFlags);
    int UpdateAllVertices();
    // Every visible entry's model at level nLevel, then a full write.
    void SetLodLevel(std::int16_t nLevel);
    // Advances every entry's model; the visible ones keep their flags.
    void AdvanceAnimations(float fElapsed);
    // Places the attached bones, then poses every visible entry's model.
    void UpdateModels();
    // Draws the visible models' nodes, opaque records first. The pixel shader path is not served
    // yet: pass -1. The triangle count (alpha records count twice).
    int Render(CRenderer* pRenderer, int nPixelShader);
    // Draws the shown shadow nodes without materials. The triangle count.
    int RenderShadowPoint(CRenderer* pRenderer);

    std::vector<std::unique_ptr<PartAttachment>> m_Attachments;
    std::vector<std::unique_ptr<PartModelEntry>> m_Entries;
    std::unique_ptr<CVertexBuffer> m_pVertexBuffer;
    std::unique_ptr<CIndexBuffer> m_pIndexBuffer;
    std::int32_t m_nVertexCapacity = 0;
    std::int32_t m_nIndexCapacity = 0;
    std::int32_t m_nSpareVertices = kPartSpareVertices;
    std::int32_t m_nSpareIndices = kPartSpareIndices;

    // Nodes whose vertices or indices the last full write could not hold in full: not drawn.
    // One flag per node instance of each entry, filled by the full write.
    std::vector<std::vector<std::uint8_t>> m_CutNodes;

private:
    std::vector<PartDrawRecord> m_Records;  // kept between frames
    bool m_bReportedCut = false;
};
