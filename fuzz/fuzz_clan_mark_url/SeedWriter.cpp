// Writes the seeds of fuzz_clan_mark_url: the addresses of the guild-mark tests.
#include <kv/testing/SeedFiles.h>

#include <string>

// Fills a list of named URLs in a callback and leaves the writing to RunSeedWriter. Ordinary
// addresses stand beside ones that probe the last path part: its length, its dots and its
// characters.
int main(int argc, char** argv) {
    return platform::testing::RunSeedWriter(argc, argv, "fuzz_clan_mark_url_seeds", [](auto& seeds) {
        seeds.push_back({"plain", "http://m.test/Data01/GuildMark/12/3/77.jpg"});
        seeds.push_back({"https", "https://m.test/a/Mark_01-b.JPG"});
        seeds.push_back({"longest_name", "http://m.test/" + std::string(64, 'a')});
        seeds.push_back({"name_too_long", "http://m.test/" + std::string(65, 'a')});
        seeds.push_back({"empty", ""});
        seeds.push_back({"no_slash", "77.jpg"});
        seeds.push_back({"trailing_slash", "http://m.test/12/3/"});
        seeds.push_back({"dot_dot", "http://m.test/12/.."});
        seeds.push_back({"dot", "http://m.test/12/."});
        seeds.push_back({"backslashes", "http://m.test/..\\..\\x.jpg"});
        // The fuzz target compares the name with the raw text, so an accepted URL must not hold a
        // percent sign there.
        seeds.push_back({"escaped_dots", "http://m.test/12/%2e%2e"});
        seeds.push_back({"query", "http://m.test/12/77.jpg?v=2"});
        seeds.push_back({"blank", "http://m.test/12/7 7.jpg"});
        seeds.push_back({"line_end", "http://m.test/12/77.jpg\r\n"});
        seeds.push_back({"code_page", "http://m.test/12/\xB1\xE6.jpg"});
        // The prefix has 14 characters, so the URL has 1024, one more than the fuzz target keeps.
        seeds.push_back({"field_long", "http://m.test/" + std::string(1010, 'x')});
        seeds.push_back({"three_dots", "http://m.test/a/..."});
        return true;
    });
}
