#pragma once
// Shader text (vs.1.1, ps.1.1-1.4) into our IR. The text is content: it is bounded (64 KiB, lines of
// 1,024 characters), has no preprocessor (a '#' is refused, so text cannot open another file) and
// reads numbers without the locale.
#include <kv/d3d8/ShaderIr.h>

#include <cstddef>
#include <string>

namespace platform::d3d {

constexpr size_t kMaxShaderTextBytes = 64 * 1024;
constexpr size_t kMaxShaderLineChars = 1024;

class AsmParser {
public:
    // szFile names the text in messages. On failure, Error() is one line "file(line): error: text".
    AsmParser(const char* szFile, const char* pText, size_t nBytes);

    [[nodiscard]] bool Parse(CShaderIr& ir);
    [[nodiscard]] const std::string& Error() const { return m_error; }

private:
    bool Fail(int nLine, const std::string& text);
    bool ParseLine(std::string& line, int nLine, CShaderIr& ir);
    bool ParseInstruction(const std::string& line, int nLine, CShaderIr& ir);
    bool ParseDef(const std::string& args, int nLine, CShaderIr& ir);

    std::string m_file;
    const char* m_pText;
    size_t m_nBytes;
    std::string m_error;
    bool m_bVersionSeen = false;
    int m_nPhase = 1;
};

}  // namespace platform::d3d
