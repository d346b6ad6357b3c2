/*
 * Hands out the input method's texts and composing flag from WindowSystem, each read under its
 * lock and returned as a copy, so callers hold no shared state afterwards.
 */
#include <kv/win32/ImeText.h>

#include "WindowSystem.h"

std::u16string platform::ImeCompositionText() {
    wm::WindowSystem& sys = wm::WindowSystem::Get();
    std::lock_guard<std::mutex> lock(sys.m_lock);
    return sys.m_imeComposition;
}

std::u16string platform::ImeResultText() {
    wm::WindowSystem& sys = wm::WindowSystem::Get();
    std::lock_guard<std::mutex> lock(sys.m_lock);
    return sys.m_imeResult;
}

bool platform::ImeComposing() {
    wm::WindowSystem& sys = wm::WindowSystem::Get();
    std::lock_guard<std::mutex> lock(sys.m_lock);
    return sys.m_imeComposing;
}
