// Writes the texts of the heads-up display's text tests into the folder given on the command line,
// one file each, after a first byte that chooses the break width (odd: the display's 490 pixels).
#include <kv/testing/SeedFiles.h>

#include <string>
#include <vector>

int main(int argc, char** argv) {
    return platform::testing::RunSeedWriter(
        argc, argv, "fuzz_hud_chat_seeds", [](std::vector<platform::testing::CSeedFile>& seeds) {
            const std::string syllable = "\xB0\xA1";
            const std::string texts[] = {
                "hello there",
                "ab\r\ncd",
                "a\rb\nc",
                std::string(70, 'a') + "bcd",
                std::string(69, 'a') + syllable + "z",
                std::string(300, '.'),
                std::string(254, '.') + syllable + "..",
                "ab\xB0",
                "",
                "nick >> hi",
                "just talking",
                std::string(61, 'x') + ">>y",
                std::string(62, 'x') + ">>y",
                std::string(200, 'x') + " >> hi",
                "a>>b>>c",
                "\n\n\r\r\n",
                "Bob >> hi\nthere",
            };
            int n = 0;
            for (const std::string& text : texts) {
                for (const char byWidth : {'\x01', '\x30'}) {
                    seeds.push_back({"text-" + std::to_string(n++), std::string(1, byWidth) + text});
                }
            }
            return true;
        });
}
