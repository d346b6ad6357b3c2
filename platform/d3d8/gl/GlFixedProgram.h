#pragma once
// The program cache of the fixed function: one linked GL program per state key, compiled from the
// generated GLSL at the first draw that needs it, with its attribute and uniform locations and the
// uniform values it last received (so a draw uploads only what changed).
#include "ff/FfUniforms.h"
#include "ff/StateKey.h"

#include <GL/gl.h>

#include <memory>
#include <unordered_map>

namespace platform::d3d {

struct CFfProgram {
    GLuint program = 0;
    GLint aPos = -1, aNormal = -1, aDiffuse = -1, aSpecular = -1;
    GLint aTex[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    GLint loc[kFfUniformCount];
    bool abNeeded[kFfUniformCount];
    bool bUploaded = false;
    float values[kFfUniformBlockFloats];  // as last uploaded
};

class CGlProgramCache {
public:
    CGlProgramCache() = default;
    ~CGlProgramCache() { Clear(); }
    void Clear();  // deletes every program: on the device thread with the context current
    CGlProgramCache(const CGlProgramCache&) = delete;
    CGlProgramCache& operator=(const CGlProgramCache&) = delete;

    // The program for a key, made on a miss; null (and one log line) when it does not link.
    [[nodiscard]] CFfProgram* Get(const CStateKey& key);
    // glUseProgram and the uniforms of this draw that differ from what the program holds.
    void Use(CFfProgram& p, const CDeviceState& s, const CStateKey& key);
    [[nodiscard]] size_t Size() const { return m_programs.size(); }

private:
    std::unordered_map<CStateKey, std::unique_ptr<CFfProgram>, CStateKeyHash> m_programs;
    float m_values[kFfUniformBlockFloats] = {};
};

}  // namespace platform::d3d
