/*
 * Finds or adds a section under a parent and times it by matched Enter and Leave calls on one
 * node; the depth counter lets only the outermost pair read the clock. ResetTimes leaves that
 * depth alone, so a pair open across a reset still closes.
 */
#include "engine/profiler/ProfilerNode.h"

#include "engine/profiler/Profiler.h"

#include <kv/win32/Time.h>

CProfilerNode::~CProfilerNode() {
    // Siblings are unlinked in a loop, so a long sibling list does not nest one destructor call
    // per entry on the stack.
    std::unique_ptr<CProfilerNode> pNext = std::move(m_pSibling);
    while (pNext) pNext = std::move(pNext->m_pSibling);
}

CProfilerNode* CProfilerNode::FindOrAddChild(const char* szName) {
    for (CProfilerNode* p = m_pChild.get(); p != nullptr; p = p->m_pSibling.get())
        if (p->m_szName == szName) return p;
    auto pNew = std::make_unique<CProfilerNode>(szName, this);
    // The old list moves under the new node first; overwriting m_pChild before that would delete
    // it.
    pNew->m_pSibling = std::move(m_pChild);
    m_pChild = std::move(pNew);
    return m_pChild.get();
}

void CProfilerNode::Enter() {
    ++m_nCalls;
    if (m_nRecursion++ == 0) m_nStartTick = platform::ReadProfilerTicks();
}

bool CProfilerNode::Leave() {
    if (--m_nRecursion == 0 && m_nCalls != 0) {
        const uint64_t nElapsed = platform::ReadProfilerTicks() - m_nStartTick;
        m_fTotalTime += static_cast<float>(nElapsed) / CProfiler::GetFrequency();
    }
    return m_nRecursion == 0;
}

void CProfilerNode::ResetTimes() {
    // Recursion goes only into children, so its depth follows the tree's depth.
    for (CProfilerNode* p = this; p != nullptr; p = p->m_pSibling.get()) {
        p->m_nCalls = 0;
        p->m_fTotalTime = 0.0f;
        if (p->m_pChild) p->m_pChild->ResetTimes();
    }
}
