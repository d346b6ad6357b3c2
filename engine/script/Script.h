#pragma once
// The script host: one Lua state that holds the text and texture tables for the whole run, and
// the lookup of text and texture ids ("m155", "tex1") in it.
//
// Threads: the main thread and the loading thread both call in. One lock guards every script
// run and every lookup, so the calls never overlap; each call may come from any thread.
//
// What scripts may do: the tables only assign globals, and a table can arrive through the patch
// programs, so the state offers the base, table, string and math libraries only (no io, os or
// debug), without dofile and loadfile, and never runs precompiled chunks (first byte 0x1B): Lua
// does not verify them, and a crafted one corrupts memory.
#include <cstddef>
#include <string>

struct lua_State;

// The one script state: null before InitScript and when it could not be made. Use it only
// through the calls below, which hold the lock (a fuzz harness may set a hook on it while no
// other thread runs).
extern lua_State* g_pScriptState;

// Creates and prepares the script state and sets the status text to "::INITIALIZE SUCCESS".
// Returns false, with g_pScriptState null and the status "ERROR 'INITIALIZE': OPEN LUA FAIL",
// when the state cannot be made. A second call replaces the earlier state with a fresh one.
[[nodiscard]] bool InitScript();

// Runs the script file szPath: a Windows path relative to the calling thread's folder, matched
// ignoring case, and a loose file only (packs are not searched). Sets the status text, quoting
// the path as given; a missing or unreadable file gives the LUA_ERRFILE text. Without a state
// nothing runs and the status stays. A failing chunk's own message goes to stderr.
void RunScriptFile(const char* szPath);

// Runs szText as a chunk and returns the status text ("::PROCESS SUCCESS" or an error text that
// quotes the chunk, cut at 255 characters). The returned text belongs to the calling thread and
// stays valid until its next RunScriptString. Without a state nothing runs and the status stays.
const char* RunScriptString(const char* szText);

// The text of the global named szId: a string as it is, a number as its text (12 gives "12").
// Any other value, a missing id, a null id or no state gives the missing-text: on the Korean
// keyboard layout's code page "문자열이 없음" in the ANSI code page (CP949: B9 AE C0 DA BF AD C0 CC
// 20 BE F8 C0 BD), on every other "(no text)", which a Latin font can draw. The calling thread
// keeps the last text it looked up until its next call.
std::string GetScriptString(const char* szId);

// The text of the global named szId as GetScriptString gives it, in out; false, with out
// untouched, for a missing id or one that is neither a string nor a number, a null id or no state.
// The calling thread's last looked-up text stays as it was.
[[nodiscard]] bool FindScriptString(const char* szId, std::string& out);

// A copy of the status text of the last InitScript, RunScriptFile or RunScriptString (any thread).
std::string GetScriptStatus();

// Caps the bytes the script state may hold (256 MiB unless set); an allocation beyond it fails,
// so a table that builds huge strings gets the LUA_ERRMEM text instead of exhausting the
// machine. Takes effect at the next InitScript. A cap too small for the state itself makes
// InitScript fail, which is how tests reach the no-state case.
void SetScriptMemoryLimit(std::size_t nBytes);
inline constexpr std::size_t kDefaultScriptMemoryLimit = std::size_t{256} << 20;
