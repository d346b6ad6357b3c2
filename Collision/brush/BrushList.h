#pragma once
// The plane and face lists of a brush: owning, in insertion order, without duplicates.
#include <cstddef>
#include <memory>
#include <vector>

template <class T>
class CBrushList {
public:
    [[nodiscard]] int Count() const { return static_cast<int>(m_Items.size()); }
    [[nodiscard]] T* At(int nIndex) const { return m_Items[static_cast<std::size_t>(nIndex)].get(); }
    // The position of p, or -1 when p is not in the list.
    [[nodiscard]] int IndexOf(const T* p) const {
        for (std::size_t i = 0; i < m_Items.size(); ++i)
            if (m_Items[i].get() == p) return static_cast<int>(i);
        return -1;
    }
    void Clear() { m_Items.clear(); }

    auto begin() const { return m_Items.begin(); }
    auto end() const { return m_Items.end(); }

private:
    template <class U>
    friend bool AddUniqueToList(CBrushList<U>& list, std::unique_ptr<U>& p);
    std::vector<std::unique_ptr<T>> m_Items;
};

// Appends p, taking it over (p is null afterwards). False, p left with the caller, when p is null
// or its object is already in the list.
template <class T>
bool AddUniqueToList(CBrushList<T>& list, std::unique_ptr<T>& p) {
    if (!p || list.IndexOf(p.get()) >= 0) return false;
    list.m_Items.push_back(std::move(p));
    return true;
}
