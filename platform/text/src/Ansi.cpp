#include <kv/base/LastError.h>
#include <kv/text/Ansi.h>
#include <kv/text/CodePage.h>

#include <climits>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <string>

namespace {

// Keyed by the text, not the pointer, so equal literals from different files share one entry and
// a reused buffer can never return another string's bytes. Entries are never removed: every
// pointer handed out stays valid until the process ends.
class CAnsiCache {
public:
    const char* Get(std::u8string_view utf8) {
        {
            std::shared_lock lock(m_mutex);
            if (auto it = m_entries.find(utf8); it != m_entries.end())
                return it->second.c_str();
        }
        std::string ansi = Convert(utf8);
        std::unique_lock lock(m_mutex);
        auto [it, bInserted] = m_entries.emplace(std::u8string(utf8), std::move(ansi));
        return it->second.c_str();
    }

private:
    static std::string Convert(std::u8string_view utf8) {
        if (utf8.empty() || utf8.size() > static_cast<std::size_t>(INT_MAX))
            return {};
        const char* pUtf8 = reinterpret_cast<const char*>(utf8.data());
        const int nUtf8 = static_cast<int>(utf8.size());
        const int nWide = MultiByteToWideChar(CP_UTF8, 0, pUtf8, nUtf8, nullptr, 0);
        if (nWide <= 0)
            return {};
        std::u16string wide(static_cast<std::size_t>(nWide), u'\0');
        if (MultiByteToWideChar(CP_UTF8, 0, pUtf8, nUtf8, wide.data(), nWide) != nWide)
            return {};
        const int nAnsi = WideCharToMultiByte(CP_ACP, 0, wide.data(), nWide, nullptr, 0, nullptr, nullptr);
        if (nAnsi <= 0)
            return {};
        std::string ansi(static_cast<std::size_t>(nAnsi), '\0');
        if (WideCharToMultiByte(CP_ACP, 0, wide.data(), nWide, ansi.data(), nAnsi, nullptr, nullptr) != nAnsi)
            return {};
        return ansi;
    }

    std::shared_mutex m_mutex;
    std::map<std::u8string, std::string, std::less<>> m_entries;
};

CAnsiCache& AnsiCache() {
    static CAnsiCache* s_pCache = new CAnsiCache;  // never destroyed: its pointers outlive static destructors
    return *s_pCache;
}

// Converts src to UTF-16 and then to the target code page, strictly: false on any invalid input
// or any character the target lacks.
bool ConvertStrictly(UINT nFrom, UINT nTo, std::string_view src, std::string& dst) {
    if (src.empty()) {
        dst.clear();
        return true;
    }
    if (src.size() > static_cast<std::size_t>(INT_MAX))
        return false;
    const int nSrc = static_cast<int>(src.size());
    const int nWide = MultiByteToWideChar(nFrom, MB_ERR_INVALID_CHARS, src.data(), nSrc, nullptr, 0);
    if (nWide <= 0)
        return false;
    std::u16string wide(static_cast<std::size_t>(nWide), u'\0');
    if (MultiByteToWideChar(nFrom, MB_ERR_INVALID_CHARS, src.data(), nSrc, wide.data(), nWide) != nWide)
        return false;
    BOOL bUsedDefault = FALSE;
    BOOL* pUsedDefault = nTo == CP_UTF8 ? nullptr : &bUsedDefault;
    const DWORD dwFlags = nTo == CP_UTF8 ? WC_ERR_INVALID_CHARS : 0;
    const int nOut = WideCharToMultiByte(nTo, dwFlags, wide.data(), nWide, nullptr, 0, nullptr, pUsedDefault);
    if (nOut <= 0 || bUsedDefault)
        return false;
    std::string out(static_cast<std::size_t>(nOut), '\0');
    if (WideCharToMultiByte(nTo, dwFlags, wide.data(), nWide, out.data(), nOut, nullptr, pUsedDefault) != nOut)
        return false;
    dst = std::move(out);
    return true;
}

}  // namespace

const char* platform::Ansi(const char8_t* szUtf8) {
    if (!szUtf8)
        return "";
    return AnsiCache().Get(std::u8string_view(szUtf8));
}

bool platform::Utf8ToAnsi(std::string_view utf8, std::string& ansi) { return ConvertStrictly(CP_UTF8, CP_ACP, utf8, ansi); }

bool platform::AnsiToUtf8(std::string_view ansi, std::string& utf8) { return ConvertStrictly(CP_ACP, CP_UTF8, ansi, utf8); }
