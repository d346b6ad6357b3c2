#pragma once
// One section of the frame profiler's tree: the calls and the accumulated seconds of a code path
// bracketed by CProfiler::Begin and CProfiler::End under one parent. A node owns its first child
// and its next sibling, so deleting a node deletes its whole subtree and the siblings after it.
// Main thread only, like the profiler.
#include <cstdint>
#include <memory>

class CProfilerNode {
public:
    // szName is kept as a pointer and compared by pointer: two equal texts in different places
    // are two sections.
    CProfilerNode(const char* szName, CProfilerNode* pParent) noexcept
        : m_szName(szName), m_pParent(pParent) {}
    ~CProfilerNode();
    CProfilerNode(const CProfilerNode&) = delete;
    CProfilerNode& operator=(const CProfilerNode&) = delete;

    // The first child whose name is this very pointer, else a new child put at the head of the
    // list (newest first). Allocates only when the section is new under this node.
    CProfilerNode* FindOrAddChild(const char* szName);
    // Counts a call; the outermost entry takes the start tick.
    void Enter();
    // Ends one level; when the outermost level ends (and the node was counted since the last
    // reset) adds the elapsed seconds. True when no level of this node is open any more.
    bool Leave();
    // Calls and time back to 0 for this node, its children and the siblings after it. Open
    // sections keep their start tick and depth.
    void ResetTimes();

    const char* GetName() const { return m_szName; }
    int GetCalls() const { return m_nCalls; }
    float GetTotalTime() const { return m_fTotalTime; }  // seconds
    CProfilerNode* GetParent() const { return m_pParent; }
    CProfilerNode* GetChild() const { return m_pChild.get(); }
    CProfilerNode* GetSibling() const { return m_pSibling.get(); }

private:
    const char* m_szName;
    int m_nCalls = 0;
    float m_fTotalTime = 0.0f;
    uint64_t m_nStartTick = 0;
    int m_nRecursion = 0;
    CProfilerNode* m_pParent;
    std::unique_ptr<CProfilerNode> m_pChild;
    std::unique_ptr<CProfilerNode> m_pSibling;
};
