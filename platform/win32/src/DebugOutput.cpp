/*
 * Sends debug text to the installed handler, or to stderr when there is none; null text is
 * dropped.
 */
#include <kv/win32/DebugOutput.h>

#include <atomic>
#include <cstdio>

namespace {

std::atomic<platform::DebugOutputHandler> s_handler{nullptr};  // seam: tests record the text

}  // namespace

void OutputDebugStringA(const char* lpOutputString) {
    if (lpOutputString == nullptr) return;
    // One load serves both test and call, so a concurrent reset cannot null it in between.
    if (platform::DebugOutputHandler handler = s_handler.load(std::memory_order_acquire)) {
        handler(lpOutputString);
        return;
    }
    std::fputs(lpOutputString, stderr);
}

void platform::SetDebugOutputHandler(DebugOutputHandler handler) {
    s_handler.store(handler, std::memory_order_release);
}
