#pragma once
// What the pass tests share: how often a profile section was opened.
#include <cstring>

#include "engine/profiler/ProfilerNode.h"

namespace pass_test {

// Calls of the profile section with this label below pNode and its siblings since the last Reset
// (0 when it never opened).
inline int SectionCalls(const CProfilerNode* pNode, const char* szLabel) {
    int nCalls = 0;
    for (; pNode != nullptr; pNode = pNode->GetSibling()) {
        if (std::strcmp(pNode->GetName(), szLabel) == 0) nCalls += pNode->GetCalls();
        nCalls += SectionCalls(pNode->GetChild(), szLabel);
    }
    return nCalls;
}

}  // namespace pass_test
