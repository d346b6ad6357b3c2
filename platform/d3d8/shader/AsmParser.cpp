// The syntax of shader text: comments (';', '//', '/* */'), the version line, def, phase, and
// instructions with result modifiers, co-issue '+', register names, relative constants, source
// modifiers and swizzles. The rules of each version are CheckShaderIr's.
#include "shader/ShaderOps.h"

#include <kv/d3d8/AsmParser.h>

#include <charconv>
#include <cmath>
#include <vector>

namespace platform::d3d {
namespace {

// Folds ASCII letters by hand, so the result does not depend on the C locale.
std::string Lower(std::string s) {
    for (char& ch : s)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    return s;
}

// Also drops a trailing carriage return, which is how lines ending in CR LF are accepted: Parse
// splits at the line feed alone.
std::string Trim(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r')) --b;
    return s.substr(a, b - a);
}

std::string NoSpaces(const std::string& s) {
    std::string out;
    for (char ch : s)
        if (ch != ' ' && ch != '\t') out += ch;
    return out;
}

// Splits at commas outside square brackets and trims the pieces. Empty pieces are kept so that
// callers can report them: "r0,,r1" gives three parts, and an empty string gives one empty part.
std::vector<std::string> SplitCommas(const std::string& s) {
    std::vector<std::string> parts;
    std::string cur;
    int depth = 0;
    for (char ch : s) {
        if (ch == '[') ++depth;
        if (ch == ']') --depth;
        if (ch == ',' && depth == 0) {
            parts.push_back(Trim(cur));
            cur.clear();
        } else {
            cur += ch;
        }
    }
    parts.push_back(Trim(cur));
    return parts;
}

// A decimal number, without the locale; false for anything else or a non-finite value.
bool ParseFloat(const std::string& s, float& f, bool& bFinite) {
    // The sign is taken off by hand because std::from_chars does not accept a leading '+'. A
    // result of true with bFinite false means that the text is a number but f was not set.
    bFinite = true;
    const char* p = s.data();
    const char* e = p + s.size();
    bool bNeg = false;
    if (p < e && (*p == '-' || *p == '+')) {
        bNeg = *p == '-';
        ++p;
    }
    // from_chars would take a '-' of its own, so without this test "--1" would pass as a number.
    if (p == e || *p == '-' || *p == '+') return false;
    double d = 0;
    const auto r = std::from_chars(p, e, d, std::chars_format::general);
    if (r.ec == std::errc::result_out_of_range) {
        bFinite = false;
        return true;
    }
    // Text left over after the number, as in "1.0f", makes the whole operand invalid.
    if (r.ec != std::errc() || r.ptr != e) return false;
    // from_chars also reads "inf" and "nan", which end up here. The bound is the largest finite
    // float, so the narrowing below cannot overflow.
    if (!std::isfinite(d) || std::fabs(d) > 3.4028234663852886e38) {
        bFinite = false;
        return true;
    }
    f = static_cast<float>(bNeg ? -d : d);
    return true;
}

// Reads one to three decimal digits, so n is at most 999 and cannot overflow. Whether the register
// exists is left to the callers, who must check the range before narrowing the index to a byte.
bool ParseIndex(const char* p, const char* e, int& n) {
    if (p == e || e - p > 3) return false;
    n = 0;
    for (; p < e; ++p) {
        if (*p < '0' || *p > '9') return false;
        n = n * 10 + (*p - '0');
    }
    return true;
}

// Maps both letter sets to 0..3 and returns -1 for anything else. bRgba is only ever set, never
// cleared, so the caller passes a fresh false for each letter to learn which set it came from.
int ComponentOf(char ch, bool& bRgba) {
    switch (ch) {
        case 'x':
            return 0;
        case 'y':
            return 1;
        case 'z':
            return 2;
        case 'w':
            return 3;
        case 'r':
            bRgba = true;
            return 0;
        case 'g':
            bRgba = true;
            return 1;
        case 'b':
            bRgba = true;
            return 2;
        case 'a':
            bRgba = true;
            return 3;
        default:
            return -1;
    }
}

// Register name and index at the start of s ("r3", "c[a0.x + 2]", "opos", "ot1"); the rest of s
// (modifiers and swizzle) is left in *pRest. Returns an empty string or a message.
std::string ParseRegister(const std::string& s, ERegType& type, int& index, bool& bRelative,
                          std::string& rest) {
    bRelative = false;
    struct CName {
        const char* sz;
        ERegType type;
        int fixed;  // -1: a number follows
    };
    // No name here is a prefix of another, so at most one entry can match and the order of the
    // table does not matter.
    static const CName kNames[] = {
        {"opos", ERegType::RastOut, 0}, {"ofog", ERegType::RastOut, 1},  {"opts", ERegType::RastOut, 2},
        {"od", ERegType::AttrOut, -1},  {"ot", ERegType::TexCrdOut, -1}, {"a", ERegType::Addr, -1},
        {"r", ERegType::Temp, -1},      {"v", ERegType::Input, -1},      {"c", ERegType::Const, -1},
        {"t", ERegType::Texture, -1},
    };
    for (const CName& n : kNames) {
        const size_t len = std::char_traits<char>::length(n.sz);
        // A string shorter than the name compares unequal, so short input just falls through to
        // the next entry.
        if (s.compare(0, len, n.sz) != 0) continue;
        type = n.type;
        size_t pos = len;
        if (n.fixed >= 0) {
            index = n.fixed;
        } else if (type == ERegType::Const && pos < s.size() && s[pos] == '[') {
            // Spaces must already be gone: terms are compared exactly, and "a0.x + 2" would fail
            // where "a0.x+2" passes.
            const size_t close = s.find(']', pos);
            if (close == std::string::npos) return "missing ']'";
            std::string inner = s.substr(pos + 1, close - pos - 1);
            index = 0;
            // The terms between '+' signs may come in any order. Numbers add up and a0.x sets
            // bRelative: "c[a0.x+2]" gives index 2, relative, while "c[3+4]" is plain c7. Empty
            // brackets yield one empty term, which ParseIndex refuses.
            for (const std::string& term : [&] {
                     std::vector<std::string> t;
                     size_t a = 0;
                     for (size_t i = 0; i <= inner.size(); ++i)
                         if (i == inner.size() || inner[i] == '+') {
                             t.push_back(inner.substr(a, i - a));
                             a = i + 1;
                         }
                     return t;
                 }()) {
                if (term == "a0.x") {
                    if (bRelative) return "a0.x given twice";
                    bRelative = true;
                } else if (int v = 0; ParseIndex(term.data(), term.data() + term.size(), v)) {
                    index += v;
                } else {
                    return "bad relative address '" + inner + "'";
                }
            }
            pos = close + 1;
        } else {
            size_t end = pos;
            while (end < s.size() && s[end] >= '0' && s[end] <= '9') ++end;
            // A name with no digits, such as "r", reaches ParseIndex with an empty range and is
            // refused here.
            if (!ParseIndex(s.data() + pos, s.data() + end, index)) return "bad register '" + s + "'";
            pos = end;
        }
        // What follows the register goes back to the caller uninterpreted: "r0_bx2.a" leaves
        // "_bx2.a".
        rest = s.substr(pos);
        return {};
    }
    return "unknown register '" + s + "'";
}

}  // namespace

// The text is not copied, so it must outlive the calls to Parse. It needs no terminating zero, as
// the length bounds the reading.
AsmParser::AsmParser(const char* szFile, const char* pText, size_t nBytes)
    : m_file(szFile ? szFile : "shader"), m_pText(pText), m_nBytes(nBytes) {}

// Returns false so that a caller can report and leave in one statement. The message has the form
// "shader(12): error: empty operand".
bool AsmParser::Fail(int nLine, const std::string& text) {
    m_error = m_file + "(" + std::to_string(nLine) + "): error: " + text;
    return false;
}

// Resets its state first, so one parser can run more than once. Each line has its comments
// removed, is trimmed and lowercased, and then goes to ParseLine; the first error ends the parse.
// The rules that need the whole program are checked last, by CheckShaderIr. After a failure ir may
// hold a partial program.
bool AsmParser::Parse(CShaderIr& ir) {
    ir = CShaderIr{};
    m_error.clear();
    m_bVersionSeen = false;
    m_nPhase = 1;
    if (m_nBytes > kMaxShaderTextBytes) return Fail(1, "file larger than 64 KiB");
    if (!m_pText && m_nBytes) return Fail(1, "no text");
    bool bInBlock = false;
    int nLine = 0;
    size_t pos = 0;
    while (pos < m_nBytes || (pos == 0 && m_nBytes == 0)) {
        ++nLine;
        size_t end = pos;
        while (end < m_nBytes && m_pText[end] != '\n') ++end;
        if (end - pos > kMaxShaderLineChars) return Fail(nLine, "line longer than 1024 characters");
        std::string raw(m_pText + pos, end - pos);
        pos = end + 1;
        // Comments go first; what is left is one statement or nothing.
        std::string line;
        // bInBlock outlives the line, so a block comment may span several. Inside one, ';' and
        // '//' have no meaning.
        for (size_t i = 0; i < raw.size(); ++i) {
            if (bInBlock) {
                if (raw.compare(i, 2, "*/") == 0) {
                    bInBlock = false;
                    ++i;
                }
                continue;
            }
            if (raw[i] == ';' || raw.compare(i, 2, "//") == 0) break;
            if (raw.compare(i, 2, "/*") == 0) {
                bInBlock = true;
                ++i;
                line += ' ';
                continue;
            }
            if (raw[i] == '\0') return Fail(nLine, "not shader text");
            line += raw[i];
        }
        // Tested after the comments are removed, so a '#' inside a comment is harmless.
        if (line.find('#') != std::string::npos) return Fail(nLine, "'#' lines are not accepted");
        // Everything after this point compares against lowercase names, so source text may use
        // either case.
        line = Lower(Trim(line));
        if (!line.empty() && !ParseLine(line, nLine, ir)) return false;
        if (m_nBytes == 0) break;
    }
    if (!m_bVersionSeen) return Fail(nLine, "missing version line");
    // A ps.1.4 program with no phase marker belongs wholly to the second phase. The instructions
    // were tagged 1 while parsing, because a marker might still have followed.
    if (ir.version == kPixelShader14 && !ir.phaseMarker)
        for (CShaderInstr& in : ir.instrs) in.phase = 2;
    // A check that names no line leaves 0 here, and the error is then reported on the last line of
    // the text.
    int nCheckLine = 0;
    std::string text;
    if (!CheckShaderIr(ir, &nCheckLine, &text)) return Fail(nCheckLine ? nCheckLine : nLine, text);
    return true;
}

// Sorts one cleaned, non-empty line into version, def, phase or instruction. The version must come
// first because the other three consult ir.version.
bool AsmParser::ParseLine(std::string& line, int nLine, CShaderIr& ir) {
    const size_t sp = line.find_first_of(" \t");
    const std::string head = line.substr(0, sp);
    const std::string args = sp == std::string::npos ? std::string() : Trim(line.substr(sp));
    static const struct {
        const char* sz;
        DWORD version;
    } kVersions[] = {{"vs.1.1", kVertexShader11},
                     {"ps.1.1", kPixelShader11},
                     {"ps.1.2", kPixelShader11 + 1},
                     {"ps.1.3", kPixelShader11 + 2},
                     {"ps.1.4", kPixelShader14}};
    // The version is matched as one whole word, so a form such as "vs.1.1x" falls through to the
    // unsupported-version error below.
    for (const auto& v : kVersions) {
        if (head != v.sz) continue;
        if (m_bVersionSeen) return Fail(nLine, "second version line");
        if (!args.empty()) return Fail(nLine, "unexpected text after the version");
        m_bVersionSeen = true;
        ir.version = v.version;
        return true;
    }
    if (head.size() >= 3 && (head.compare(0, 3, "vs.") == 0 || head.compare(0, 3, "ps.") == 0))
        return Fail(nLine, "unsupported version '" + head + "'");
    if (!m_bVersionSeen) return Fail(nLine, "the version line must come first");
    if (head == "def") return ParseDef(args, nLine, ir);
    if (head == "phase") {
        if (ir.version != kPixelShader14) return Fail(nLine, "phase needs ps.1.4");
        if (ir.phaseMarker) return Fail(nLine, "second phase marker");
        if (!args.empty()) return Fail(nLine, "phase takes no operands");
        ir.phaseMarker = 1;
        // Instructions parsed from here on are tagged with phase 2.
        m_nPhase = 2;
        return true;
    }
    return ParseInstruction(line, nLine, ir);
}

// Handles "def c0, 1, 0, 0, 1": a register and four numbers, hence five parts. The checks run
// before the definition is stored, so a refused one never reaches ir.defs.
bool AsmParser::ParseDef(const std::string& args, int nLine, CShaderIr& ir) {
    const std::vector<std::string> parts = SplitCommas(args);
    if (parts.size() != 5) return Fail(nLine, "def takes a register and four numbers");
    CShaderDef d;
    ERegType type;
    int index = 0;
    bool bRelative = false;
    std::string rest;
    const std::string reg = NoSpaces(parts[0]);
    if (std::string why = ParseRegister(reg, type, index, bRelative, rest); !why.empty())
        return Fail(nLine, why);
    // "c[5]" passes as a plain c5, but an address register, a swizzle or a modifier is refused.
    if (type != ERegType::Const || bRelative || !rest.empty()) return Fail(nLine, "def names a c register");
    // The range is tested while index is still an int; narrowing first could turn a large number
    // into a valid-looking register.
    if (index >= RegisterCount(ir.version, ERegType::Const))
        return Fail(nLine, "register c" + std::to_string(index) + " out of range");
    d.index = static_cast<uint8_t>(index);
    for (int i = 0; i < 4; ++i) {
        bool bFinite = true;
        if (!ParseFloat(NoSpaces(parts[i + 1]), d.value[i], bFinite))
            return Fail(nLine, "bad number '" + parts[i + 1] + "'");
        if (!bFinite) return Fail(nLine, "number is not finite");
    }
    // One definition per register is allowed, so a later search by index has a single answer.
    for (const CShaderDef& old : ir.defs)
        if (old.index == d.index) return Fail(nLine, "def of c" + std::to_string(index) + " given twice");
    // Pixel shader constants are limited to -1..1, so a literal outside that range is an error
    // instead of being clamped silently.
    if (ir.IsPixel())
        for (float f : d.value)
            if (f < -1.0f || f > 1.0f) return Fail(nLine, "pixel shader def value outside [-1, 1]");
    ir.defs.push_back(d);
    return true;
}

// Parses an opcode with its suffixes, then a destination, then the sources. The instruction is
// built in a local and appended at the end, so an error adds nothing to ir.instrs.
bool AsmParser::ParseInstruction(const std::string& line, int nLine, CShaderIr& ir) {
    if (ir.instrs.size() >= 512) return Fail(nLine, "too many instructions");
    CShaderInstr in;
    // The line number is kept in 16 bits for later messages and sticks at 65535 rather than
    // wrapping.
    in.line = static_cast<uint16_t>(nLine > 65535 ? 65535 : nLine);
    // Phases exist in ps.1.4 alone; other versions store 0.
    in.phase = static_cast<uint8_t>(ir.version == kPixelShader14 ? m_nPhase : 0);
    std::string text = line;
    // Parse passes no empty lines, so text[0] exists. Both "+mov" and "+ mov" are accepted.
    if (text[0] == '+') {
        in.coissue = 1;
        text = Trim(text.substr(1));
    }
    const size_t sp = text.find_first_of(" \t");
    std::string op = text.substr(0, sp);
    const std::string args = sp == std::string::npos ? std::string() : Trim(text.substr(sp));
    // Result modifiers follow the opcode: mul_x2_sat.
    std::vector<std::string> mods;
    // Each pass cuts the first suffix out of op. For "mul_x2_sat" the first pass stores "x2" and
    // leaves "mul_sat"; the second stores "sat" and leaves "mul", which is the name looked up
    // below.
    for (size_t u = op.find('_'); u != std::string::npos; u = op.find('_')) {
        const size_t next = op.find('_', u + 1);
        mods.push_back(op.substr(u + 1, next == std::string::npos ? std::string::npos : next - u - 1));
        op = op.substr(0, u) + (next == std::string::npos ? std::string() : op.substr(next));
    }
    int opIndex = -1;
    for (int i = 0; i < static_cast<int>(EShaderOp::Count); ++i)
        if (op == OpInfo(static_cast<EShaderOp>(i)).szName) opIndex = i;
    if (opIndex < 0) {
        // These names get a message of their own, so that the author of a shader can tell a
        // refused instruction from a misspelt one.
        static const char* const kRejected[] = {"texbem",     "texbeml",    "texm3x2pad",  "texm3x2tex",
                                                "texm3x3pad", "texm3x3tex", "texm3x3spec", "texm3x3vspec",
                                                "texreg2ar",  "texreg2gb",  "texreg2rgb",  "texm3x2depth",
                                                "texm3x3",    "texdp3",     "texdp3tex"};
        for (const char* r : kRejected)
            if (op == r) return Fail(nLine, op + " is not offered");
        return Fail(nLine, "unknown instruction '" + op + "'");
    }
    in.op = static_cast<EShaderOp>(opIndex);
    const COpInfo& info = OpInfo(in.op);
    if (!(info.versions & VersionBit(ir.version)))
        return Fail(nLine, op + " is not an instruction of this version");
    for (const std::string& m : mods) {
        if (m == "sat") {
            if (in.dst.saturate) return Fail(nLine, "_sat given twice");
            in.dst.saturate = 1;
            continue;
        }
        // The scale is kept as a power of two: _x4 is 2 (times 4) and _d2 is -1 (half).
        int shift = 0;
        if (m == "x2")
            shift = 1;
        else if (m == "x4")
            shift = 2;
        else if (m == "x8")
            shift = 3;
        else if (m == "d2")
            shift = -1;
        else if (m == "d4")
            shift = -2;
        else if (m == "d8")
            shift = -3;
        else
            return Fail(nLine, "unknown result modifier '_" + m + "'");
        // Every scale suffix has a non-zero shift, so a non-zero value here means that one was
        // already given. _sat may stand beside a scale, in either order.
        if (in.dst.shift) return Fail(nLine, "two scale modifiers");
        in.dst.shift = static_cast<int8_t>(shift);
    }
    const std::vector<std::string> parts = args.empty() ? std::vector<std::string>() : SplitCommas(args);
    // One operand is the destination and the rest are sources; nop has neither.
    const size_t nWanted = in.op == EShaderOp::Nop ? 0 : static_cast<size_t>(info.nSrc) + 1;
    if (parts.size() != nWanted)
        return Fail(nLine, op + " takes " + std::to_string(nWanted) + " operand" + (nWanted == 1 ? "" : "s"));
    for (size_t k = 0; k < parts.size(); ++k) {
        // Spaces inside an operand carry no meaning and would break the exact matching in
        // ParseRegister.
        std::string s = NoSpaces(parts[k]);
        if (s.empty()) return Fail(nLine, "empty operand");
        ERegType type;
        int index = 0;
        bool bRelative = false;
        std::string rest;
        if (k == 0) {
            if (std::string why = ParseRegister(s, type, index, bRelative, rest); !why.empty())
                return Fail(nLine, why);
            if (bRelative) return Fail(nLine, "a destination cannot be addressed relatively");
            // Must come before the cast to a byte, or r256 would turn into r0.
            if (index > 255) return Fail(nLine, "register out of range");
            in.dst.type = type;
            in.dst.index = static_cast<uint8_t>(index);
            // With no suffix the mask keeps the default it has in a new CShaderInstr.
            if (!rest.empty()) {
                // A mask is a dot and one to four letters, so two to five characters.
                if (rest[0] != '.' || rest.size() < 2 || rest.size() > 5)
                    return Fail(nLine, "bad write mask '" + rest + "'");
                bool bRgba = false, bXyzw = false;
                uint8_t mask = 0;
                int last = -1;
                for (size_t i = 1; i < rest.size(); ++i) {
                    bool bIsRgba = false;
                    const int c = ComponentOf(rest[i], bIsRgba);
                    // Letters must rise in x, y, z, w order without repeats: ".xz" gives bits 0
                    // and 2, mask 5, while ".zx" and ".xx" are refused.
                    if (c < 0 || c <= last) return Fail(nLine, "bad write mask '" + rest + "'");
                    (bIsRgba ? bRgba : bXyzw) = true;
                    mask = static_cast<uint8_t>(mask | (1u << c));
                    last = c;
                }
                // The two letter sets may not be mixed, so ".xg" is an error although its
                // components are in order.
                if (bRgba && bXyzw) return Fail(nLine, "bad write mask '" + rest + "'");
                in.dst.mask = mask;
            }
            continue;
        }
        // Operand 0 is the destination, so source numbers lag the operand numbers by one.
        CSrcReg& src = in.src[k - 1];
        bool bNeg = false, bComp = false;
        // The prefixes come off before the register is read. '-' is tested first, so "-1-r0"
        // reaches the next test with bNeg set and is refused.
        if (s[0] == '-') {
            bNeg = true;
            s = s.substr(1);
        }
        if (s.compare(0, 2, "1-") == 0) {
            if (bNeg) return Fail(nLine, "bad source modifier");
            bComp = true;
            s = s.substr(2);
        }
        if (std::string why = ParseRegister(s, type, index, bRelative, rest); !why.empty())
            return Fail(nLine, why);
        // The index of a relative operand is the constant offset beside a0.x, so it gets its own
        // message. As above, the test precedes the narrowing.
        if (index > 255)
            return Fail(nLine,
                        bRelative ? RelativeOffsetOutOfRange(index) : std::string("register out of range"));
        src.type = type;
        src.index = static_cast<uint8_t>(index);
        src.relative = bRelative ? 1 : 0;
        ESrcMod mod = bComp ? ESrcMod::Comp : bNeg ? ESrcMod::Neg : ESrcMod::None;
        // Splits the modifier from the swizzle. For "-r0_bx2.a", rest is "_bx2.a": m becomes
        // "bx2", rest becomes ".a", and the leading '-' selects Bx2Neg.
        if (rest.size() > 1 && rest[0] == '_') {
            const size_t dot = rest.find('.');
            const std::string m = rest.substr(1, dot == std::string::npos ? std::string::npos : dot - 1);
            rest = dot == std::string::npos ? std::string() : rest.substr(dot);
            if (bComp) return Fail(nLine, "1- takes no other modifier");
            // A leading '-' combines with _bias, _bx2 and _x2 but not with the divides, where it
            // falls through to the error. Both letter sets name the divides: _db equals _dz and
            // _da equals _dw.
            if (m == "bias")
                mod = bNeg ? ESrcMod::BiasNeg : ESrcMod::Bias;
            else if (m == "bx2")
                mod = bNeg ? ESrcMod::Bx2Neg : ESrcMod::Bx2;
            else if (m == "x2")
                mod = bNeg ? ESrcMod::X2Neg : ESrcMod::X2;
            else if ((m == "dz" || m == "db") && !bNeg)
                mod = ESrcMod::Dz;
            else if ((m == "dw" || m == "da") && !bNeg)
                mod = ESrcMod::Dw;
            else
                return Fail(nLine, "unknown source modifier '_" + m + "'");
        }
        src.mod = mod;
        if (!rest.empty()) {
            // Unlike a write mask, a swizzle may repeat letters and list them in any order.
            if (rest[0] != '.' || rest.size() < 2 || rest.size() > 5)
                return Fail(nLine, "bad swizzle '" + rest + "'");
            bool bRgba = false, bXyzw = false;
            int comps[4];
            const size_t n = rest.size() - 1;
            for (size_t i = 0; i < n; ++i) {
                bool bIsRgba = false;
                comps[i] = ComponentOf(rest[i + 1], bIsRgba);
                if (comps[i] < 0) return Fail(nLine, "bad swizzle '" + rest + "'");
                (bIsRgba ? bRgba : bXyzw) = true;
            }
            if (bRgba && bXyzw) return Fail(nLine, "bad swizzle '" + rest + "'");
            // A short swizzle repeats its last letter: ".xy" reads x, y, y, y and ".a" reads a
            // four times.
            for (size_t i = n; i < 4; ++i) comps[i] = comps[n - 1];
            // Two bits per component, the first in the lowest bits. ".xyzw" packs to 0xE4, and
            // ".xyw", widened to x, y, w, w, packs to 0xF4; the GLSL generator compares against
            // both values.
            src.swizzle =
                static_cast<uint8_t>(comps[0] | (comps[1] << 2) | (comps[2] << 4) | (comps[3] << 6));
        }
    }
    if (in.op == EShaderOp::Tex || in.op == EShaderOp::Texcoord || in.op == EShaderOp::Texkill ||
        in.op == EShaderOp::Texdepth)
        in.nSrc = 0;
    else
        in.nSrc = info.nSrc;
    ir.instrs.push_back(in);
    return true;
}

}  // namespace platform::d3d
