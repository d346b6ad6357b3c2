#pragma once
// Catches MessageBoxA calls in tests. While a recorder lives it is the process's message-box
// handler: each call is recorded with the calling thread, caption and text, and answered at once
// (IDOK unless SetAnswer says otherwise). One recorder at a time.
#include <kv/base/Win32Types.h>

#include <mutex>
#include <string>
#include <vector>

namespace platform::testing {

class MessageBoxRecorder {
public:
    struct Entry {
        DWORD dwThreadId;  // GetCurrentThreadId() of the caller
        std::string caption;
        std::string text;
        UINT uType;
    };

    MessageBoxRecorder();   // installs itself
    ~MessageBoxRecorder();  // restores the KV_MESSAGEBOX handler
    MessageBoxRecorder(const MessageBoxRecorder&) = delete;
    MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

    // A copy of what was recorded so far, oldest first. Thread-safe.
    std::vector<Entry> Entries() const;
    void Clear();
    // The ID* every following box returns.
    void SetAnswer(int nAnswer);

private:
    static int Handle(HWND hWnd, const char* szText, const char* szCaption, UINT uType);

    mutable std::mutex m_mutex;
    std::vector<Entry> m_entries;
    int m_nAnswer;
};

}  // namespace platform::testing
