/*
 * Walks a profiler tree one level at a time, holding a parent and a cursor over its children that
 * is null past the last one. Changing level restarts the cursor at the first child.
 */
#include "engine/profiler/ProfilerIterator.h"

#include "engine/profiler/ProfilerNode.h"

CProfilerIterator::CProfilerIterator(CProfilerNode* pNode)
    : m_pParent(pNode), m_pCurrentChild(pNode->GetChild()) {}

void CProfilerIterator::GoFirst() {
    m_pCurrentChild = m_pParent->GetChild();
}

void CProfilerIterator::GoNext() {
    if (m_pCurrentChild != nullptr) m_pCurrentChild = m_pCurrentChild->GetSibling();
}

// Index 0 or below picks the first child; an index past the end keeps the parent and leaves the
// cursor null.
void CProfilerIterator::EnterChild(int nIndex) {
    m_pCurrentChild = m_pParent->GetChild();
    while (m_pCurrentChild != nullptr && nIndex-- > 0) m_pCurrentChild = m_pCurrentChild->GetSibling();
    if (m_pCurrentChild != nullptr) {
        m_pParent = m_pCurrentChild;
        m_pCurrentChild = m_pParent->GetChild();
    }
}

void CProfilerIterator::EnterParent() {
    // The root has no parent, so there only the cursor restarts.
    if (m_pParent->GetParent() != nullptr) m_pParent = m_pParent->GetParent();
    m_pCurrentChild = m_pParent->GetChild();
}
