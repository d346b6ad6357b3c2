// Writes the seed tables of fuzz_script_table into the folder given: good tables, each kind of
// failure the host reports, and a precompiled chunk made by Lua itself.
#include <kv/compat/Lua50.h>
#include <kv/crt/Stdio.h>
#include <kv/fs/Path.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

// True only when every byte was taken and the close succeeded too.
bool WriteSeed(const std::filesystem::path& folder, const char* szName, const std::string& bytes) {
    const std::string win = platform::fs::NativeToWindows((folder / szName).string());
    FILE* pFile = kv_fopen(win.c_str(), "wb");
    if (pFile == nullptr) return false;
    const bool bWritten = std::fwrite(bytes.data(), 1, bytes.size(), pFile) == bytes.size();
    // fclose stands first so that the file is closed even after a short write; its result counts
    // because buffered bytes may fail to reach the disk only then.
    return std::fclose(pFile) == 0 && bWritten;
}

// Compiles the source without running it and returns the binary chunk, or an empty string if no
// state could be made or the source does not compile.
std::string Precompile(const char* szSource) {
    std::string bytes;
    lua_State* L = luaL_newstate();
    if (L == nullptr) return bytes;
    if (luaL_loadstring(L, szSource) == 0) {
        lua_dump(
            L,
            [](lua_State*, const void* p, std::size_t n, void* ud) {
                // Lua hands the chunk over in pieces, so each is appended by length, zeros
                // included; returning 0 tells lua_dump to go on.
                static_cast<std::string*>(ud)->append(static_cast<const char*>(p), n);
                return 0;
            },
            &bytes);
    }
    lua_close(L);
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_script_table_seeds <folder>\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code error;
    // A folder that already exists is no error, so the seeds can be written again over old ones.
    std::filesystem::create_directories(folder, error);
    if (error) {
        std::fprintf(stderr, "fuzz_script_table_seeds: cannot create %s\n", argv[1]);
        return 1;
    }
    // huge_string.lua doubles 65536 bytes up to 20 times, which would end at 64 GiB; the tenth
    // doubling alone reaches the 64 MiB the fuzz target allows. In pcall_loop.lua the inner pcall
    // catches the first budget error, so the script ends only because the hook then fires on every
    // instruction.
    const struct {
        const char* szName;
        std::string bytes;
    } seeds[] = {
        {"text_table.lua", "m155 = \"Start\"\nm1 = \"\xB9\xAE\xC0\xDA\"\nn12 = 12\n"},
        {"texture_table.lua", "tex1 = \"Texture\\\\UI\\\\main.dds\"\ntex2 = 'a' .. 'b'\n"},
        {"syntax_error.lua", "m155 = = 'x'\n"},
        {"runtime_error.lua", "m155 = 'a'\nlocal t = nil\nt.x = 1\n"},
        {"endless_loop.lua", "while true do end\n"},
        {"pcall_loop.lua", "while true do pcall(function() while true do end end) end\n"},
        {"huge_string.lua", "local s = string.rep('x', 65536) for i = 1, 20 do s = s .. s end\n"},
        {"removed_libs.lua", "os.execute('true') io.open('x', 'w') dofile('x') loadfile('x')\n"},
        {"odd_values.lua", "m155 = {} tex1 = function() end m1 = true n12 = 1e308 * 10\n"},
        {"globals_meta.lua", "setmetatable(_G, { __index = function(t, k) error(k) end })\n"},
        {"loaders.lua", "f = loadstring('m155 = 1') f() load(function() return nil end)\n"},
        {"precompiled.lua", Precompile("m155 = 'pwned'")},
        {"empty.lua", ""},
    };
    // The first failure ends the run with 1; seeds written before it stay in the folder.
    for (const auto& seed : seeds) {
        if (!WriteSeed(folder, seed.szName, seed.bytes)) {
            std::fprintf(stderr, "fuzz_script_table_seeds: cannot write %s\n", seed.szName);
            return 1;
        }
    }
    return 0;
}
