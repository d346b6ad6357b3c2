// Which addresses the desktop's browser may be sent to: https on the one configured host.
#include <kv/webbrowser/WebBrowser.h>

#include <cctype>
#include <string_view>

namespace {

// The cast keeps isalnum defined: a char above 0x7F may be negative, which the ctype functions
// don't accept.
bool IsHostCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '.';
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

bool platform::webbrowser::IsValidChargeHost(const std::string& strHost) {
    // Without a colon, nColon is npos and substr takes the whole text as the name;
    // "charge.example:8443" gives the name "charge.example" and the port "8443".
    const std::size_t nColon = strHost.find(':');
    const std::string_view name = std::string_view(strHost).substr(0, nColon);
    if (name.empty() || name.front() == '.' || name.front() == '-') return false;
    for (const char c : name)
        if (!IsHostCharacter(c)) return false;
    if (nColon == std::string::npos) return true;
    const std::string_view port = std::string_view(strHost).substr(nColon + 1);
    // "charge.example:" is refused for its empty port, and a second colon falls into the port and
    // fails the digit test below.
    if (port.empty() || port.size() > 5) return false;
    for (const char c : port)
        if (std::isdigit(static_cast<unsigned char>(c)) == 0) return false;
    return true;
}

bool platform::webbrowser::IsChargeAddress(const std::string& strUrl, const std::string& strHost) {
    constexpr std::string_view kScheme = "https://";
    if (!IsValidChargeHost(strHost) || strUrl.compare(0, kScheme.size(), kScheme) != 0) return false;
    for (const char c : strUrl) {
        const auto u = static_cast<unsigned char>(c);
        // Up to 0x20 covers the blank, tab and line ends; bytes of 0x80 and above pass.
        if (u <= 0x20 || u == 0x7F || c == '\\') return false;
    }
    const std::string_view rest = std::string_view(strUrl).substr(kScheme.size());
    const std::size_t nHostEnd = rest.find_first_of("/?#");
    // The whole text before the first '/', '?' or '#' is compared, port and user part included, so
    // "charge.example@evil" does not match "charge.example".
    if (!SameIgnoringCase(rest.substr(0, nHostEnd), strHost)) return false;
    if (nHostEnd == std::string_view::npos) return true;
    // Only the path counts: a query may carry any text.
    const std::string_view path = rest.substr(nHostEnd, rest.find_first_of("?#", nHostEnd) - nHostEnd);
    // "/a?b=../c" leaves the path "/a" and passes; "/a/.." has no slash after its dots, so the
    // ends are tested too.
    return path.find("/../") == std::string_view::npos && path.find("/./") == std::string_view::npos &&
           !path.ends_with("/..") && !path.ends_with("/.");
}
