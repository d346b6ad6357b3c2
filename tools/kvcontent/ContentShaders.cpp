// Data\Shader: the shader texts copied as they are, loose (the loaders assemble them from disk).
#include "tools/kvcontent/ContentShaders.h"
#include "tools/kvcontent/ContentRows.h"

namespace kvcontent {

void AddShaderRows(std::vector<CContentRow>& rows) {
    for (const CShaderFile& f : ShaderFiles())
        rows.push_back(CContentRow{"Data", f.szName, "", EContentRole::ShaderFile, [f](std::string& bytes) {
                                       bytes = f.Text();
                                       return true;
                                   }});
}

}  // namespace kvcontent
