#pragma once
// What the depth-of-field tests share: the seven shader files the passes load, written from the
// project's own shader texts into a throw-away installation.
#include <kv/testing/TempInstallTree.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tools/kvcontent/ContentShaders.h"

namespace dof_test {

inline constexpr const char* kDofShaderFiles[] = {
    "Shader\\Sampler.vsh",
    "Shader\\Sampler.psh",
    "Shader\\GausianFilter\\GausianFilter.vsh",
    "Shader\\GausianFilter\\GausianFilter_s.psh",
    "Shader\\GausianFilter\\GausianFilter_r.psh",
    "Shader\\Dof_r.vsh",
    "Shader\\Dof_r.psh",
};

// Writes the seven files below Data of the tree, as the content tool installs them (loose).
inline void WriteDofShaders(const platform::testing::TempInstallTree& tree) {
    for (const char* szName : kDofShaderFiles) {
        std::string text;
        for (const kvcontent::CShaderFile& f : kvcontent::ShaderFiles())
            if (std::strcmp(f.szName, szName) == 0) text = f.Text();
        ASSERT_FALSE(text.empty()) << szName << " is not among the project's shaders";
        std::string path = std::string("Data/") + szName;
        for (char& c : path) c = c == '\\' ? '/' : c;
        ASSERT_TRUE(tree.WriteFile(path, text)) << szName;
    }
}

}  // namespace dof_test
