#pragma once
// The status texts a patch worker hands to its dialog: failure messages and the names of
// extracted entries, first in first out. The worker appends, the dialog's redraw takes one at a
// time; both sides change the queue only under its lock.
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>

// A copy of szText in a block of its length plus one, made with new[]; null for a null text.
[[nodiscard]] std::unique_ptr<char[]> StrDupNew(const char* szText);

class CStatusQueue {
public:
    // Appends a copy of szText (StrDupNew); a null text appends nothing. Any thread.
    void Push(const char* szText);
    // Appends the text szFormat makes with szName in place of its one "%s", cut to 1023 bytes.
    void PushFormatted(const char* szFormat, const char* szName);
    // Takes the oldest text off the queue; the caller owns it. Null when the queue is empty.
    [[nodiscard]] std::unique_ptr<char[]> Take();
    [[nodiscard]] std::size_t Count() const;
    void Clear();

private:
    mutable std::mutex m_lock;
    std::deque<std::unique_ptr<char[]>> m_texts;
};
