// The text form of the dialog templates.
#include <kv/mfc/DialogTemplate.h>
#include <kv/win32/Window.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <sstream>

namespace platform::mfc {
namespace {

// Limits sizes and positions alike, so a sum such as x + cx stays at 8192 or less.
constexpr long kMaxTemplateSide = 4096;
// The largest ID that fits the low 16 bits of wParam, where WM_COMMAND carries it.
constexpr long kMaxControlId = 65535;

// A whole decimal number in [lo, hi].
bool ParseTemplateNumber(const std::string& word, long lo, long hi, long& out) {
    // Six characters at most keep strtol far from overflow. A sign is accepted by strtol, so "-5"
    // is read as a number and then refused by the range.
    if (word.empty() || word.size() > 6) return false;
    char* end = nullptr;
    const long v = std::strtol(word.c_str(), &end, 10);
    // Anything left after the digits, as in "12px", refuses the word. out is written only on
    // success.
    if (*end != '\0' || v < lo || v > hi) return false;
    out = v;
    return true;
}

std::string LineError(int nLine, const std::string& text) {
    return "line " + std::to_string(nLine) + ": " + text;
}

}  // namespace

// Reads one item per line: first the dialog, then its controls. "dialog 320 200 visible" and
// "button 1 10 160 80 24 default" make a 320 by 200 dialog with a button whose rectangle is 10,
// 160, 90, 184. On failure error is set, and out may hold the part read so far.
bool ParseDialogTemplate(const char* pData, std::size_t nSize, DialogTemplate& out, std::string& error) {
    out = DialogTemplate{};
    if (!pData || nSize > kMaxDialogTemplateBytes) {
        error = "the template is missing or larger than 64 KiB";
        return false;
    }
    // Copies exactly nSize bytes, so the data needs no terminating zero.
    std::istringstream in(std::string(pData, nSize));
    std::string line;
    bool haveDialog = false;
    std::set<int> ids;
    for (int nLine = 1; std::getline(in, line); ++nLine) {
        // Splitting at white space also drops a carriage return at the end of a line.
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word;) w.push_back(word);
        // Empty lines and comments are skipped but still counted, so the line numbers in errors
        // match the text.
        if (w.empty() || w[0][0] == '#') continue;
        if (!haveDialog) {
            long cx = 0, cy = 0;
            if (w[0] != "dialog" || w.size() < 3 || !ParseTemplateNumber(w[1], 1, kMaxTemplateSide, cx) ||
                !ParseTemplateNumber(w[2], 1, kMaxTemplateSide, cy)) {
                error = LineError(nLine, "expected \"dialog width height [popup] [visible]\"");
                return false;
            }
            out.nWidth = static_cast<int>(cx);
            out.nHeight = static_cast<int>(cy);
            // The style words may come in any order, and a repeated one changes nothing.
            for (std::size_t i = 3; i < w.size(); ++i) {
                if (w[i] == "popup")
                    out.dwStyle |= WS_POPUP;
                else if (w[i] == "visible")
                    out.dwStyle |= WS_VISIBLE;
                else {
                    error = LineError(nLine, "unknown dialog style " + w[i]);
                    return false;
                }
            }
            haveDialog = true;
            continue;
        }
        DialogControl c;
        if (w[0] == "static")
            c.kind = DialogControlKind::Static;
        else if (w[0] == "button")
            c.kind = DialogControlKind::Button;
        else {
            error = LineError(nLine, "unknown control kind " + w[0]);
            return false;
        }
        long id = 0, x = 0, y = 0, cx = 0, cy = 0;
        // A position may be 0, but a width or height must be at least 1. Six words are needed, and
        // a seventh may only be the default mark.
        if (w.size() < 6 || w.size() > 7 || !ParseTemplateNumber(w[1], 1, kMaxControlId, id) ||
            !ParseTemplateNumber(w[2], 0, kMaxTemplateSide, x) ||
            !ParseTemplateNumber(w[3], 0, kMaxTemplateSide, y) ||
            !ParseTemplateNumber(w[4], 1, kMaxTemplateSide, cx) ||
            !ParseTemplateNumber(w[5], 1, kMaxTemplateSide, cy)) {
            error = LineError(nLine, "expected \"" + w[0] + " id x y width height [default]\"");
            return false;
        }
        if (w.size() == 7) {
            if (w[6] != "default" || c.kind != DialogControlKind::Button) {
                error = LineError(nLine, "only a button may be marked default, not " + w[6]);
                return false;
            }
            c.bDefault = true;
        }
        // A control may touch the edge: in a dialog 320 wide, x 240 with width 80 fits, and x 241
        // does not.
        if (x + cx > out.nWidth || y + cy > out.nHeight) {
            error = LineError(nLine, "control " + std::to_string(id) + " reaches outside the dialog");
            return false;
        }
        // IDs must be unique because the dialog finds its controls by ID. The insert reports a
        // repeated one through second.
        if (!ids.insert(static_cast<int>(id)).second) {
            error = LineError(nLine, "control " + std::to_string(id) + " is given twice");
            return false;
        }
        // Checked before the push, so the list can reach kMaxDialogControls but not pass it.
        if (out.controls.size() == kMaxDialogControls) {
            error = LineError(nLine, "more than 256 controls");
            return false;
        }
        c.nID = static_cast<int>(id);
        c.rect = RECT{static_cast<LONG>(x), static_cast<LONG>(y), static_cast<LONG>(x + cx),
                      static_cast<LONG>(y + cy)};
        out.controls.push_back(c);
    }
    // Reached with empty text, or with nothing but blank lines and comments.
    if (!haveDialog) {
        error = "the template has no dialog line";
        return false;
    }
    return true;
}

}  // namespace platform::mfc
