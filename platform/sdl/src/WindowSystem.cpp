#include "WindowSystem.h"

#include <strings.h>

namespace platform::wm {

WindowSystem& WindowSystem::Get() {
    // One for the process, like the desktop's own window list; never destroyed, so threads that
    // end after main() returns can still release their queues safely.
    static WindowSystem* s_system = new WindowSystem;
    return *s_system;
}

Window* WindowSystem::FindLocked(HWND hWnd) {
    const auto it = m_windows.find(reinterpret_cast<uintptr_t>(hWnd));
    return it == m_windows.end() ? nullptr : it->second.get();
}

Window* WindowSystem::MainWindowLocked() {
    for (auto& [id, w] : m_windows)
        if (!w->parent && w->sdl && !w->destroying) return w.get();
    return nullptr;
}

Window* WindowSystem::FindBySdlIdLocked(uint32_t id) {
    if (id == 0) return nullptr;
    for (auto& [handle, w] : m_windows)
        if (w->sdlId == id && !w->destroying) return w.get();
    return nullptr;
}

WindowClass* WindowSystem::FindClassLocked(const char* name) {
    if (!name) return nullptr;
    for (WindowClass& c : m_classes)
        if (strcasecmp(c.name.c_str(), name) == 0)  // class names ignore case, as on Windows
            return &c;
    return nullptr;
}

}  // namespace platform::wm
