#pragma once
// The project's shader programs: hand-written text in tools/kvcontent/shaders, embedded when the
// generator is built, installed loose below Data\Shader.
#include <cstddef>
#include <string>
#include <vector>

namespace kvcontent {

struct CShaderFile {
    const char* szName;  // below the data folder, with backslashes: "Shader\Blur\Blur.vsh"
    const unsigned char* pBytes;
    size_t nBytes;
    [[nodiscard]] std::string Text() const {
        return std::string(reinterpret_cast<const char*>(pBytes), nBytes);
    }
};

// Every shader file, sorted by name.
[[nodiscard]] std::vector<CShaderFile> ShaderFiles();

}  // namespace kvcontent
