/*
 * Turns a manifest text into folders and links, then checks a source tree against them and returns
 * the faults as text. Checker gives each manifest folder an index in m_units. The #include lines
 * found by ScanUnit and the links read by CheckLink both end in CheckUse, which reports a broken
 * rule at once but stores a use between libraries of one floor in m_edges, since that is wrong
 * only as part of a cycle. FindCycles therefore has to run after all includes and links have been
 * seen.
 */
#include <kv/tools/FloorCheck.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <sstream>

namespace platform::tools {
namespace {

namespace fs = std::filesystem;

// Keeps empty fields, so n separators give n + 1 fields and an empty line gives one empty field;
// callers can read the first field without a size check. The views point into the caller's text
// and live no longer than it does.
std::vector<std::string_view> SplitFields(std::string_view line, char cSep) {
    std::vector<std::string_view> fields;
    std::size_t nStart = 0;
    while (true) {
        const std::size_t nEnd = line.find(cSep, nStart);
        fields.push_back(
            line.substr(nStart, nEnd == std::string_view::npos ? std::string_view::npos : nEnd - nStart));
        if (nEnd == std::string_view::npos) break;
        nStart = nEnd + 1;
    }
    return fields;
}

bool IsSourceFile(const fs::path& path) {
    static constexpr std::string_view kExtensions[] = {".h", ".hpp", ".inl", ".c", ".cc", ".cpp"};
    const std::string ext = path.extension().string();
    return std::find(std::begin(kExtensions), std::end(kExtensions), ext) != std::end(kExtensions);
}

struct IncludeLine {
    int nLine = 0;
    bool bQuoted = false;
    std::string name;
};

// The #include lines of a text; a line inside a block comment still counts, which only makes
// the check stricter.
std::vector<IncludeLine> FindIncludes(const std::string& text) {
    std::vector<IncludeLine> found;
    std::istringstream in(text);
    std::string line;
    int nLine = 0;
    while (std::getline(in, line)) {
        ++nLine;
        std::size_t i = line.find_first_not_of(" \t");
        if (i == std::string::npos || line[i] != '#') continue;
        // Blanks may stand on both sides of the word, as in "#  include <a.h>". A macro name, or a
        // longer word such as include_next, shows no quote or bracket at the next place and is
        // dropped below.
        i = line.find_first_not_of(" \t", i + 1);
        if (i == std::string::npos || line.compare(i, 7, "include") != 0) continue;
        i = line.find_first_not_of(" \t", i + 7);
        if (i == std::string::npos || (line[i] != '"' && line[i] != '<')) continue;
        const char cClose = line[i] == '"' ? '"' : '>';
        const std::size_t nEnd = line.find(cClose, i + 1);
        if (nEnd == std::string::npos) continue;
        found.push_back({nLine, cClose == '"', line.substr(i + 1, nEnd - i - 1)});
    }
    return found;
}

// One library of the check: a folder with its floor and the files that belong to it.
struct Unit {
    // Points into the manifest given to Checker, which has to outlive it.
    const FloorFolder* pFolder = nullptr;
    std::string name;  // its libraries joined by '/'
};

// An include or link of one unit from another, kept as the evidence of a same-floor edge.
struct Edge {
    std::size_t nTo = 0;
    std::string where;  // "file:line" or "link"
};

class Checker {
public:
    Checker(const fs::path& root, const FloorManifest& manifest) : m_root(root) {
        for (const FloorFolder& folder : manifest.folders) {
            Unit unit{&folder, {}};
            for (const std::string& lib : folder.libs) unit.name += (unit.name.empty() ? "" : "/") + lib;
            if (unit.name.empty()) unit.name = folder.path;
            // m_units.size() is the index this unit is about to get, so both maps have to be
            // filled before the push_back below.
            for (const std::string& lib : folder.libs) m_libUnit[lib] = m_units.size();
            m_folderUnit[folder.path] = m_units.size();
            m_units.push_back(std::move(unit));
            std::error_code ec;
            if (fs::is_directory(root / folder.path / "include", ec))
                m_includeRoots.push_back(root / folder.path / "include");
        }
        m_edges.resize(m_units.size());
    }

    // Missing floors are reported first because CheckUse passes over such units in silence and
    // relies on this report. The list of faults is moved out at the end, so one Checker serves one
    // run.
    std::vector<std::string> Run(const FloorManifest& manifest) {
        for (const Unit& unit : m_units)
            if (unit.pFolder->nFloor < 0)
                Report(unit.pFolder->path + "/CMakeLists.txt: " + unit.name +
                       " states no floor: call kv_floor(N) with its floor from the floor table");
        for (std::size_t i = 0; i < m_units.size(); ++i) ScanUnit(i);
        for (const FloorLink& link : manifest.links) CheckLink(link);
        FindCycles();
        return std::move(m_faults);
    }

private:
    // A library that links another both publicly and through an interface is reported once.
    void Report(std::string fault) {
        if (m_reported.insert(fault).second) m_faults.push_back(std::move(fault));
    }

    int FloorOf(std::size_t nUnit) const { return m_units[nUnit].pFolder->nFloor; }

    // The unit owning a file of the tree: the folder of the manifest that is its longest prefix.
    std::optional<std::size_t> OwnerOf(const std::string& rel) const {
        // Each round cuts off the last path part, so the deepest folder is tried first:
        // "ui/toolkit/console/Dialog.h" is looked up as "ui/toolkit/console" before "ui/toolkit".
        // A file in no folder of the manifest runs out of slashes and has no owner.
        std::string dir = rel;
        while (true) {
            const std::size_t nSlash = dir.rfind('/');
            if (nSlash == std::string::npos) return std::nullopt;
            dir.resize(nSlash);
            const auto it = m_folderUnit.find(dir);
            if (it != m_folderUnit.end()) return it->second;
        }
    }

    // Tries the including file's folder (quoted names only), then the source root, then the
    // include/ folders in manifest order; the first regular file wins. The result is relative to
    // the root with '/' separators, the form OwnerOf looks up.
    std::optional<std::string> Resolve(const fs::path& fromDir, const IncludeLine& inc) const {
        std::vector<fs::path> candidates;
        if (inc.bQuoted) candidates.push_back(fromDir / inc.name);
        candidates.push_back(m_root / inc.name);
        for (const fs::path& dir : m_includeRoots) candidates.push_back(dir / inc.name);
        for (const fs::path& candidate : candidates) {
            std::error_code ec;
            if (!fs::is_regular_file(candidate, ec)) continue;
            // Normalised first because OwnerOf goes by the text:
            // "engine/math/../texture/Texture.h" would count as part of engine/math, but becomes
            // "engine/texture/Texture.h".
            const std::string rel = candidate.lexically_normal().lexically_relative(m_root).generic_string();
            if (rel.empty() || rel.starts_with("..")) return std::nullopt;
            return rel;
        }
        return std::nullopt;
    }

    void ScanUnit(std::size_t nUnit) {
        const FloorFolder& folder = *m_units[nUnit].pFolder;
        const fs::path base = m_root / folder.path;
        std::error_code ec;
        fs::recursive_directory_iterator it(base, fs::directory_options::skip_permission_denied, ec);
        for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            const std::string rel = it->path().lexically_relative(m_root).generic_string();
            if (it->is_directory()) {
                // Without this, ui/toolkit (floor 4) would also be charged with the includes of
                // ui/toolkit/console (floor 5). Folders whose names start with a dot are left out
                // as well.
                if (m_folderUnit.count(rel) != 0 || it->path().filename().string().starts_with("."))
                    it.disable_recursion_pending();  // a nested library is checked as its own unit
                continue;
            }
            if (!it->is_regular_file() || !IsSourceFile(it->path())) continue;
            // The + 1 takes the slash too: "engine/sound/tests/SoundTest.cpp" leaves
            // "tests/SoundTest.cpp". Only a tests/ folder directly below the library's folder
            // marks test code; one deeper down counts as part of the library.
            const std::string inFolder = rel.substr(folder.path.size() + 1);
            const bool bTest = inFolder.starts_with("tests/");
            std::ifstream in(it->path(), std::ios::binary);
            const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            for (const IncludeLine& inc : FindIncludes(text)) {
                const std::optional<std::string> target = Resolve(it->path().parent_path(), inc);
                if (!target) continue;
                const std::optional<std::size_t> owner = OwnerOf(*target);
                if (!owner || *owner == nUnit) continue;
                const std::string where = rel + ":" + std::to_string(inc.nLine);
                CheckUse(nUnit, *owner, bTest, where, "includes " + *target);
            }
        }
    }

    void CheckLink(const FloorLink& link) {
        const auto to = m_libUnit.find(link.to);
        if (to == m_libUnit.end()) return;  // a system or third-party library
        std::optional<std::size_t> from;
        if (link.bTest) {
            const auto it = m_folderUnit.find(link.from);
            if (it != m_folderUnit.end()) from = it->second;
        } else {
            const auto it = m_libUnit.find(link.from);
            if (it != m_libUnit.end()) from = it->second;
        }
        // Libraries of one folder form one unit, so links between them are not checked.
        if (!from || *from == to->second) return;
        const std::string where = m_units[*from].pFolder->path + "/CMakeLists.txt";
        CheckUse(*from, to->second, link.bTest, where,
                 std::string(link.bTest ? "tests link " : "links ") + link.to);
    }

    bool IsBelow(std::size_t nUnit, std::string_view top) const {
        const std::string& path = m_units[nUnit].pFolder->path;
        // The slash has to follow directly: "patcher/common" is below "patcher", but "patcher"
        // itself and "patchers/a" are not. The size test comes first and keeps the index in range.
        return path.size() > top.size() && path.starts_with(top) && path[top.size()] == '/';
    }

    // The patch programs stand apart from the client: a library below patcher/ uses only libraries
    // below platform/ and patcher/, and only patcher/, tools/, bench/ and fuzz/ use one below
    // patcher/. True when the use breaks the rule (then reported).
    bool BreaksApartRule(std::size_t nFrom, std::size_t nTo, const std::string& where,
                         const std::string& what) {
        // Goes by folder paths alone, so tests get no exception. Two units below patcher/ match
        // neither condition and go on to the floor comparison in CheckUse.
        const bool bFromPatcher = IsBelow(nFrom, "patcher");
        const bool bToPatcher = IsBelow(nTo, "patcher");
        if (bFromPatcher && !bToPatcher && !IsBelow(nTo, "platform")) {
            Report(where + ": " + m_units[nFrom].name + " (below patcher/) " + what + " of " +
                   m_units[nTo].name +
                   ": the patch programs stand apart and use platform/ and patcher/ alone");
            return true;
        }
        if (bToPatcher && !bFromPatcher && !IsBelow(nFrom, "tools") && !IsBelow(nFrom, "bench") &&
            !IsBelow(nFrom, "fuzz")) {
            Report(where + ": " + m_units[nFrom].name + " " + what + " of " + m_units[nTo].name +
                   " (below patcher/): the patch programs stand apart; only patcher/, tools/, bench/ and "
                   "fuzz/ use them");
            return true;
        }
        return false;
    }

    // The apart rule goes first and ends the check when broken, so a use that breaks both rules
    // gives one fault, not two.
    void CheckUse(std::size_t nFrom, std::size_t nTo, bool bTest, const std::string& where,
                  const std::string& what) {
        if (BreaksApartRule(nFrom, nTo, where, what)) return;
        const int nFromFloor = FloorOf(nFrom);
        const int nToFloor = FloorOf(nTo);
        if (nFromFloor < 0 || nToFloor < 0) return;  // already reported as a missing floor
        if (nToFloor > nFromFloor) {
            // A test of engine/sound (floor 3) may include tools/writers (floor 11) but not
            // ui/toolkit, whose floor 4 is above its own yet below kToolsFloor. A test on floor 1
            // fails the first bound and is reported.
            if (bTest && nFromFloor >= kFirstFloorUsingTools && nToFloor >= kToolsFloor) return;
            Report(where + ": " + m_units[nFrom].name + " (floor " + std::to_string(nFromFloor) + ") " +
                   what + " of " + m_units[nTo].name + " (floor " + std::to_string(nToFloor) +
                   "): includes and links go down");
            return;
        }
        // Not yet a fault on its own. Uses by tests leave no edge, so a test may include a library
        // of its floor that already uses the tested one.
        if (nToFloor == nFromFloor && !bTest) m_edges[nFrom].push_back({nTo, where});
    }

    // Tarjan's strongly connected components over the same-floor edges; each component of more
    // than one library is a cycle, reported with one path around it.
    void FindCycles() {
        const std::size_t n = m_units.size();
        // index holds the order of the first visit, -1 before it. low holds the smallest index
        // found so far that v can reach through libraries still on the stack.
        std::vector<int> index(n, -1), low(n, 0);
        std::vector<bool> onStack(n, false);
        std::vector<std::size_t> stack;
        int nNext = 0;
        std::function<void(std::size_t)> visit = [&](std::size_t v) {
            index[v] = low[v] = nNext++;
            stack.push_back(v);
            onStack[v] = true;
            for (const Edge& e : m_edges[v]) {
                if (index[e.nTo] < 0) {
                    visit(e.nTo);
                    low[v] = std::min(low[v], low[e.nTo]);
                } else if (onStack[e.nTo]) {
                    // Only a library still on the stack can lead back to v. One already popped
                    // belongs to a finished component, and its index would merge two components
                    // wrongly.
                    low[v] = std::min(low[v], index[e.nTo]);
                }
            }
            // When the two are equal, v is the first-visited member of its component and the
            // others lie above it on the stack. Otherwise v stays there for the earlier library it
            // can reach.
            if (low[v] != index[v]) return;
            std::set<std::size_t> component;
            std::size_t w = 0;
            do {
                w = stack.back();
                stack.pop_back();
                onStack[w] = false;
                component.insert(w);
            } while (w != v);
            // A lone library is no cycle: ScanUnit and CheckLink skip uses of the own unit, so no
            // edge leads back to its start.
            if (component.size() > 1) ReportCycle(component);
        };
        for (std::size_t v = 0; v < n; ++v)
            if (index[v] < 0) visit(v);
    }

    // If Sound.cpp:2 includes engine/texture and Back.cpp:1 includes engine/sound, the path grows
    // from kv_sound to kv_texture and the next edge returns to position 0. The text starts "cycle
    // on floor 3: kv_sound (engine/sound/Sound.cpp:2) -> kv_texture (engine/texture/Back.cpp:1) ->
    // kv_sound".
    void ReportCycle(const std::set<std::size_t>& component) {
        // Walk from the first library along edges inside the component until one repeats.
        const std::size_t nStart = *component.begin();
        std::vector<std::size_t> path{nStart};
        // evidence[i] is the place of the edge leaving path[i]. It is filled before the test for a
        // repeat, so both lists are equally long when the text is built.
        std::vector<std::string> evidence;
        std::map<std::size_t, std::size_t> seenAt{{nStart, 0}};
        std::size_t v = nStart;
        while (true) {
            const Edge* pNext = nullptr;
            // Any edge that stays in the component will do: each member has one, and as the
            // members are finite the walk has to meet a known library.
            for (const Edge& e : m_edges[v])
                if (component.count(e.nTo) != 0) {
                    pNext = &e;
                    break;
                }
            if (pNext == nullptr) return;  // cannot happen inside a component
            evidence.push_back(pNext->where);
            const auto seen = seenAt.find(pNext->nTo);
            if (seen != seenAt.end()) {
                std::string text = "cycle on floor " + std::to_string(FloorOf(v)) + ":";
                // Starting at the repeated library drops the way into the cycle: a walk A, B, C, B
                // is reported as B -> C -> B.
                for (std::size_t i = seen->second; i < path.size(); ++i)
                    text += " " + m_units[path[i]].name + " (" + evidence[i] + ") ->";
                text += " " + m_units[pNext->nTo].name +
                        ": libraries of one floor include each other in one order";
                Report(text);
                return;
            }
            seenAt[pNext->nTo] = path.size();
            path.push_back(pNext->nTo);
            v = pNext->nTo;
        }
    }

    fs::path m_root;
    std::vector<Unit> m_units;
    std::map<std::string, std::size_t> m_libUnit;
    std::map<std::string, std::size_t> m_folderUnit;
    std::vector<fs::path> m_includeRoots;
    std::vector<std::vector<Edge>> m_edges;
    std::vector<std::string> m_faults;
    std::set<std::string> m_reported;
};

}  // namespace

bool ParseFloorManifest(std::string_view text, FloorManifest& out, std::string& error) {
    FloorManifest parsed;
    int nLine = 0;
    for (std::string_view line : SplitFields(text, '\n')) {
        ++nLine;
        // With CRLF line ends the \r would otherwise become part of the last field, and so of a
        // library name.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) continue;
        const std::vector<std::string_view> f = SplitFields(line, '\t');
        const auto bad = [&] {
            error = "manifest line " + std::to_string(nLine) + ": " + std::string(line);
            return false;
        };
        // A folder without libraries still needs its last tab: "folder\ta\t3\t" has four fields,
        // while "folder\ta\t3" has three and is refused.
        if (f[0] == "folder" && f.size() == 4) {
            FloorFolder folder;
            // Stored without a trailing slash, because OwnerOf looks folders up in that form.
            folder.path = std::string(f[1]);
            while (folder.path.ends_with('/')) folder.path.pop_back();
            if (folder.path.empty()) return bad();
            if (f[2] != "-") {
                // At most three characters, all digits, so std::stoi below can neither throw nor
                // overflow. "-3" is refused here, while a lone "-" leaves nFloor at -1.
                if (f[2].empty() || f[2].size() > 3 ||
                    f[2].find_first_not_of("0123456789") != std::string_view::npos)
                    return bad();
                folder.nFloor = std::stoi(std::string(f[2]));
            }
            for (std::string_view lib : SplitFields(f[3], ';'))
                if (!lib.empty()) folder.libs.emplace_back(lib);
            parsed.folders.push_back(std::move(folder));
        } else if ((f[0] == "link" || f[0] == "testlink") && f.size() == 3 && !f[1].empty() &&
                   !f[2].empty()) {
            parsed.links.push_back({std::string(f[1]), std::string(f[2]), f[0] == "testlink"});
        } else {
            return bad();
        }
    }
    out = std::move(parsed);
    return true;
}

std::vector<std::string> CheckFloors(const std::filesystem::path& root, const FloorManifest& manifest) {
    Checker checker(root, manifest);
    return checker.Run(manifest);
}

}  // namespace platform::tools
