// Writes the seed corpus of fuzz_codepage into the folder given: known texts in each code page,
// made by our own converter, in both directions, with and without the strict flag, with a
// roomy and a tight output size, plus damaged copies (a cut lead byte, a lone surrogate).
#include <kv/crt/Stdio.h>
#include <kv/fs/Path.h>
#include <kv/text/CodePage.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

struct CText {
    UINT nCodePage;
    unsigned nIndex;  // the code page's number in the input's first byte
    std::u16string text;
};

// Creates the native folder and its missing parents.
bool MakeFolders(const std::string& native) {
    for (std::size_t nSlash = native.find('/', 1);; nSlash = native.find('/', nSlash + 1)) {
        const std::string win = platform::fs::NativeToWindows(nSlash == std::string::npos ? native : native.substr(0, nSlash));
        if (_mkdir(win.c_str()) != 0 && _access(win.c_str(), 0) != 0)
            return false;
        if (nSlash == std::string::npos)
            return true;
    }
}

bool WriteSeed(const std::string& folder, int nNumber, const std::string& bytes) {
    const std::string path = platform::fs::NativeToWindows(folder + "/seed-" + std::to_string(nNumber));
    FILE* f = kv_fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool bOk = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && bOk;
}

std::string Encode(UINT cp, const std::u16string& text) {
    const int n = WideCharToMultiByte(cp, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
    if (n > 0)
        WideCharToMultiByte(cp, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

std::string Units(const std::u16string& text) {
    std::string out;
    for (char16_t c : text) {
        out += static_cast<char>(c & 0xFF);
        out += static_cast<char>(c >> 8);
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 || argv[1][0] != '/') {
        std::fprintf(stderr, "usage: fuzz_codepage_seeds <absolute folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    if (!MakeFolders(folder)) {
        std::fprintf(stderr, "fuzz_codepage_seeds: cannot make %s\n", folder.c_str());
        return 1;
    }
    const std::vector<CText> texts = {
        {949, 0, u"\uBB38\uC790\uC5F4\uC774 \uC5C6\uC74C"},
        {949, 0, u"\uB620\uBC29\uAC01\uD558 Data\\Map.lua"},
        {932, 1, u"\u65E5\u672C\u8A9E\u30C6\u30AD\u30B9\u30C8 \u8868\u30BD"},
        {1252, 2, u"caf\u00E9 \u20AC\u0152 \u0081\u008D"},
        {CP_UTF8, 3, u"\uAC00\U0001F600 ok"},
    };
    int nSeed = 0;
    bool bOk = true;
    for (const CText& t : texts) {
        const std::string bytes = Encode(t.nCodePage, t.text);
        const std::string units = Units(t.text);
        for (unsigned nStrict = 0; nStrict < 2; ++nStrict) {
            for (unsigned char nOffer : {0, 3}) {
                const char head = static_cast<char>(t.nIndex | (nStrict << 3));
                const char headWide = static_cast<char>(head | 4);
                bOk &= WriteSeed(folder, nSeed++, std::string{head, static_cast<char>(nOffer)} + bytes);
                bOk &= WriteSeed(folder, nSeed++, std::string{headWide, static_cast<char>(nOffer)} + units);
            }
        }
        // Damaged: the text cut one byte short (a lead byte left alone), and a lone high surrogate.
        bOk &= WriteSeed(folder, nSeed++, std::string{static_cast<char>(t.nIndex), 0} + bytes.substr(0, bytes.size() - 1));
        bOk &= WriteSeed(folder, nSeed++, std::string{static_cast<char>(t.nIndex | 4), 0} + units + "\x3D\xD8");
    }
    if (!bOk) {
        std::fprintf(stderr, "fuzz_codepage_seeds: cannot write the seeds into %s\n", folder.c_str());
        return 1;
    }
    return 0;
}
