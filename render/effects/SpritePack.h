#pragma once
// The one vertex and index store into which every particle effect writes its geometry during a
// frame. An effect opens a group with its bounding box, appends batches (camera-facing quads, a
// triangle strip or a fan, each with one texture and one pair of blend factors) and closes the
// group; once a frame the effect manager sorts the groups far to near, draws everything with
// user-pointer indexed draws and empties the pack. Nothing is allocated per frame once the lists
// have grown to a frame's needs: group records are kept from frame to frame and reused. Main
// thread only (the pack is made on the loading thread before any frame uses it).
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math/BoundBox.h"
#include "game/leveldata/SpriteVertex.h"

class CBaseTexture;
class CPlane;
class CRenderer;

inline constexpr std::uint32_t kSpriteVertexFvf = 0x142;
inline constexpr int kSpriteVertexStride = 24;
// Batch kinds, by their device primitive numbers.
inline constexpr int kSpriteQuads = 4;  // four vertices a quad in strip order, two triangles each
inline constexpr int kSpriteStrip = 5;
inline constexpr int kSpriteFan = 6;

// One draw call.
struct SpriteBatch {
    CBaseTexture* pTexture = nullptr;  // stage 0; may be null (drawn untextured)
    int nType = 0;                     // kSpriteQuads, kSpriteStrip or kSpriteFan
    std::uint32_t nVertexCount = 0;
    int nFirstVertex = 0;  // byte offset of the first vertex (24 x its number)
    int nFirstIndex = 0;   // position of the first index in the index array
    std::uint32_t nPrimitiveCount = 0;  // 0 draws nothing
    int nSrcBlend = 0;                  // device blend factors
    int nDestBlend = 0;
    std::int16_t bGrouped = 0;  // 1 when the batch belongs to a group
};

// The batches of one effect instance.
struct SpriteGroup {
    float fDistance = 0.0f;
    CBoundBox box;
    std::vector<int> batches;  // batch numbers in the order added
};

class CSpritePack {
public:
    // Room for nVertexCapacity vertices and nIndexCapacity indices (the game's pack: 40000 and
    // 60000); the batch and group lists are reserved here.
    CSpritePack(std::uint32_t nVertexCapacity, std::uint32_t nIndexCapacity);
    ~CSpritePack();
    CSpritePack(const CSpritePack&) = delete;
    CSpritePack& operator=(const CSpritePack&) = delete;

    // Room for n vertices after the committed ones, or null: for n = 0, and when used + n does not
    // stay below the capacity (so a pack of 40000 grants 39999 at most). The room is not committed:
    // the next LockVertices hands out the same room until AddBatch commits it, so a caller writes
    // its vertices before anyone locks again. The first refusal of a pack is logged on stderr with
    // the requested and free counts; later ones are silent.
    [[nodiscard]] SpriteVertex* LockVertices(std::uint32_t n);
    // Commits the n vertices written since the last commit as one batch of nType and builds its
    // indices: quads give 6 indices and 2 triangles per 4 vertices (vertices past the last whole
    // quad are committed but not drawn), strips and fans n indices and n - 2 triangles, any other
    // type no index and no triangle. The batch joins the open group, if any. Returns the batch's
    // number, or -1 when nothing was committed: n is 0 or more than the free room, or the indices
    // do not fit (that batch stays in the list with 0 triangles, logged once a pack like the
    // vertex refusal, and the next batch reuses its vertices' room).
    int AddBatch(std::uint32_t n, int nType, CBaseTexture* pTexture, int nSrcBlend, int nDestBlend);
    // Opens a group with the box; later batches join it until EndGroup.
    void BeginGroup(const CBoundBox& box);
    void EndGroup();
    // Gives each group the plane distance of its box corner furthest against the plane's normal
    // and orders the groups by it, greatest first; groups whose distance is not a number go last.
    void SortGroups(const CPlane& plane);
    // Draws the ungrouped batches in the order added, then the groups in their order, each group's
    // batches in the order added; batches of 0 triangles are skipped. With no batch it touches no
    // state. Alpha blending, alpha test, lighting and the world transform are the caller's; fog
    // and depth writes are off while drawing and on afterwards, the cull mode is left at none and
    // the blend factors at the last batch's. Returns the triangles drawn.
    int Render(CRenderer* pRenderer);
    // Empties the pack; the group records are kept for the next frame.
    void Reset();

    [[nodiscard]] std::uint32_t GetVertexCapacity() const { return m_nVertexCapacity; }
    [[nodiscard]] std::uint32_t GetIndexCapacity() const { return m_nIndexCapacity; }
    [[nodiscard]] std::uint32_t GetUsedVertices() const { return m_nUsedVertices; }
    [[nodiscard]] std::uint32_t GetUsedIndices() const { return m_nUsedIndices; }
    [[nodiscard]] const std::vector<SpriteBatch>& GetBatches() const { return m_batches; }
    [[nodiscard]] int GetGroupCount() const { return static_cast<int>(m_groups.size()); }
    // Group n in the current order (added, or sorted after SortGroups); null out of range.
    [[nodiscard]] const SpriteGroup* GetGroup(int n) const;
    [[nodiscard]] const std::uint16_t* GetIndices() const { return m_pIndices.get(); }
    [[nodiscard]] const SpriteVertex* GetVertices() const { return m_pVertices.get(); }

private:
    int DrawBatch(CRenderer* pRenderer, const SpriteBatch& batch);

    std::uint32_t m_nVertexCapacity;
    std::uint32_t m_nIndexCapacity;
    // Indices are read unsigned by the device: a batch may reach past vertex 32767.
    std::unique_ptr<std::uint16_t[]> m_pIndices;
    std::unique_ptr<SpriteVertex[]> m_pVertices;
    std::uint32_t m_nUsedVertices = 0;
    std::uint32_t m_nUsedIndices = 0;
    std::vector<SpriteBatch> m_batches;
    std::vector<SpriteGroup*> m_groups;                      // this frame's, in draw order
    std::vector<std::unique_ptr<SpriteGroup>> m_groupStore;  // every record made so far, reused
    SpriteGroup* m_pOpenGroup = nullptr;
    bool m_bVertexOverflowLogged = false;
    bool m_bIndexOverflowLogged = false;
};

// The pack of the effect manager; made by InitEffects, destroyed by ReleaseEffects.
extern CSpritePack* g_pSpritePack;
