// kv_comma_locale FOLDER: builds the comma-decimal locale once for the whole test run (the ctest
// fixture comma_decimal_locale). Where it cannot be built, the tests that need it skip, so this
// program reports and still succeeds.
#include <kv/testing/CommaDecimalLocale.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: kv_comma_locale <folder>\n");
        return 2;
    }
    if (!platform::testing::BuildCommaDecimalLocale(argv[1]))
        std::printf("kv_comma_locale: no comma-decimal locale can be built here; its tests skip\n");
    return 0;
}
