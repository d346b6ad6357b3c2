#pragma once
// Command lines and what "/map" must do with each: the console tests run them, and the seed
// writer of fuzz_console_command writes them as its corpus.
#include <string>
#include <vector>

struct ConsoleCommandCase {
    const char* szWhat;
    std::string text;
    bool bStartsLoad;     // the "/map" steps run
    std::string mapName;  // g_szMapName afterwards when they run
    bool bLogsRefusal;    // one log line, nothing cleared, no load
};

inline std::vector<ConsoleCommandCase> ConsoleCommandTable() {
    const std::string longName(300, 'm');
    // 254 single bytes and then a two-byte character of code page 949: the cut keeps whole
    // characters, so the name ends before the pair.
    const std::string longKorean = std::string(254, 'k') + "\xB0\xA1" + "tail";
    return {
        {"the command", "/map Desert", true, "Desert", false},
        {"the command in capitals", "/MAP x", true, "x", false},
        {"mixed case and blanks around", "  \t/Map   Harbor  ", true, "Harbor", false},
        {"a word beginning with the command", "/mapx Desert", false, "", false},
        {"the word without its slash", "map Desert", false, "", false},
        {"another command", "/say hello", false, "", false},
        {"empty text", "", false, "", false},
        {"blanks only", "   \t ", false, "", false},
        {"no name", "/map", true, "", false},
        {"no name but a blank", "/map ", true, "", false},
        {"more than four words", "/map One two three four five six", true, "One", false},
        {"an over-long name is cut to the buffer", "/map " + longName, true, std::string(255, 'm'), false},
        {"a cut never splits a two-byte character", "/map " + longKorean, true, std::string(254, 'k'), false},
        {"a two-byte name", "/map \xC1\xF6\xB5\xB5", true, "\xC1\xF6\xB5\xB5", false},
        {"backslash in the name", "/map ..\\..\\System", false, "", true},
        {"slash in the name", "/map a/b", false, "", true},
        {"drive in the name", "/map C:", false, "", true},
        {"parent folder", "/map ..", false, "", true},
        {"a name only made of dots is one folder name", "/map ...", true, "...", false},
    };
}
