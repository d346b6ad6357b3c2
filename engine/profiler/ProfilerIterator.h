#pragma once
// Walks the profiler's tree one level at a time: the children of a parent node, newest first,
// with steps down into a child and up to the parent. Main thread only.
class CProfilerNode;

class CProfilerIterator {
public:
    // Starts at the first child of pNode, which must not be null.
    explicit CProfilerIterator(CProfilerNode* pNode);

    void GoFirst();
    void GoNext();  // stays at the end once there
    [[nodiscard]] bool IsEnd() const { return m_pCurrentChild == nullptr; }
    // Makes child nIndex (0 = the first) the parent and goes to its first child. When there is
    // no such child the parent stays and the iterator is at the end.
    void EnterChild(int nIndex);
    // Goes up one level unless the parent is the root; in both cases to the first child.
    void EnterParent();

    CProfilerNode* GetParent() const { return m_pParent; }
    CProfilerNode* GetCurrent() const { return m_pCurrentChild; }  // null at the end

private:
    CProfilerNode* m_pParent;
    CProfilerNode* m_pCurrentChild;
};
