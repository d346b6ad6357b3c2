// A second source file with its own trace sender, for the tests in DebugTraceTest.cpp.
#include "engine/trace/DebugTrace.h"

bool IsSecondFileTraceReady() {
    return g_DebugTraceSender.m_trace.IsReady();
}

void SecondFileTrace(const char* szText) {
    DebugTrace("second:%s", szText);
}
