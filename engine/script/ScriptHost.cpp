#include "engine/script/Script.h"

#include "engine/script/FixedTexts.h"
#include "engine/script/ScriptLibraries.h"

#include <kv/compat/Lua50.h>
#include <kv/crt/Stdio.h>
#include <kv/text/Ansi.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

lua_State* g_pScriptState = nullptr;

namespace {

constexpr std::size_t kStatusSize = 256;
constexpr int kGcThresholdKb = 65535;  // the tables load before the first collection
constexpr char kQuote = 34;            // the status texts quote the path or chunk with it

// The bytes the state holds, against its cap. Touched only by the allocator, under the lock.
struct CScriptHeap {
    std::size_t m_nUsed = 0;
    std::size_t m_nLimit = 0;
};

// Everything the one script lock guards: the state (g_pScriptState), its heap and the status
// text that the last run left.
struct CScriptHost {
    std::mutex m_lock;
    CScriptHeap m_heap;
    char m_szStatus[kStatusSize] = {};
};
CScriptHost s_host;

// Seam for tests and fuzzing; read at each InitScript.
std::atomic<std::size_t> s_nMemoryLimit{kDefaultScriptMemoryLimit};

// The status copy RunScriptString hands out and the last looked-up text, per thread, so neither
// changes under a caller while another thread runs a script.
thread_local char t_szStatus[kStatusSize] = {};
thread_local std::string t_strLastText;

// In the interface's language: the Korean bytes would reach a Latin font as other letters.
const char* MissingText() {
    return InterfaceCodePage() == kFixedTextKoreanCodePage ? platform::Ansi(u8"문자열이 없음") : "(no text)";
}

void* ScriptAlloc(void* pUser, void* pBlock, std::size_t nOldSize, std::size_t nNewSize) {
    CScriptHeap& heap = *static_cast<CScriptHeap*>(pUser);
    const std::size_t nOld = pBlock != nullptr ? nOldSize : 0;
    if (nNewSize == 0) {
        std::free(pBlock);
        heap.m_nUsed -= nOld;
        return nullptr;
    }
    if (nNewSize > nOld && nNewSize - nOld > heap.m_nLimit - heap.m_nUsed) return nullptr;
    void* pNew = std::realloc(pBlock, nNewSize);
    if (pNew != nullptr) heap.m_nUsed = heap.m_nUsed - nOld + nNewSize;
    return pNew;
}

int ReportPanic(lua_State* L) {
    const char* szMessage = lua_tostring(L, -1);
    std::fprintf(stderr, "script: unprotected error: %s\n", szMessage ? szMessage : "(not a string)");
    return 0;
}

__attribute__((format(printf, 1, 2))) void SetStatus(const char* szFormat, ...) {
    std::va_list args;
    va_start(args, szFormat);
    std::vsnprintf(s_host.m_szStatus, kStatusSize, szFormat, args);  // cuts at 255 characters
    va_end(args);
}

// The status text for a run's result; szSubject is the path or the chunk. Unknown codes leave
// the status as it was.
void SetRunStatus(int nStatus, const char* szSubject, bool bFile) {
    switch (nStatus) {
        case 0:
            if (bFile)
                SetStatus("::LOAD SUCCESS: %c%s%c", kQuote, szSubject, kQuote);
            else
                SetStatus("::PROCESS SUCCESS");
            break;
        case LUA_ERRRUN:
            SetStatus("ERROR 'LUA_ERRRUN': %c%s%c is bad command", kQuote, szSubject, kQuote);
            break;
        case LUA_ERRFILE:
            SetStatus("ERROR 'LUA_ERRFILE': Request check filename or pathname");
            break;
        case LUA_ERRSYNTAX:
            SetStatus("ERROR 'LUA_ERRSYNTAX': %c%s%c has one more bad syntax", kQuote, szSubject, kQuote);
            break;
        case LUA_ERRMEM:
            SetStatus("ERROR 'LUA_ERRMEM': %c%s%c has memory problem", kQuote, szSubject, kQuote);
            break;
        case LUA_ERRERR:
            SetStatus("ERROR 'LUA_ERRERR': %c%s%c", kQuote, szSubject, kQuote);
            break;
        default:
            break;
    }
}

// Runs one chunk on the state; a failing chunk's own message goes to stderr and off the stack.
int RunChunk(lua_State* L, const char* pBytes, std::size_t nSize, const char* szChunkName) {
    if (IsPrecompiledChunk(pBytes, nSize)) {
        std::fprintf(stderr, "script: %s: precompiled chunks are refused\n", szChunkName);
        return LUA_ERRSYNTAX;
    }
    const int nStatus = lua_dobuffer(L, pBytes, nSize, szChunkName);
    if (nStatus != 0) {
        const char* szMessage = lua_tostring(L, -1);
        std::fprintf(stderr, "script: %s\n", szMessage ? szMessage : "(error object is not a string)");
        lua_pop(L, 1);
    }
    return nStatus;
}

// Reads the whole file into chunk: 0, LUA_ERRFILE when it cannot be opened or read, LUA_ERRMEM
// when it is larger than the state may hold anyway.
int ReadScriptFile(const char* szPath, std::size_t nLimit, std::string& chunk) {
    FILE* pFile = kv_fopen(szPath, "rb");
    if (pFile == nullptr) return LUA_ERRFILE;
    int nStatus = 0;
    char buffer[16384];
    for (;;) {
        const std::size_t nRead = std::fread(buffer, 1, sizeof buffer, pFile);
        if (nRead > nLimit - chunk.size()) {
            nStatus = LUA_ERRMEM;
            break;
        }
        chunk.append(buffer, nRead);
        if (nRead < sizeof buffer) {
            if (std::ferror(pFile)) nStatus = LUA_ERRFILE;
            break;
        }
    }
    std::fclose(pFile);
    return nStatus;
}

// What a lookup found; filled inside the protected call.
struct CLookup {
    const char* m_szId;
    std::string* m_pText;
    bool m_bFound;
};

// Runs under lua_cpcall, so a metamethod on the globals that raises an error, or an allocation
// that fails, ends here instead of ending the process.
int LookUpGlobal(lua_State* L) {
    CLookup& lookup = *static_cast<CLookup*>(lua_touserdata(L, 1));
    lua_getfield(L, LUA_GLOBALSINDEX, lookup.m_szId);
    const int nType = lua_type(L, -1);
    if (nType != LUA_TSTRING && nType != LUA_TNUMBER) return 0;
    std::size_t nSize = 0;
    const char* pText = lua_tolstring(L, -1, &nSize);  // a number becomes its text: 12 gives "12"
    try {
        lookup.m_pText->assign(pText, nSize);
        lookup.m_bFound = true;
    } catch (const std::bad_alloc&) {
        // No exception may cross Lua's frames; the caller answers with the missing-text.
    }
    return 0;
}

}  // namespace

bool InitScript() {
    std::lock_guard<std::mutex> lock(s_host.m_lock);
    if (g_pScriptState != nullptr) {
        lua_close(g_pScriptState);
        g_pScriptState = nullptr;
    }
    s_host.m_heap = CScriptHeap{0, s_nMemoryLimit.load(std::memory_order_relaxed)};
    lua_State* L = lua_newstate(ScriptAlloc, &s_host.m_heap);
    if (L != nullptr) {
        lua_atpanic(L, ReportPanic);
        if (lua_cpcall(L, OpenScriptLibraries, nullptr) != 0) {
            lua_close(L);
            L = nullptr;
        }
    }
    if (L == nullptr) {
        SetStatus("ERROR 'INITIALIZE': OPEN LUA FAIL");
        return false;
    }
    lua_setgcthreshold(L, kGcThresholdKb);
    g_pScriptState = L;
    SetStatus("::INITIALIZE SUCCESS");
    return true;
}

void RunScriptFile(const char* szPath) {
    std::lock_guard<std::mutex> lock(s_host.m_lock);
    if (g_pScriptState == nullptr) return;
    if (szPath == nullptr) {
        SetRunStatus(LUA_ERRFILE, "", true);
        return;
    }
    std::string chunk;
    int nStatus = ReadScriptFile(szPath, s_host.m_heap.m_nLimit, chunk);
    if (nStatus == 0) {
        const std::string chunkName = std::string("@") + szPath;  // messages name the file
        nStatus = RunChunk(g_pScriptState, chunk.data(), chunk.size(), chunkName.c_str());
    }
    SetRunStatus(nStatus, szPath, true);
}

const char* RunScriptString(const char* szText) {
    std::lock_guard<std::mutex> lock(s_host.m_lock);
    if (g_pScriptState != nullptr && szText != nullptr) {
        const int nStatus = RunChunk(g_pScriptState, szText, std::strlen(szText), szText);
        SetRunStatus(nStatus, szText, false);
    }
    std::memcpy(t_szStatus, s_host.m_szStatus, kStatusSize);
    return t_szStatus;
}

std::string GetScriptString(const char* szId) {
    std::lock_guard<std::mutex> lock(s_host.m_lock);
    bool bFound = false;
    if (g_pScriptState != nullptr && szId != nullptr) {
        CLookup lookup{szId, &t_strLastText, false};
        bFound = lua_cpcall(g_pScriptState, LookUpGlobal, &lookup) == 0 && lookup.m_bFound;
    }
    if (!bFound) t_strLastText = MissingText();
    return t_strLastText;
}

bool FindScriptString(const char* szId, std::string& out) {
    std::lock_guard<std::mutex> lock(s_host.m_lock);
    if (g_pScriptState == nullptr || szId == nullptr) return false;
    std::string text;
    CLookup lookup{szId, &text, false};
    if (lua_cpcall(g_pScriptState, LookUpGlobal, &lookup) != 0 || !lookup.m_bFound) return false;
    out = std::move(text);
    return true;
}

std::string GetScriptStatus() {
    std::lock_guard<std::mutex> lock(s_host.m_lock);
    return s_host.m_szStatus;
}

void SetScriptMemoryLimit(std::size_t nBytes) {
    s_nMemoryLimit.store(nBytes, std::memory_order_relaxed);
}
