/*
 * Writes a small source tree to a temporary folder and runs the check on it. The fixture supplies
 * a tree and a manifest without faults; the tests either expect an empty result or add one change
 * and expect exactly one fault with given words in it. kGoodTree and kManifest have to match,
 * because folders and floors come from the manifest while the includes come from the files. The
 * manifest parser also has a test of its own that needs no tree.
 */
#include <kv/tools/FloorCheck.h>

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>

using platform::tools::CheckFloors;
using platform::tools::FloorManifest;
using platform::tools::ParseFloorManifest;

namespace {

namespace fs = std::filesystem;

struct SourceFile {
    const char* szPath;
    const char* szText;
};

// A small tree with a library per floor: base (1, with an include/ folder), math (2), two floor-3
// libraries, a toolkit (4) with a nested library (5), and the tools (11).
constexpr const char* kManifest =
    "folder\tplatform/base\t1\tkv_base\n"
    "folder\tengine/math\t2\tkv_math\n"
    "folder\tengine/sound\t3\tkv_sound\n"
    "folder\tengine/texture\t3\tkv_texture\n"
    "folder\tui/toolkit\t4\tkv_toolkit\n"
    "folder\tui/toolkit/console\t5\tkv_console_dialog\n"
    "folder\ttools/writers\t11\tkv_writers\n"
    "folder\tpatcher/common\t2\tkv_patcher_common\n"
    "link\tkv_patcher_common\tkv_base\n"
    "link\tkv_sound\tkv_math\n"
    "testlink\tengine/sound\tkv_writers\n";

// Comes close to the limits without crossing them. Sound.cpp uses engine/texture on its own floor
// 3, and the cycle rows below only add the way back; SoundTest.cpp uses the tools from floor 3.
// <vector> names no file of the tree and is skipped, and tools/writers/Zip.h shows that tools/ may
// use patcher/.
const SourceFile kGoodTree[] = {
    {"platform/base/include/kv/base/Types.h", "#pragma once\n"},
    {"platform/base/src/Types.cpp", "#include <kv/base/Types.h>\n#include <vector>\n"},
    {"engine/math/Vector.h", "#pragma once\n#include <kv/base/Types.h>\n"},
    {"engine/sound/Sound.cpp", "#include \"engine/math/Vector.h\"\n#include \"engine/texture/Texture.h\"\n"},
    {"engine/texture/Texture.h", "#pragma once\n#include \"engine/math/Vector.h\"\n"},
    {"ui/toolkit/Window.h", "#pragma once\n#include \"engine/texture/Texture.h\"\n"},
    {"ui/toolkit/console/Dialog.h", "#pragma once\n#include \"ui/toolkit/Window.h\"\n"},
    {"engine/sound/tests/SoundTest.cpp",
     "#include \"tools/writers/Wave.h\"\n#include \"engine/sound/Local.h\"\n"},
    {"engine/sound/Local.h", "#pragma once\n"},
    {"tools/writers/Wave.h", "#pragma once\n#include \"ui/toolkit/console/Dialog.h\"\n"},
    {"patcher/common/Zip.h", "#pragma once\n#include <kv/base/Types.h>\n"},
    {"tools/writers/Zip.h", "#pragma once\n#include \"patcher/common/Zip.h\"\n"},
};

// Gives each test its own tree and manifest, so a file that one test adds is not seen by another.
class FloorCheck : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the unique name over the X's, so this has to be a writable array and not
        // a pointer to a literal.
        char szDir[] = "/tmp/kv-floors-XXXXXX";
        ASSERT_NE(mkdtemp(szDir), nullptr);
        m_root = szDir;
        for (const SourceFile& file : kGoodTree) Write(file.szPath, file.szText);
        std::string error;
        ASSERT_TRUE(ParseFloorManifest(kManifest, m_manifest, error)) << error;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(m_root, ec);
    }
    void Write(const std::string& rel, const std::string& text) const {
        fs::create_directories((m_root / rel).parent_path());
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before CheckFloors reads it. An empty text still creates the file, and with it the
        // folder.
        std::ofstream(m_root / rel, std::ios::binary) << text;
    }
    // Comparing the joined text with "" instead of testing for an empty list makes a failing test
    // print the faults themselves.
    static std::string Joined(const std::vector<std::string>& faults) {
        std::string all;
        for (const std::string& fault : faults) all += fault + "\n";
        return all;
    }

    fs::path m_root;
    FloorManifest m_manifest;
};

// Guards against false alarms: a rule made too strict in CheckUse, or a wrong owner from OwnerOf,
// shows up as a fault in a correct tree.
TEST_F(FloorCheck, TreeWhoseIncludesPointDownPasses) {
    EXPECT_EQ(Joined(CheckFloors(m_root, m_manifest)), "");
}

// One seeded fault per row, added to the good tree: the check must fail and name what it says.
TEST_F(FloorCheck, SeededFaultsAreReportedWithFileLineAndBothLibraries) {
    struct Case {
        const char* szWhat;
        const char* szPath;
        const char* szText;
        const char* szManifestLine;         // appended to the manifest, or ""
        std::vector<std::string> expected;  // each must appear in the one fault reported
    };
    // A row with an empty szText puts its fault in the manifest line alone. Some rows break two
    // rules at once, such as platform/base (floor 1) including patcher/common (floor 2), and still
    // expect one fault, because CheckUse stops after the apart rule. ui/toolkit (floor 4)
    // including patcher/common goes down the floors, so only the apart rule can catch it. The row
    // with "../texture/Texture.h" depends on Resolve normalising the path before the owner is
    // looked up.
    const Case cases[] = {
        {"an include one floor up",
         "engine/math/Bad.cpp",
         "// math\n#include \"engine/texture/Texture.h\"\n",
         "",
         {"engine/math/Bad.cpp:2", "kv_math (floor 2)", "kv_texture (floor 3)"}},
        {"an angled include of a platform header from below is fine, from above the base is not",
         "platform/base/src/Up.cpp",
         "#include <kv/base/Types.h>\n#include \"engine/math/Vector.h\"\n",
         "",
         {"platform/base/src/Up.cpp:2", "kv_base (floor 1)", "kv_math (floor 2)"}},
        {"product code including the tools",
         "ui/toolkit/Gen.cpp",
         "#include \"tools/writers/Wave.h\"\n",
         "",
         {"ui/toolkit/Gen.cpp:1", "kv_toolkit (floor 4)", "kv_writers (floor 11)"}},
        {"a parent folder including its nested library above it",
         "ui/toolkit/Uses.cpp",
         "#include \"ui/toolkit/console/Dialog.h\"\n",
         "",
         {"ui/toolkit/Uses.cpp:1", "kv_toolkit", "kv_console_dialog"}},
        {"a relative include that climbs up",
         "engine/math/Rel.cpp",
         "#include \"../texture/Texture.h\"\n",
         "",
         {"engine/math/Rel.cpp:1", "kv_math", "kv_texture"}},
        {"a cycle on one floor",
         "engine/texture/Back.cpp",
         "#include \"engine/sound/Local.h\"\n",
         "",
         {"cycle on floor 3", "kv_sound", "kv_texture", "engine/texture/Back.cpp:1",
          "engine/sound/Sound.cpp:2"}},
        {"a cycle made by a link",
         "engine/texture/Plain.cpp",
         "",
         "link\tkv_texture\tkv_sound\n",
         {"cycle on floor 3", "kv_sound", "kv_texture", "engine/texture/CMakeLists.txt"}},
        {"a link one floor up",
         "engine/math/Plain.cpp",
         "",
         "link\tkv_math\tkv_sound\n",
         {"engine/math/CMakeLists.txt", "kv_math (floor 2) links kv_sound", "kv_sound (floor 3)"}},
        {"a floor-1 test using the tools",
         "platform/base/tests/T.cpp",
         "#include \"tools/writers/Wave.h\"\n",
         "",
         {"platform/base/tests/T.cpp:1", "kv_base (floor 1)", "kv_writers (floor 11)"}},
        {"a floor-1 test program linking above the platform",
         "platform/base/tests/T.cpp",
         "",
         "testlink\tplatform/base\tkv_math\n",
         {"platform/base/CMakeLists.txt", "tests link kv_math", "kv_math (floor 2)"}},
        {"a test including a higher product library",
         "engine/sound/tests/Up.cpp",
         "#include \"ui/toolkit/Window.h\"\n",
         "",
         {"engine/sound/tests/Up.cpp:1", "kv_sound (floor 3)", "kv_toolkit (floor 4)"}},
        {"a patcher library including an engine library of its own floor",
         "patcher/common/Uses.cpp",
         "#include \"engine/math/Vector.h\"\n",
         "",
         {"patcher/common/Uses.cpp:1", "kv_patcher_common (below patcher/)", "kv_math", "stand apart"}},
        {"a patcher library linking an engine library",
         "patcher/common/Plain.cpp",
         "",
         "link\tkv_patcher_common\tkv_math\n",
         {"patcher/common/CMakeLists.txt", "links kv_math", "stand apart"}},
        {"a patcher test including the tools",
         "patcher/common/tests/T.cpp",
         "#include \"tools/writers/Wave.h\"\n",
         "",
         {"patcher/common/tests/T.cpp:1", "kv_writers", "stand apart"}},
        {"a client library including a patcher header",
         "ui/toolkit/Patch.cpp",
         "#include \"patcher/common/Zip.h\"\n",
         "",
         {"ui/toolkit/Patch.cpp:1", "kv_toolkit", "kv_patcher_common (below patcher/)", "stand apart"}},
        {"a client library's tests linking a patcher library",
         "engine/sound/tests/P.cpp",
         "",
         "testlink\tengine/sound\tkv_patcher_common\n",
         {"engine/sound/CMakeLists.txt", "tests link kv_patcher_common", "stand apart"}},
        {"a platform library including a patcher header",
         "platform/base/src/P.cpp",
         "#include \"patcher/common/Zip.h\"\n",
         "",
         {"platform/base/src/P.cpp:1", "kv_base", "stand apart"}},
        {"a folder without kv_floor",
         "game/new/New.cpp",
         "",
         "folder\tgame/new\t-\tkv_new\n",
         {"game/new/CMakeLists.txt", "kv_new", "kv_floor"}},
    };
    for (const Case& c : cases) {
        // The framework has already run SetUp before the test body, so the first round throws that
        // tree away; the tree of the last row goes with the framework's own TearDown.
        TearDown();  // each row starts from the good tree alone
        SetUp();
        Write(c.szPath, c.szText);
        std::string error;
        // kManifest ends with a line break, so the row's line can be appended as it is. The result
        // replaces the manifest that SetUp parsed.
        ASSERT_TRUE(ParseFloorManifest(std::string(kManifest) + c.szManifestLine, m_manifest, error))
            << error;
        const std::vector<std::string> faults = CheckFloors(m_root, m_manifest);
        // The exact count also catches a seeded fault that sets off a second report. ASSERT, not
        // EXPECT, keeps faults[0] below from reading an empty list.
        ASSERT_EQ(faults.size(), 1u) << c.szWhat << "\n" << Joined(faults);
        for (const std::string& part : c.expected)
            EXPECT_NE(faults[0].find(part), std::string::npos)
                << c.szWhat << ": " << part << " in " << faults[0];
    }
}

// Sound.cpp already includes Texture.h, so an edge from this test file back to engine/sound would
// close a cycle on floor 3. The empty result shows that CheckUse stores no edge for it. Floor 3 is
// also the lowest that may use the tools; the seeded row with the floor-1 test covers the other
// side.
TEST_F(FloorCheck, TestsMayUseTheToolsFromFloorThreeButCreateNoCycle) {
    // engine/sound's tests include the tools (floor 11) and the test program links them; and a
    // test of engine/texture including engine/sound makes no cycle, since test code is no library.
    Write("engine/texture/tests/T.cpp",
          "#include \"engine/sound/Local.h\"\n#include \"tools/writers/Wave.h\"\n");
    EXPECT_EQ(Joined(CheckFloors(m_root, m_manifest)), "");
}

TEST(FloorManifest, RefusesLinesOfAnotherShapeAndKeepsTheOldManifest) {
    const struct {
        const char* szWhat;
        const char* szText;
        bool bGood;
    } cases[] = {
        {"folder and links", "folder\ta/b/\t3\tkv_a;kv_b\nlink\tkv_a\tkv_c\ntestlink\ta/b\tkv_c\n\n", true},
        {"a folder without a floor", "folder\ta\t-\tkv_a\n", true},
        {"an unknown record", "lib\ta\t3\tkv_a\n", false},
        {"a floor that is no number", "folder\ta\tthree\tkv_a\n", false},
        {"a negative floor", "folder\ta\t-3\tkv_a\n", false},
        {"a missing field", "folder\ta\t3\n", false},
        {"a link without its target", "link\tkv_a\t\n", false},
        {"an empty folder path", "folder\t\t3\tkv_a\n", false},
    };
    for (const auto& c : cases) {
        FloorManifest manifest;
        // A recognisable entry from before the call: if a refused line had changed the output, the
        // size or the path checked below would differ.
        manifest.folders.push_back({"kept", 9, {"kv_kept"}});
        std::string error;
        EXPECT_EQ(ParseFloorManifest(c.szText, manifest, error), c.bGood) << c.szWhat;
        if (c.bGood) continue;
        EXPECT_NE(error.find("line 1"), std::string::npos) << c.szWhat << ": " << error;
        ASSERT_EQ(manifest.folders.size(), 1u) << c.szWhat;
        EXPECT_EQ(manifest.folders[0].path, "kept") << c.szWhat;
    }
    // Checks what is stored, which the rows above leave open: the path loses its trailing slash
    // and "kv_a;kv_b" becomes two names in order.
    FloorManifest manifest;
    std::string error;
    ASSERT_TRUE(ParseFloorManifest("folder\ta/b/\t3\tkv_a;kv_b\n", manifest, error));
    EXPECT_EQ(manifest.folders[0].path, "a/b");
    EXPECT_EQ(manifest.folders[0].nFloor, 3);
    EXPECT_EQ(manifest.folders[0].libs, (std::vector<std::string>{"kv_a", "kv_b"}));
}

}  // namespace
