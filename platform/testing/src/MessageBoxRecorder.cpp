/*
 * Records message boxes instead of showing them and answers each with a preset button. The
 * constructor installs Handle, which finds the live recorder through s_pActive; the entries and
 * the answer are guarded by m_mutex, as boxes may come from several threads.
 */
#include <kv/testing/MessageBoxRecorder.h>
#include <kv/win32/MessageBox.h>
#include <kv/win32/Thread.h>

#include <atomic>

namespace platform::testing {
namespace {
std::atomic<MessageBoxRecorder*> s_pActive{nullptr};  // the handler is a plain function: it finds us here
}

MessageBoxRecorder::MessageBoxRecorder() : m_nAnswer(IDOK) {
    // Set before the handler is installed, so its first call already finds the recorder.
    s_pActive.store(this, std::memory_order_release);
    SetMessageBoxHandler(&MessageBoxRecorder::Handle);
}

MessageBoxRecorder::~MessageBoxRecorder() {
    // The reverse order of the constructor: no new calls first, then the pointer goes.
    SetMessageBoxHandler(nullptr);
    s_pActive.store(nullptr, std::memory_order_release);
}

std::vector<MessageBoxRecorder::Entry> MessageBoxRecorder::Entries() const {
    std::lock_guard lock(m_mutex);
    return m_entries;
}

void MessageBoxRecorder::Clear() {
    std::lock_guard lock(m_mutex);
    m_entries.clear();
}

void MessageBoxRecorder::SetAnswer(int nAnswer) {
    std::lock_guard lock(m_mutex);
    m_nAnswer = nAnswer;
}

int MessageBoxRecorder::Handle(HWND, const char* szText, const char* szCaption, UINT uType) {
    MessageBoxRecorder* pSelf = s_pActive.load(std::memory_order_acquire);
    // Without a recorder the box counts as answered with OK.
    if (!pSelf)
        return IDOK;
    std::lock_guard lock(pSelf->m_mutex);
    pSelf->m_entries.push_back(Entry{GetCurrentThreadId(), szCaption, szText, uType});
    return pSelf->m_nAnswer;
}

}  // namespace platform::testing
