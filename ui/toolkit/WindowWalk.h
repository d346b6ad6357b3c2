#pragma once
// A walk over a window list that handlers may change while it runs (a modal box runs the main
// loop from inside a handler and opens, closes or deletes windows): the walker copies the
// pointers first and, before touching one, checks that it is still listed. Lists of up to 64
// windows are copied without an allocation, and only the listed pointers are written: a walk runs
// for every window of the tree on every message, so the buffer is not cleared first.
#include <algorithm>
#include <array>
#include <cstddef>
#include <vector>

class CGUIWindow;

namespace toolkit {

class CWindowSnapshot {
public:
    explicit CWindowSnapshot(const std::vector<CGUIWindow*>& list) : m_nSize(list.size()) {
        if (m_nSize <= m_Inline.size()) {
            std::copy(list.begin(), list.end(), m_Inline.begin());
            m_pData = m_Inline.data();
        } else {
            m_Heap.assign(list.begin(), list.end());
            m_pData = m_Heap.data();
        }
    }
    CWindowSnapshot(const CWindowSnapshot&) = delete;
    CWindowSnapshot& operator=(const CWindowSnapshot&) = delete;

    [[nodiscard]] std::size_t Size() const { return m_nSize; }
    CGUIWindow* operator[](std::size_t i) const { return m_pData[i]; }

private:
    std::array<CGUIWindow*, 64> m_Inline;  // entries [0, m_nSize) are written before any read
    std::vector<CGUIWindow*> m_Heap;
    std::size_t m_nSize = 0;
    CGUIWindow* const* m_pData = nullptr;
};

// The search behind IsListed once the list has changed.
bool IsListedElsewhere(const std::vector<CGUIWindow*>& list, const CGUIWindow* pWindow);

// True when pWindow is still an entry of list (compares pointers only, never reads the window).
// nWasAt is where the snapshot had it: while nothing changed the entry is still there.
inline bool IsListed(const std::vector<CGUIWindow*>& list, std::size_t nWasAt, const CGUIWindow* pWindow) {
    if (nWasAt < list.size() && list[nWasAt] == pWindow) return true;
    return IsListedElsewhere(list, pWindow);
}

}  // namespace toolkit
