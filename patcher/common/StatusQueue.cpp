/*
 * Copies status texts into a locked queue and hands them out again in order. A text belongs to the
 * queue from Push until Take moves it to the caller or Clear frees it.
 */
#include "patcher/common/StatusQueue.h"

#include <cstdio>
#include <cstring>
#include <utility>

std::unique_ptr<char[]> StrDupNew(const char* szText) {
    if (!szText) return nullptr;
    const std::size_t nLength = std::strlen(szText);
    auto copy = std::make_unique<char[]>(nLength + 1);
    std::memcpy(copy.get(), szText, nLength + 1);
    return copy;
}

void CStatusQueue::Push(const char* szText) {
    // Copied before the lock is taken, so the allocation does not hold up the other thread.
    std::unique_ptr<char[]> copy = StrDupNew(szText);
    if (!copy) return;
    std::lock_guard lock(m_lock);
    m_texts.push_back(std::move(copy));
}

void CStatusQueue::PushFormatted(const char* szFormat, const char* szName) {
    char szText[1024];
    // snprintf cuts and terminates; a name that does not fit still leaves the message's start.
    (void)std::snprintf(szText, sizeof szText, szFormat, szName ? szName : "");
    Push(szText);
}

std::unique_ptr<char[]> CStatusQueue::Take() {
    std::lock_guard lock(m_lock);
    if (m_texts.empty()) return nullptr;
    // Moved out first, because pop_front destroys the slot and would free a text still in it.
    std::unique_ptr<char[]> text = std::move(m_texts.front());
    m_texts.pop_front();
    return text;
}

std::size_t CStatusQueue::Count() const {
    std::lock_guard lock(m_lock);
    return m_texts.size();
}

void CStatusQueue::Clear() {
    std::lock_guard lock(m_lock);
    m_texts.clear();
}
