// Writes the seeds of fuzz_version_file (version texts as the writer, a server and a stranger
// make them) into the folder given on the command line.
#include <kv/testing/SeedFiles.h>

#include <string>
#include <vector>

// Composes version texts from a shared opening, closing and set of values, and passes them to the
// seed runner through a callback. Variants change line ends, add stray lines, drop the closing or
// push lengths and numbers to extremes.
int main(int argc, char** argv) {
    return platform::testing::RunSeedWriter(
        argc, argv, "fuzz_version_file_seeds", [](std::vector<platform::testing::CSeedFile>& seeds) {
            // The block mark's spelling is repeated in the closing and in the hand-written seeds,
            // so all of them must change together.
            const std::string head = "<!--\r\n[PATCH INFOMATION]\r\n";
            const std::string tail = "[/PATCH INFOMATION]\r\n//-->\r\n";
            const std::string values =
                "\tFormat\t=\t1\r\n\tLauncher\t=\t2\r\n\tUpdater\t=\t3\r\n\tClient\t=\t45\r\n"
                "\tSub\t=\t0\r\n\tOption\t=\t40\r\n";
            // The long lines hold 4095 and 4096 characters before their line feed, one on each
            // side of a 4096-byte line. 70000 is above the 16-bit limit of 65535. The binary
            // seed's length of 17 takes in the literal's own terminating zero, as its written
            // characters make only 16 bytes.
            seeds = {
                {"written", head + values + tail},
                {"lf_only",
                 "<!--\n[PATCH INFOMATION]\nFormat=1\nLauncher=1\nUpdater=1\nClient=1\nSub=0\nOption=0\n"
                 "[/PATCH INFOMATION]\n//-->\n"},
                {"cr_only", "<!--\r[PATCH INFOMATION]\rFormat=1\rLauncher=1\r"},
                {"comments", head + "*note\n\t*indented\n" + values + tail},
                {"blank_line", head + "F=1\nL=2\nU=3\n\nC=4\n" + tail},
                {"doctype_after", head + values + "<!DOCTYPE html>\n" + tail},
                {"html_page", "<!DOCTYPE html>\n<html><body>Not Found</body></html>\n"},
                {"second_block", head + "F=1\n</block>\nL=2\n" + tail},
                {"no_equals", head + "F=1\nLauncher 2\nU=3\nC=4\nS=5\nO=6\n" + tail},
                {"sixteen_bits",
                 head + "F=70000\nL=-1\nU=99999999999999999999999\nC=x\nS=\nO=12abc\n" + tail},
                {"line_4095", head + std::string(4095, 'x') + "\n" + values},
                {"line_4096", head + "F=1\n" + std::string(4096, 'x') + "\n" + values},
                {"long_value", head + "F=" + std::string(600, '7') + "\n" + values},
                {"many_equals", head + "F=1\nL=" + std::string(51, '=') + "\n" + values},
                {"binary", std::string("F=1\0\x01\xff\n\x80\x81=2\nU=3\n", 17)},
            };
            return true;
        });
}
