/*
 * Finds banned calls by looking at the text alone, without parsing C++. FindBannedCalls blanks
 * comments and literals in a copy of equal length, then goes over it twice: by line for includes,
 * checked against kHeaderRules, and by word for names, checked against kNameRules. For a name that
 * matches, the helpers look at the characters around it to see whether it is called, has its
 * address taken or belongs to something else. ScanTree runs this on each checked file and merges
 * the results into one sorted list. Because the copy keeps its length and newlines, a position in
 * it is also valid in the raw text.
 */
#include <kv/tools/BannedCalls.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <iterator>
#include <regex>

namespace platform::tools {
namespace {

// The cast is needed because isalnum is undefined for negative values, which a plain char can have
// for bytes from 0x80 up.
bool IsIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Replaces comments and the contents of string and character literals with blanks, keeping
// every newline, so line numbers and token positions survive. Raw strings R"x(...)x" included.
std::string BlankCommentsAndLiterals(std::string_view in) {
    // Decisions are read from in and blanks written to out, so what has been blanked can't affect
    // how the rest is read.
    std::string out(in);
    std::size_t i = 0;
    const std::size_t n = in.size();
    auto blank = [&](std::size_t from, std::size_t to) {
        for (std::size_t k = from; k < to && k < n; ++k)
            if (out[k] != '\n') out[k] = ' ';
    };
    while (i < n) {
        const char c = in[i];
        if (c == '/' && i + 1 < n && in[i + 1] == '/') {
            std::size_t end = in.find('\n', i);
            if (end == std::string_view::npos) end = n;
            // Stops before the newline, which belongs to the next line's count.
            blank(i, end);
            i = end;
        } else if (c == '/' && i + 1 < n && in[i + 1] == '*') {
            std::size_t end = in.find("*/", i + 2);
            end = (end == std::string_view::npos) ? n : end + 2;
            blank(i, end);
            i = end;
        } else if (c == 'R' && i + 1 < n && in[i + 1] == '"' && (i == 0 || !IsIdentChar(in[i - 1]) ||
                                                                  in[i - 1] == 'u' || in[i - 1] == 'U' ||
                                                                  in[i - 1] == 'L' || in[i - 1] == '8')) {
            const std::size_t open = in.find('(', i + 2);
            // Without a '(' this is no raw string. Only the R is stepped over, and the quote after
            // it is then handled as an ordinary literal.
            if (open == std::string_view::npos) { ++i; continue; }
            // The closing mark includes the delimiter: for R"x(send(a))x" it is )x", so the
            // bracket that closes send(a) doesn't end the string.
            const std::string closer = ")" + std::string(in.substr(i + 2, open - i - 2)) + "\"";
            std::size_t end = in.find(closer, open + 1);
            end = (end == std::string_view::npos) ? n : end + closer.size();
            blank(i + 1, end);
            i = end;
        } else if (c == '"' || (c == '\'' && !(i > 0 && std::isxdigit(static_cast<unsigned char>(in[i - 1])) &&
                                               i + 1 < n && std::isxdigit(static_cast<unsigned char>(in[i + 1]))))) {
            // A quote between two hex digits is a digit separator (1'000), not a literal.
            std::size_t k = i + 1;
            while (k < n && in[k] != c && in[k] != '\n') k += (in[k] == '\\') ? 2 : 1;
            // k stands on the closing quote, on a newline or past the end. A backslash takes the
            // next character with it, so an escaped quote doesn't stop the loop above.
            const std::size_t end = std::min(n, k + 1);
            // The quotes themselves stay, because FindBannedCalls recognises a quoted include in
            // the blanked copy by its opening quote.
            blank(i + 1, end - 1);
            i = end;
        } else {
            ++i;
        }
    }
    return out;
}

// kGlobal is a "::" with no name before it, and kOther is a qualifier other than std. Only kNone,
// kGlobal and, for some names, kStd can lead to a finding.
enum class Qualifier { kNone, kGlobal, kStd, kOther, kMember };

// What stands before the identifier that starts at pos.
Qualifier QualifierBefore(const std::string& s, std::size_t pos) {
    std::size_t k = pos;
    while (k > 0 && (s[k - 1] == ' ' || s[k - 1] == '\t')) --k;
    if (k >= 1 && s[k - 1] == '.') return Qualifier::kMember;
    if (k >= 2 && s[k - 2] == '-' && s[k - 1] == '>') return Qualifier::kMember;
    if (k >= 2 && s[k - 2] == ':' && s[k - 1] == ':') {
        std::size_t e = k - 2;
        while (e > 0 && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
        std::size_t b = e;
        while (b > 0 && IsIdentChar(s[b - 1])) --b;
        if (b == e) return Qualifier::kGlobal;
        return s.compare(b, e - b, "std") == 0 ? Qualifier::kStd : Qualifier::kOther;
    }
    return Qualifier::kNone;
}

// Counts line ends as blanks, which lets IsCalled and IsAddressTaken look across lines; '\r' keeps
// files with CRLF endings working the same way.
bool IsBlankOrLineEnd(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The call's "(" may stand on a later line.
bool IsCalled(const std::string& s, std::size_t end) {
    while (end < s.size() && IsBlankOrLineEnd(s[end])) ++end;
    return end < s.size() && s[end] == '(';
}

// "&name", "&::name" or "&std::name" taking the function's address: the name is banned as surely
// as a call. A "&" after a name or a closing bracket is a binary "and" or a reference declarator,
// so it does not count.
bool IsAddressTaken(const std::string& s, std::size_t pos) {
    std::size_t k = pos;
    for (;;) {  // back over "::" and the qualifiers before it
        // j looks ahead while k stays put until a "::" is confirmed. For "& std::rand", the first
        // round moves k from "rand" to "std"; the second finds no "::" and leaves it there, so the
        // '&' is sought before the whole name.
        std::size_t j = k;
        while (j > 0 && IsBlankOrLineEnd(s[j - 1])) --j;
        if (j < 2 || s[j - 1] != ':' || s[j - 2] != ':') break;
        j -= 2;
        while (j > 0 && IsBlankOrLineEnd(s[j - 1])) --j;
        while (j > 0 && IsIdentChar(s[j - 1])) --j;
        k = j;
    }
    while (k > 0 && IsBlankOrLineEnd(s[k - 1])) --k;
    if (k == 0 || s[k - 1] != '&') return false;
    --k;
    if (k > 0 && s[k - 1] == '&') return false;  // "&&"
    while (k > 0 && IsBlankOrLineEnd(s[k - 1])) --k;
    // With nothing before the '&' it can't be a binary operator.
    if (k == 0) return true;
    const char before = s[k - 1];
    if (IsIdentChar(before)) {
        std::size_t b = k;
        while (b > 0 && IsIdentChar(s[b - 1])) --b;
        // In "return &fopen" the word before is a keyword and the address is taken. In "int&
        // random" it is a type, and in "x & rand" an operand.
        return s.compare(b, k - b, "return") == 0;
    }
    return before != ')' && before != ']';
}

// Says when a name counts. The stream classes need no call, since in "std::ifstream in(path)" the
// bracket follows the variable, not the type. The socket names pass behind std:: because
// std::bind, for one, is a different function from the socket call.
struct NameRule {
    const char* szName;
    BannedRule rule;
    bool bMustBeCalled;   // only a call counts (the name alone may be a local variable)
    bool bStdIsBanned;    // std::name is the same C function
};

// Names are compared as whole words and must be unique, because the search ends at the first
// match. The order has no effect.
constexpr std::array kNameRules = {
    NameRule{"fopen", BannedRule::kRawFile, true, true},
    NameRule{"freopen", BannedRule::kRawFile, true, true},
    NameRule{"ifstream", BannedRule::kRawFile, false, true},
    NameRule{"ofstream", BannedRule::kRawFile, false, true},
    NameRule{"fstream", BannedRule::kRawFile, false, true},
    NameRule{"rand", BannedRule::kCRandom, true, true},
    NameRule{"srand", BannedRule::kCRandom, true, true},
    NameRule{"rand_r", BannedRule::kCRandom, true, true},
    NameRule{"random", BannedRule::kCRandom, true, true},
    NameRule{"srandom", BannedRule::kCRandom, true, true},
    NameRule{"socket", BannedRule::kPosixSocket, true, false},
    NameRule{"connect", BannedRule::kPosixSocket, true, false},
    NameRule{"bind", BannedRule::kPosixSocket, true, false},
    NameRule{"listen", BannedRule::kPosixSocket, true, false},
    NameRule{"accept", BannedRule::kPosixSocket, true, false},
    NameRule{"send", BannedRule::kPosixSocket, true, false},
    NameRule{"recv", BannedRule::kPosixSocket, true, false},
    NameRule{"sendto", BannedRule::kPosixSocket, true, false},
    NameRule{"recvfrom", BannedRule::kPosixSocket, true, false},
    NameRule{"select", BannedRule::kPosixSocket, true, false},
    NameRule{"poll", BannedRule::kPosixSocket, true, false},
    NameRule{"setsockopt", BannedRule::kPosixSocket, true, false},
    NameRule{"getsockopt", BannedRule::kPosixSocket, true, false},
    NameRule{"getaddrinfo", BannedRule::kPosixSocket, true, false},
    NameRule{"gethostbyname", BannedRule::kPosixSocket, true, false},
};

// The pattern is a regular expression that must match the whole header name, so dots are escaped,
// and "netinet/" needs a tail to cover every header in that folder.
struct HeaderRule {
    const char* szPattern;
    BannedRule rule;
};

constexpr std::array kHeaderRules = {
    HeaderRule{"fcntl\\.h", BannedRule::kRawFile},
    HeaderRule{"sys/socket\\.h", BannedRule::kPosixSocket},
    HeaderRule{"netinet/[^>\"]*", BannedRule::kPosixSocket},
    HeaderRule{"arpa/inet\\.h", BannedRule::kPosixSocket},
    HeaderRule{"netdb\\.h", BannedRule::kPosixSocket},
    HeaderRule{"sys/select\\.h", BannedRule::kPosixSocket},
    HeaderRule{"poll\\.h", BannedRule::kPosixSocket},
};

int LineOf(const std::string& s, std::size_t pos) {
    return 1 + static_cast<int>(std::count(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(pos), '\n'));
}

}  // namespace

const char* DescribeRule(BannedRule rule) {
    switch (rule) {
        case BannedRule::kRawFile:
            return "raw file opening: open files with kv_fopen and the platform file calls";
        case BannedRule::kCRandom:
            return "C library random numbers: use kv_rand";
        case BannedRule::kPosixSocket:
            return "POSIX sockets: use the winsock layer";
    }
    // Reached only for a value outside the enumerators. With no default label, compilers can warn
    // when a new rule has no text.
    return "banned call";
}

std::vector<BannedCall> FindBannedCalls(std::string_view file, std::string_view text) {
    std::vector<BannedCall> found;
    // Includes are read from the raw text: <...> is not a literal, but a commented-out include
    // must not count, so the line is taken from the blanked copy.
    const std::string code = BlankCommentsAndLiterals(text);

    // The blanked copy says a line is a live include; the name is read from the raw text, where a
    // quoted name ("sys/socket.h") still stands.
    static const std::regex kInclude(R"re(^[ \t]*#[ \t]*include[ \t]*(<([^>]*)>|"))re");
    // Both expressions are static, so they are compiled once and not for each file.
    static const std::regex kQuotedName(R"re(^[ \t]*#[ \t]*include[ \t]*"([^"]*)")re");
    std::size_t lineStart = 0;
    int nLine = 1;
    // When the text ends in a newline, lineStart reaches code.size() for one last empty line; find
    // and substr still accept that position.
    while (lineStart <= code.size()) {
        std::size_t lineEnd = code.find('\n', lineStart);
        if (lineEnd == std::string::npos) lineEnd = code.size();
        const std::string line = code.substr(lineStart, lineEnd - lineStart);
        std::smatch m;
        if (std::regex_search(line, m, kInclude)) {
            // Empty for a quoted include, where only the quote itself was matched and the name is
            // read below.
            std::string header = m[2].str();
            std::string shown = "<" + header + ">";
            if (m[1].str() == "\"") {
                // The offsets come from the blanked copy but fit the raw text, since blanking
                // never changes the length.
                const std::string raw(text.substr(lineStart, lineEnd - lineStart));
                std::smatch q;
                header = std::regex_search(raw, q, kQuotedName) ? q[1].str() : std::string();
                shown = "\"" + header + "\"";
            }
            for (const HeaderRule& h : kHeaderRules) {
                if (std::regex_match(header, std::regex(h.szPattern))) {
                    found.push_back({std::string(file), nLine, h.rule, shown});
                    break;
                }
            }
        }
        if (lineEnd == code.size()) break;
        lineStart = lineEnd + 1;
        ++nLine;
    }

    std::size_t i = 0;
    while (i < code.size()) {
        if (!IsIdentChar(code[i]) || (i > 0 && IsIdentChar(code[i - 1]))) {
            ++i;
            continue;
        }
        // Takes the whole word, so "random_seed" or "kv_rand" is compared in full and doesn't
        // match "random" or "rand".
        std::size_t end = i;
        while (end < code.size() && IsIdentChar(code[end])) ++end;
        // Points into code, which stays unchanged until the function returns; a finding stores its
        // own copy.
        const std::string_view word(code.data() + i, end - i);
        for (const NameRule& r : kNameRules) {
            if (word != r.szName) continue;
            // A bare mention, such as a variable called random, is left alone. Leaving the loop is
            // enough, as no later rule has the same name.
            if (r.bMustBeCalled && !IsCalled(code, end) && !IsAddressTaken(code, i)) break;
            const Qualifier q = QualifierBefore(code, i);
            // For "std::rand()" the qualifier is kStd and the rule bans it. For "std::bind(...)"
            // the same qualifier passes, because bStdIsBanned is false there.
            const bool bBanned = q == Qualifier::kNone || q == Qualifier::kGlobal ||
                                 (q == Qualifier::kStd && r.bStdIsBanned);
            if (bBanned) found.push_back({std::string(file), LineOf(code, i), r.rule, std::string(word)});
            break;
        }
        i = end;
    }
    // Includes were collected before names, so the two groups have to be merged by line. std::sort
    // isn't stable, so the order of findings on one line is not fixed.
    std::sort(found.begin(), found.end(),
              [](const BannedCall& a, const BannedCall& b) { return a.nLine < b.nLine; });
    return found;
}

// The extension is compared exactly, including case and the leading dot.
bool IsCheckedSource(const std::filesystem::path& path) {
    static const std::array<std::string_view, 9> kExt = {".c", ".cc", ".cpp", ".cxx", ".h",
                                                         ".hh", ".hpp", ".hxx", ".inl"};
    const std::string ext = path.extension().string();
    return std::find(kExt.begin(), kExt.end(), ext) != kExt.end();
}

std::vector<BannedCall> ScanTree(const std::filesystem::path& root, std::size_t* pFilesScanned) {
    namespace fs = std::filesystem;
    std::vector<BannedCall> found;
    std::size_t nFiles = 0;
    std::error_code ec;
    // Errors go to ec instead of being thrown. A root that can't be opened, or a failing step
    // later on, ends the loop with what was found so far.
    fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec);
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const fs::path rel = it->path().lexically_relative(root);
        if (it->is_directory()) {
            const std::string name = it->path().filename().string();
            // Depth 0 is a direct child of root. Only there are "platform" and names starting with
            // "build" left out, so engine/platform would still be read; folders starting with a
            // dot are skipped at any depth.
            const bool bTopLevel = it.depth() == 0;
            if (name.starts_with(".") || (bTopLevel && (name == "platform" || name.starts_with("build"))))
                it.disable_recursion_pending();
            continue;
        }
        if (!it->is_regular_file() || !IsCheckedSource(it->path())) continue;
        // Binary mode keeps the bytes as stored. This stream is itself a banned form, but it
        // stands below platform/, which the scan leaves out.
        std::ifstream in(it->path(), std::ios::binary);
        // The extra brackets around the first argument keep the line from being read as a function
        // declaration.
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ++nFiles;
        // generic_string uses forward slashes, so reported paths look the same on every system.
        auto calls = FindBannedCalls(rel.generic_string(), text);
        found.insert(found.end(), calls.begin(), calls.end());
    }
    // Directory iteration has no fixed order, so without this sort the report could differ between
    // runs.
    std::sort(found.begin(), found.end(), [](const BannedCall& a, const BannedCall& b) {
        return a.file != b.file ? a.file < b.file : a.nLine < b.nLine;
    });
    if (pFilesScanned) *pFilesScanned = nFiles;
    return found;
}

}  // namespace platform::tools
