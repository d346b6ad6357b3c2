/*
 * Turns an argument list into a command line and a command line back into arguments. Building
 * starts at argv[1], so the program name is not part of the result, while splitting returns
 * whatever the line holds, a program name included. Both sides share one rule: backslashes are
 * special only when a double quote follows them.
 */
#include <kv/cmdline/CommandLine.h>

#include <cstring>
#include <utility>

namespace {

// An empty argument needs quotes because it would otherwise vanish between two blanks. Backslashes
// alone need none, since no quote follows them.
bool NeedsQuotes(const char* szArg) {
    return szArg[0] == '\0' || std::strpbrk(szArg, " \t\"") != nullptr;
}

// Backslashes are counted and held back until the next character shows whether they must be
// doubled. The argument a\"b has one before its quote, so 1 * 2 + 1 = 3 are written, followed by
// the quote.
void AppendQuoted(std::string& line, const char* szArg) {
    line += '"';
    std::size_t nBackslashes = 0;
    for (const char* p = szArg; *p; ++p) {
        if (*p == '\\') {
            ++nBackslashes;
            continue;
        }
        if (*p == '"') {
            // Backslashes before a quote are escapes: double them, then escape the quote.
            line.append(nBackslashes * 2 + 1, '\\');
            line += '"';
        } else {
            line.append(nBackslashes, '\\');
            line += *p;
        }
        nBackslashes = 0;
    }
    // The closing quote follows: trailing backslashes are doubled so it is not escaped.
    line.append(nBackslashes * 2, '\\');
    line += '"';
}

}  // namespace

std::string platform::app::BuildCommandLine(int argc, const char* const* argv) {
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (argv[i] == nullptr) break;
        if (i > 1) line += ' ';
        if (NeedsQuotes(argv[i]))
            AppendQuoted(line, argv[i]);
        else
            line += argv[i];
    }
    return line;
}

std::vector<std::string> platform::app::SplitCommandLine(std::string_view line) {
    std::vector<std::string> args;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i >= line.size()) break;
        std::string arg;
        bool bQuoted = false;
        while (i < line.size()) {
            const char c = line[i];
            if (!bQuoted && (c == ' ' || c == '\t')) break;
            if (c == '\\') {
                // Three backslashes and a quote give n = 3: one backslash is kept (3 / 2), and the
                // odd count makes the quote literal.
                std::size_t n = 0;
                while (i < line.size() && line[i] == '\\') ++n, ++i;
                if (i < line.size() && line[i] == '"') {
                    arg.append(n / 2, '\\');
                    if (n % 2)
                        arg += '"';
                    else
                        bQuoted = !bQuoted;
                    ++i;
                } else {
                    arg.append(n, '\\');
                }
                continue;
            }
            if (c == '"')
                bQuoted = !bQuoted;
            else
                arg += c;
            ++i;
        }
        // Stored even when empty, so a bare pair of quotes yields an empty argument. An unclosed
        // quote runs to the end of the line.
        args.push_back(std::move(arg));
    }
    return args;
}
