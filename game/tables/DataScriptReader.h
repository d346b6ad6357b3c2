#pragma once
// What the branch and weapon readers keep while walking a data script: the current line and the
// "="-splitter that takes its value. About 26 KB, so a reader makes it once per file on the heap.
#include "game/tables/DataScriptLine.h"
#include "game/tables/Tokenizer.h"

#include <kv/base/Win32Types.h>

#include <cstdio>

class CDataScriptReader {
public:
    CDataScriptReader() { (void)m_keyLine.SetDelimiter("="); }

    // Reads, trims and classifies the next line (ReadDataScriptLine).
    [[nodiscard]] EDataLine Next(FILE* pFile, BYTE byKey) { return ReadDataScriptLine(pFile, m_szLine, byKey); }
    // The value of the line last read (GetDataLineValue); valid until the next call.
    const char* GetValue() { return GetDataLineValue(m_keyLine, m_szLine); }

private:
    char m_szLine[kDataLineBytes] = {};
    CTokenizer m_keyLine;
};
