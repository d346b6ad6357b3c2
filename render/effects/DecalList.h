#pragma once
// The live decals in the order they were added, and where the next one goes in the vertex ring:
// after the last live decal, or back at 0 when it would run past the ring's end. A new decal takes
// the place of every decal written before the ring last restarted whose vertices it overwrites.
// Each vertex of the ring is marked with the first vertex of the older decal holding it, so a new
// decal finds those it overwrites (usually the list's oldest) without a walk over the whole list.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

struct CSceneItem;

// One live decal: one triangle fan in the ring, on one face of its surface.
struct Decal {
    std::int32_t nFirstVertex = 0;
    std::int32_t nVertexCount = 0;
    std::int32_t nKind = 0;
    float fLife = 0.0f;
    const CSceneItem* pSurface = nullptr;  // the scene tree's item: a standard mesh or a terrain cell
};

class CDecalList {
public:
    explicit CDecalList(int nRingVertices);

    // Where nPoints vertices go: after the last decal, or 0 when they would pass the ring's end
    // (every decal then counts as written before the restart).
    [[nodiscard]] std::int32_t Place(int nPoints);
    // Appends the decal written at its place, removing first every decal from before the restart
    // whose vertices it overlaps (the others keep their order).
    void Add(const Decal& decal);
    // Ages every decal by fFrameTime and removes those whose life is no longer above 0.
    void Age(float fFrameTime);
    void Clear();

    [[nodiscard]] const std::deque<Decal>& Items() const { return m_Decals; }
    [[nodiscard]] std::size_t BeforeRestart() const { return m_nBeforeRestart; }

private:
    void Mark(const Decal& decal, std::int32_t nOwner);

    std::deque<Decal> m_Decals;
    // How many decals at the front of the list the ring wrote before it last restarted at 0: only
    // those can lie where the next vertices go.
    std::size_t m_nBeforeRestart = 0;
    std::vector<std::int32_t> m_OlderOwner;  // per ring vertex: its older decal's first vertex, or -1
};
