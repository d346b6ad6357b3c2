// One keyboard layout for the process. Linux has no per-thread layout to mirror; the layout only
// decides the code page of WM_CHAR text and what the game's tables derive from it.
#include "Settings.h"
#include "WindowSystem.h"

#include <kv/win32/Input.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Keeps one keyboard layout for the whole process in an atomic number and answers the Win32 layout
// calls from it. The number is chosen on first use, from a setting or else from the locale
// variables, and stays until an activation replaces it. Its low 16 bits hold the language id, from
// which the code page and then the charset are derived. Activating a different layout stores it
// first and then posts WM_INPUTLANGCHANGE to the live top-level windows under the window system
// lock.
constexpr uintptr_t kEnglishUs = 0x04090409;

// 0 means not chosen yet. LayoutFromHex returns 0 for bad text and ActivateKeyboardLayout refuses
// a null handle, so 0 is free for this use.
std::atomic<uintptr_t> s_layout{0};

uintptr_t LayoutFromHex(const char* text) {
    if (!text || !*text) return 0;
    char* end = nullptr;
    const unsigned long v = std::strtoul(text, &end, 16);
    // The text must be hexadecimal to its end. The upper bound matters where unsigned long has 64
    // bits.
    if (*end != '\0' || v == 0 || v > 0xFFFFFFFFul) return 0;
    const uintptr_t lang = v & 0xFFFF;
    const uintptr_t device = (v >> 16) & 0xFFFF;
    // An empty upper half is filled with the language: "00000409" gives 0x04090409, while
    // "00010409" stays 0x00010409.
    return lang | ((device ? device : lang) << 16);
}

uintptr_t LayoutFromLocale() {
    const char* names[] = {"LC_ALL", "LC_CTYPE", "LANG"};
    for (const char* n : names) {
        const char* v = std::getenv(n);
        // An empty variable counts as unset. The first one with a value decides alone: LC_ALL=C
        // with LANG=ja_JP gives US English.
        if (!v || !*v) continue;
        if (std::strncmp(v, "ko", 2) == 0) return 0x04120412;
        if (std::strncmp(v, "ja", 2) == 0) return 0x04110411;
        return kEnglishUs;
    }
    return kEnglishUs;
}

uintptr_t CurrentLayout() {
    uintptr_t v = s_layout.load();
    if (v == 0) {
        uintptr_t start = LayoutFromHex(platform::wm::GetLayerSetting("KV_KEYBOARD_LAYOUT", ""));
        if (start == 0) start = LayoutFromLocale();
        // Two threads may get here together. The first store wins and the reload makes both return
        // it; a layout activated in between is kept too.
        s_layout.compare_exchange_strong(v, start);
        v = s_layout.load();
    }
    return v;
}

WPARAM CharsetOfCodePage(UINT cp) {
    switch (cp) {
        case 949:
            return 129;  // HANGUL_CHARSET
        case 932:
            return 128;  // SHIFTJIS_CHARSET
        case 936:
            return 134;  // GB2312_CHARSET
        case 950:
            return 136;  // CHINESEBIG5_CHARSET
        case 874:
            return 222;  // THAI_CHARSET
        case 1250:
            return 238;  // EASTEUROPE_CHARSET
        case 1251:
            return 204;  // RUSSIAN_CHARSET
        case 1253:
            return 161;  // GREEK_CHARSET
        case 1254:
            return 162;  // TURKISH_CHARSET
        case 1255:
            return 177;  // HEBREW_CHARSET
        case 1256:
            return 178;  // ARABIC_CHARSET
        case 1257:
            return 186;  // BALTIC_CHARSET
        case 1258:
            return 163;  // VIETNAMESE_CHARSET
        default:
            return 0;  // ANSI_CHARSET
    }
}

}  // namespace

UINT platform::CodePageOfLayout(HKL hkl) {
    const auto lang = static_cast<WORD>(reinterpret_cast<uintptr_t>(hkl) & 0xFFFF);
    // The low 10 bits are the primary language, the rest the sublanguage: 0x0412 gives 0x12.
    const WORD primary = lang & 0x3FF;
    switch (primary) {
        case 0x12:
            return 949;
        case 0x11:
            return 932;
        case 0x04:
            // One primary language covers both Chinese scripts, so the full id decides: 0x0804
            // gives 936, 0x0404 gives 950.
            return (lang == 0x0804 || lang == 0x1004) ? 936 : 950;
        case 0x1E:
            return 874;
        case 0x05:
        case 0x15:
        case 0x0E:
        case 0x18:
        case 0x1B:
        case 0x24:
        case 0x1C:
            return 1250;
        case 0x1A:
            return lang == 0x0C1A ? 1251 : 1250;
        case 0x19:
        case 0x22:
        case 0x23:
        case 0x02:
        case 0x2F:
            return 1251;
        case 0x08:
            return 1253;
        case 0x1F:
            return 1254;
        case 0x0D:
            return 1255;
        case 0x01:
            return 1256;
        case 0x25:
        case 0x26:
        case 0x27:
            return 1257;
        case 0x2A:
            return 1258;
        default:
            return 1252;
    }
}

HKL GetKeyboardLayout(DWORD) {
    return reinterpret_cast<HKL>(CurrentLayout());
}

HKL LoadKeyboardLayoutA(LPCSTR pwszKLID, UINT Flags) {
    if (!pwszKLID || std::strlen(pwszKLID) != 8) return nullptr;
    const uintptr_t layout = LayoutFromHex(pwszKLID);
    if (layout == 0) return nullptr;
    HKL hkl = reinterpret_cast<HKL>(layout);
    if (Flags & KLF_ACTIVATE) (void)ActivateKeyboardLayout(hkl, Flags);
    return hkl;
}

HKL ActivateKeyboardLayout(HKL hkl, UINT) {
    if (!hkl) return nullptr;
    // Goes through CurrentLayout so that the first activation also returns a real previous layout
    // instead of null.
    const uintptr_t old = CurrentLayout();
    const uintptr_t now = reinterpret_cast<uintptr_t>(hkl);
    s_layout.store(now);
    if (old != now) {
        using namespace platform::wm;
        WindowSystem& sys = WindowSystem::Get();
        std::lock_guard<std::mutex> lock(sys.m_lock);
        const WPARAM charset = CharsetOfCodePage(platform::CodePageOfLayout(hkl));
        for (auto& [id, w] : sys.m_windows)
            if (!w->parent && !w->destroying && w->queue && w->queue->alive)
                PostLocked(*w->queue,
                           MSG{w->hwnd, WM_INPUTLANGCHANGE, charset, static_cast<LPARAM>(now), 0, {}});
    }
    return reinterpret_cast<HKL>(old);
}
