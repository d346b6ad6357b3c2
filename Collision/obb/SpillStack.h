#pragma once
// A LIFO stack whose first N entries live inside the object (on the caller's stack) and whose
// further entries spill to the heap. The tree descents use it: ordinary trees never allocate,
// and a degenerate, very deep tree cannot exhaust the thread's stack.
#include <cstddef>
#include <vector>

template <class T, std::size_t N>
class CSpillStack {
public:
    void Push(const T& value) {
        if (m_nInline < N && m_Spill.empty())
            m_Inline[m_nInline++] = value;
        else
            m_Spill.push_back(value);
    }
    // False when empty.
    [[nodiscard]] bool Pop(T& out) {
        if (!m_Spill.empty()) {
            out = m_Spill.back();
            m_Spill.pop_back();
            return true;
        }
        if (m_nInline == 0) return false;
        out = m_Inline[--m_nInline];
        return true;
    }
    [[nodiscard]] std::size_t Size() const { return m_nInline + m_Spill.size(); }
    [[nodiscard]] bool HasSpilled() const { return !m_Spill.empty(); }

private:
    T m_Inline[N] = {};
    std::size_t m_nInline = 0;
    std::vector<T> m_Spill;
};
