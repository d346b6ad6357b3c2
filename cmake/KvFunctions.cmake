# Helpers every module uses to declare its tests, benchmarks and fuzz targets.

# The folder of the comma-decimal locale the test run builds once (platform/testing).
set(KV_TEST_LOCALE_DIR ${CMAKE_BINARY_DIR}/test-locale)
# The demo installation the test run writes once for the cases that copy it (tools/kvcontent).
set(KV_TEST_DEMO_TREE ${CMAKE_BINARY_DIR}/test-content/demo)

# The environment every test runs in, so a developer's desktop cannot change a result. The software
# renderer draws on the calling thread: ctest keeps every core busy with cases already, and the
# renderer's own threads only add their hand-overs (the whole run took a tenth more processor time
# with them, a single client case alone half as much again).
set(KV_TEST_ENVIRONMENT
    KV_TEST_LOCALE_DIR=${KV_TEST_LOCALE_DIR}
    KV_TEST_DEMO_TREE=${KV_TEST_DEMO_TREE}
    SDL_VIDEODRIVER=offscreen
    LIBGL_ALWAYS_SOFTWARE=1
    GALLIUM_DRIVER=llvmpipe
    LP_NUM_THREADS=0
    ALSOFT_DRIVERS=null
    KV_MESSAGEBOX=record
    XDG_CACHE_HOME=${CMAKE_BINARY_DIR}/test-cache)
if(KV_SANITIZE STREQUAL "thread")
    list(APPEND KV_TEST_ENVIRONMENT TSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/cmake/tsan.supp)
elseif(KV_SANITIZE STREQUAL "address" OR KV_FUZZ)
    # The fuzz build runs its seed writers and corpora under the address sanitizer too.
    list(APPEND KV_TEST_ENVIRONMENT LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/cmake/lsan.supp)
endif()
set(KV_TEST_TIMEOUT 300 CACHE STRING "Seconds before a hanging test is failed")
# The sanitizers slow our code down several times (the thread checker most): the tests that wait
# for the program under test grow their time limits by this factor (platform::testing::WaitFactor),
# and every ctest timeout grows with them, so a slow tree fails no case for its slowness alone.
if(KV_SANITIZE STREQUAL "thread")
    set(KV_TEST_WAIT_FACTOR 5)
elseif(KV_SANITIZE STREQUAL "address" OR KV_FUZZ)
    set(KV_TEST_WAIT_FACTOR 3)
else()
    set(KV_TEST_WAIT_FACTOR 1)
endif()
math(EXPR KV_TEST_TIME_LIMIT "${KV_TEST_TIMEOUT} * ${KV_TEST_WAIT_FACTOR}")
# A case that runs a whole program (its window, the software renderer, the loading thread, the
# physics) keeps a core or more busy, and under the sanitizers it needs them to draw its frames in
# time: the game's physics drops a frame longer than a fifth of a second, so a sanitized client among
# many others on every core never moves its world. In the sanitizer trees each such case (PROGRAM_RUNS
# of kv_add_module_tests, PROGRAM_RUN of kv_add_test_command) counts as this many of ctest's -j
# slots, so few run at once; the normal tree leaves them at one slot each.
if(KV_SANITIZE STREQUAL "thread")
    set(KV_TEST_PROGRAM_PROCESSORS 3)
elseif(KV_SANITIZE STREQUAL "address")
    set(KV_TEST_PROGRAM_PROCESSORS 2)
else()
    set(KV_TEST_PROGRAM_PROCESSORS "")
endif()
# A case that drives a vehicle judges a world the physics moves, and the physics drops every frame
# longer than a fifth of a second: a sanitized client shares no core with another program run and
# draws its frames in time only on a machine to itself. In the sanitizer trees such a case (WORLD of
# kv_add_module_tests) claims every slot of ctest -j (ctest counts a claim above its -j as all of
# them), so it runs with nothing beside it. With the machine to itself its software renderer draws
# on threads of its own, half the cores (the case runs two clients at most), where every other
# case draws on the calling thread: a frame of a sanitized client rendered on one thread alone
# passes the fifth of a second often enough that a held throttle leaves the car standing.
if(KV_TEST_PROGRAM_PROCESSORS)
    set(KV_TEST_WORLD_PROCESSORS 1000)
    cmake_host_system_information(RESULT kv_cores QUERY NUMBER_OF_LOGICAL_CORES)
    math(EXPR KV_TEST_WORLD_RENDER_THREADS "${kv_cores} / 2")
    if(KV_TEST_WORLD_RENDER_THREADS LESS 2)
        set(KV_TEST_WORLD_RENDER_THREADS 0)
    endif()
else()
    set(KV_TEST_WORLD_PROCESSORS "")
endif()
find_program(KV_ENV_PROGRAM env REQUIRED)

# Files are compiled in batches of KV_UNITY_BATCH (one translation unit each), so the standard
# library, GoogleTest and our headers are parsed once a batch, not once a file. Every test program
# is batched, and so are the libraries of the folders that call kv_unity_libraries(). Files of one
# target must then not clash in their file-scope names (their anonymous namespaces): a test file
# that cannot share a translation unit (the system's headers next to the layer's Windows names) is
# listed under SEPARATE, a library file under kv_compile_alone. KV_UNITY_BATCH 0 compiles every
# file alone. Tests carry line tables only (-g1: backtraces, and stepping by line in a debugger);
# KV_TEST_DEBUG brings full debug information back.
# Precompiled headers (KV_PCH): GoogleTest and the standard headers most tests include are parsed
# once for all test programs (KV_TEST_PCH_HEADERS), not once a batch. The programs that share them
# must be compiled with the same options; GCC refuses a precompiled header made with others
# (-Winvalid-pch, an error here). Optimised code does not share any: GCC 12 then reports its false
# -Warray-bounds and -Wstringop findings inside std::string, which it silences as system-header
# findings only when the header was parsed, not loaded.
set(KV_TEST_PCH_HEADERS <gtest/gtest.h> <string> <vector> <cstring> <cmath> <memory> <algorithm>
    <cstdio> <cstdlib> <cstdint> <limits> <functional> <array> <atomic> <chrono> <thread>)
set(KV_UNITY_BATCH 16 CACHE STRING "Files compiled together in one translation unit; 0 compiles each alone")
# Test programs take larger batches: unoptimised test code costs about linearly in its lines, while
# every unit pays again for the precompiled header, GoogleTest's and the standard library's templates
# and the module's fixtures. One batch for most programs, two or three for the largest, keeps a
# unit's memory within a build slot's share.
set(KV_TEST_UNITY_BATCH 48 CACHE STRING "Test files compiled together in one translation unit (with KV_UNITY_BATCH above 0)")
# The test programs whose files name helpers and constants at file scope alike (two files' own
# Vertex(), kSize or Spy) keep batches of KV_UNITY_BATCH, whose neighbours do not clash.
set(KV_TEST_SMALL_BATCH_PROGRAMS net physics models game_client_entry soldier screens_shop screens_lobby)
option(KV_TEST_DEBUG "Full debug information (-g) in the test programs, not only line tables" OFF)

# kv_unity_libraries(): the libraries and programs of this folder and the folders below are
# batched. Only for libraries that stand on their own: a program that needs one file of a batch
# links the whole batch, so a library whose files call seams that only some programs provide
# (engine, game, net, the physics glue) keeps one object a file, from which a program takes only
# what it calls.
macro(kv_unity_libraries)
    if(KV_UNITY_BATCH GREATER 0)
        set(CMAKE_UNITY_BUILD ON)
        set(CMAKE_UNITY_BUILD_BATCH_SIZE ${KV_UNITY_BATCH})
    endif()
endmacro()
# kv_batch_library(<target> BATCHED files...): batches the listed files of one library of a folder
# that is not batched as a whole (soldier, render); every other file of the target
# keeps one object. A program that needs one file of a batch links the whole batch, so only files
# are listed that call nothing a program provides itself (the session seams, the render globals, a
# stand-in's definitions), directly or through the files and libraries they call. A file added to the
# library later stays alone until it is listed.
function(kv_batch_library target)
    cmake_parse_arguments(PARSE_ARGV 1 ARG "" "" "BATCHED")
    if(NOT KV_UNITY_BATCH GREATER 0)
        return()
    endif()
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${KV_UNITY_BATCH})
    get_target_property(sources ${target} SOURCES)
    foreach(file IN LISTS ARG_BATCHED)
        if(NOT file IN_LIST sources)
            message(FATAL_ERROR "kv_batch_library(${target}): ${file} is not a source of the library")
        endif()
    endforeach()
    set(left_out)
    foreach(file IN LISTS sources)
        if(NOT file IN_LIST ARG_BATCHED)
            set_source_files_properties(${file} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
            get_filename_component(abs ${file} ABSOLUTE)
            list(APPEND left_out ${abs})
        endif()
    endforeach()
    # The files left out may still share a unit with the files every program links with them
    # (kv_apply_batch_groups).
    set_target_properties(${target} PROPERTIES KV_LEFT_OUT_OF_BATCHES "${left_out}")
endfunction()
# kv_batch_whole_library(<target> [ALONE files...]): batches every file of the library but the ones
# listed ALONE (files whose file-scope names clash with a neighbour's). For libraries every program
# links whole, with the seams they call answered in every program that links them: a batch then
# pulls nothing a program would not have pulled file by file.
function(kv_batch_whole_library target)
    cmake_parse_arguments(PARSE_ARGV 1 ARG "" "" "ALONE")
    get_target_property(sources ${target} SOURCES)
    set(batched)
    foreach(file IN LISTS sources)
        if(NOT file IN_LIST ARG_ALONE)
            list(APPEND batched ${file})
        endif()
    endforeach()
    kv_batch_library(${target} BATCHED ${batched})
endfunction()
# kv_apply_batch_groups(<file>): the libraries that keep one object a file still compile, as one
# translation unit, the files that every program links together (each line of the file: a library,
# then its files from the project's root). Linking the group's object brings into a program exactly
# the objects it took one by one before, so no program links anything more or less; what it saves
# is the fixed cost of a unit (the standard headers' templates, the precompiled header's pages),
# about a CPU-second each. A file that is not listed, or whose program pulls it without its group
# partners, keeps its own object. tools/ci-cost/batch-groups.py writes the file from the link maps
# of every program (those of `make bench` included), in a tree configured with KV_BATCH_GROUPS off.
option(KV_BATCH_GROUPS "Compile the files every program links together as one unit (cmake/batch-groups.txt)" ON)
function(kv_apply_batch_groups file)
    if(NOT KV_UNITY_BATCH GREATER 0 OR NOT KV_BATCH_GROUPS)
        return()
    endif()
    file(STRINGS ${file} lines REGEX "^[^#]")
    set(n 0)
    foreach(line IN LISTS lines)
        string(REPLACE " " ";" words "${line}")
        list(POP_FRONT words target)
        if(NOT TARGET ${target})
            continue()
        endif()
        get_target_property(sources ${target} SOURCES)
        get_target_property(dir ${target} SOURCE_DIR)
        set(members)
        foreach(rel IN LISTS words)
            file(RELATIVE_PATH local ${dir} ${PROJECT_SOURCE_DIR}/${rel})
            if(local IN_LIST sources OR "${PROJECT_SOURCE_DIR}/${rel}" IN_LIST sources)
                list(APPEND members ${PROJECT_SOURCE_DIR}/${rel})
            endif()
        endforeach()
        list(LENGTH members count)
        if(count LESS 2)
            continue()
        endif()
        get_target_property(unity ${target} UNITY_BUILD)
        get_target_property(mode ${target} UNITY_BUILD_MODE)
        if(unity AND NOT mode STREQUAL "GROUP")
            kv_batches_as_groups(${target})
        endif()
        math(EXPR n "${n} + 1")
        set_source_files_properties(${members} TARGET_DIRECTORY ${target}
                                    PROPERTIES UNITY_GROUP group_${n})
        get_target_property(left_out ${target} KV_LEFT_OUT_OF_BATCHES)
        foreach(member IN LISTS members)
            if(left_out AND member IN_LIST left_out)
                set_source_files_properties(${member} TARGET_DIRECTORY ${target}
                                            PROPERTIES SKIP_UNITY_BUILD_INCLUSION OFF)
            endif()
        endforeach()
        set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
    endforeach()
endfunction()
# kv_batches_as_groups(<target>): a library that batches some of its files (kv_batch_library) keeps
# the same batches, files in the same order, once its other files are grouped as well: a target
# compiles either batches or groups, so its batches become groups of their own.
function(kv_batches_as_groups target)
    get_target_property(sources ${target} SOURCES)
    get_target_property(dir ${target} SOURCE_DIR)
    get_target_property(size ${target} UNITY_BUILD_BATCH_SIZE)
    set(batch 0)
    set(count 0)
    foreach(file IN LISTS sources)
        if(NOT file MATCHES "\\.(cpp|cc|cxx)$")
            continue()
        endif()
        get_filename_component(file ${file} ABSOLUTE BASE_DIR ${dir})
        get_source_file_property(skip ${file} TARGET_DIRECTORY ${target} SKIP_UNITY_BUILD_INCLUSION)
        if(skip)
            continue()
        endif()
        if(count EQUAL size)
            math(EXPR batch "${batch} + 1")
            set(count 0)
        endif()
        set_source_files_properties(${file} TARGET_DIRECTORY ${target}
                                    PROPERTIES UNITY_GROUP ${target}_batch_${batch})
        math(EXPR count "${count} + 1")
    endforeach()
endfunction()
# kv_compile_alone(files...): these files of the current folder's targets stay out of the batches.
function(kv_compile_alone)
    set_source_files_properties(${ARGN} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

# kv_no_vptr_check(files...): these files of the current folder's targets are built without the
# undefined-behaviour checker's dynamic-type check in the address-sanitizer build. The check puts a
# reference to the type information of every class whose members a file calls; a lower library that
# reaches a screen through its seam (a pointer to a class defined floors above) then needs that
# screen's library in every program, and the test programs that link recording stand-ins in its
# place no longer link. Every other check stays on for these files.
function(kv_no_vptr_check)
    if(KV_SANITIZE STREQUAL "address")
        set_property(SOURCE ${ARGN} APPEND PROPERTY COMPILE_OPTIONS -fno-sanitize=vptr)
    endif()
endfunction()

# kv_add_module_tests(<module> SOURCES files... [SEPARATE files...] [LIBS targets...] [PLAY]
#                     [OWN_PROCESS suites...] [PROGRAM_RUNS suites...] [LONG cases...]
#                     [WORLD cases...])
# Adds test sources to the module's one GoogleTest program, <module>_tests. A module may call it
# from several folders; kv_create_module_tests() (root, last) makes the programs. SEPARATE files
# belong to the program too but are compiled each on its own.
function(kv_add_module_tests module)
    cmake_parse_arguments(PARSE_ARGV 1 ARG "PLAY" "" "SOURCES;SEPARATE;LIBS;OWN_PROCESS;PROGRAM_RUNS;LONG;WORLD")
    string(REPLACE "/" "_" name "${module}")
    # PROGRAM_RUNS: the suites (regular expressions for their names) whose cases run a whole program;
    # in the sanitizer trees their tests claim KV_TEST_PROGRAM_PROCESSORS of ctest's slots.
    set_property(GLOBAL APPEND PROPERTY KV_TEST_PROGRAM_RUNS_${name} ${ARG_PROGRAM_RUNS})
    # LONG: cases (Suite.Case) run in a process of their own that need five times the test timeout;
    # ctest starts them first.
    set_property(GLOBAL APPEND PROPERTY KV_TEST_LONG_${name} ${ARG_LONG})
    # WORLD: cases (Suite.Case) run in a process of their own whose world must move as the game's
    # frames go; in the sanitizer trees each runs alone (KV_TEST_WORLD_PROCESSORS).
    set_property(GLOBAL APPEND PROPERTY KV_TEST_WORLD_${name} ${ARG_WORLD})
    # OWN_PROCESS: the suites (regular expressions for their names) whose cases each need a process
    # of their own; the cases of every other suite run together, one process a suite.
    set_property(GLOBAL APPEND PROPERTY KV_TEST_OWN_PROCESS_${name} ${ARG_OWN_PROCESS})
    # PLAY: the cases named Play... drive a program through input events only; they carry the
    # label "play" as well.
    if(ARG_PLAY)
        set_property(GLOBAL APPEND PROPERTY KV_PLAY_TEST_MODULES ${name})
    endif()
    set(sources)
    foreach(src IN LISTS ARG_SOURCES ARG_SEPARATE)
        get_filename_component(abs "${src}" ABSOLUTE)
        list(APPEND sources "${abs}")
    endforeach()
    foreach(src IN LISTS ARG_SEPARATE)
        get_filename_component(abs "${src}" ABSOLUTE)
        set_source_files_properties(${abs} DIRECTORY ${PROJECT_SOURCE_DIR}
                                    PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endforeach()
    set_property(GLOBAL APPEND PROPERTY KV_TEST_MODULES ${name})
    set_property(GLOBAL APPEND PROPERTY KV_TEST_SOURCES_${name} ${sources})
    set_property(GLOBAL APPEND PROPERTY KV_TEST_LIBS_${name} ${ARG_LIBS})
    # The floor check holds the libraries a folder's tests link to that folder's floor.
    foreach(lib IN LISTS ARG_LIBS)
        set_property(GLOBAL APPEND PROPERTY KV_FLOOR_TEST_LINKS "${CMAKE_CURRENT_SOURCE_DIR}|${lib}")
    endforeach()
endfunction()

# The compile options of every test program, so that the precompiled headers fit them all.
function(kv_test_compile_options target)
    if(KV_UNITY_BATCH GREATER 0 AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        # A batch includes the files it joins, so GCC would take their test classes (bases in
        # an anonymous namespace) for a header's. Clang has no such warning.
        target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
    # Test code is compiled unoptimised (-O0): a fifth cheaper than -Og and about half of -O2,
    # and the cases spend their time in the code under test, which keeps its own flags in its
    # libraries.
    target_compile_options(${target} PRIVATE -O0)
    if(NOT KV_TEST_DEBUG)
        target_compile_options(${target} PRIVATE -g1)
    endif()
endfunction()

# The standard headers nearly every library file includes, compiled once for all libraries: a file
# of ours is a few hundred lines on top of some fifty thousand of them.
set(KV_LIB_PCH_HEADERS <string> <vector> <cstring> <cmath> <memory> <algorithm> <cstdio> <cstdlib>
    <cstdint> <limits> <functional> <array> <atomic>)

# Every target of the given types (STATIC_LIBRARY, EXECUTABLE, ...) of the folder and the folders
# below it, with the folders' own targets first.
function(kv_collect_targets dir out)
    set(found)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(type IN_LIST ARGN)
            list(APPEND found ${target})
        endif()
    endforeach()
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(sub IN LISTS subdirs)
        kv_collect_targets(${sub} below ${ARGN})
        list(APPEND found ${below})
    endforeach()
    set(${out} ${found} PARENT_SCOPE)
endfunction()

# kv_share_library_pch(): the libraries of the project take their standard headers precompiled
# from one donor. A library compiled with options of its own (another optimisation, a sanitizer of
# its own) is named in KV_LIB_PCH_SKIP and parses the headers itself.
function(kv_share_library_pch)
    if(NOT KV_PCH)
        return()
    endif()
    add_library(kv_lib_pch STATIC ${PROJECT_SOURCE_DIR}/cmake/pch/PchDonor.cpp)
    target_precompile_headers(kv_lib_pch PRIVATE ${KV_LIB_PCH_HEADERS})
    kv_collect_targets(${PROJECT_SOURCE_DIR} libraries STATIC_LIBRARY OBJECT_LIBRARY)
    foreach(target IN LISTS libraries)
        if(target STREQUAL "kv_lib_pch" OR target IN_LIST KV_LIB_PCH_SKIP)
            continue()
        endif()
        # The tests' recorders build strings with operator+, where GCC 12 reports false bounds
        # findings inside std::string once the header comes precompiled: they parse it themselves.
        if(target MATCHES "_fakes?$|_stand_ins$")
            continue()
        endif()
        # Test code compiled unoptimised into a library keeps the tests' options.
        get_target_property(options ${target} COMPILE_OPTIONS)
        if(options MATCHES "-O0")
            continue()
        endif()
        get_target_property(sources ${target} SOURCES)
        set(has_cxx FALSE)
        foreach(file IN LISTS sources)
            if(file MATCHES "\\.(cpp|cc|cxx)$")
                set(has_cxx TRUE)
            endif()
        endforeach()
        if(has_cxx)
            target_precompile_headers(${target} REUSE_FROM kv_lib_pch)
        endif()
    endforeach()
endfunction()

function(kv_create_module_tests)
    get_property(modules GLOBAL PROPERTY KV_TEST_MODULES)
    list(REMOVE_DUPLICATES modules)
    if(KV_PCH)
        # GoogleTest and the standard headers most tests include, compiled once for all of them.
        add_executable(kv_test_pch ${PROJECT_SOURCE_DIR}/cmake/pch/PchDonor.cpp)
        target_link_libraries(kv_test_pch PRIVATE GTest::gtest_main)
        kv_test_compile_options(kv_test_pch)
        target_precompile_headers(kv_test_pch PRIVATE ${KV_TEST_PCH_HEADERS})
    endif()
    foreach(name IN LISTS modules)
        get_property(sources GLOBAL PROPERTY KV_TEST_SOURCES_${name})
        get_property(libs GLOBAL PROPERTY KV_TEST_LIBS_${name})
        add_executable(${name}_tests ${sources})
        target_link_libraries(${name}_tests PRIVATE ${libs} GTest::gmock GTest::gtest_main)
        if(KV_UNITY_BATCH GREATER 0)
            set(batch ${KV_TEST_UNITY_BATCH})
            if(name IN_LIST KV_TEST_SMALL_BATCH_PROGRAMS)
                set(batch ${KV_UNITY_BATCH})
            endif()
            set_target_properties(${name}_tests PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${batch})
        endif()
        kv_test_compile_options(${name}_tests)
        # A program that can write the demo tree may copy the test run's one instead, so its
        # cases wait for that (fixture "test_content", which includes the comma-decimal locale)
        # and building it builds the kvcontent that writes the copy.
        set(fixture comma_decimal_locale)
        if(kv_content IN_LIST libs)
            set(fixture test_content)
            add_dependencies(${name}_tests kvcontent)
        endif()
        if(KV_PCH)
            target_precompile_headers(${name}_tests REUSE_FROM kv_test_pch)
        endif()
        # The cases are listed when ctest starts (cmake/KvTestGroups.cmake): the cases of a suite
        # share one process, one ctest test. The environment reaches them through env(1) (`cmake
        # -E env` costs a sixth of a second a process).
        get_property(own GLOBAL PROPERTY KV_TEST_OWN_PROCESS_${name})
        get_property(play_modules GLOBAL PROPERTY KV_PLAY_TEST_MODULES)
        set(play "")
        if(name IN_LIST play_modules)
            set(play PLAY)
        endif()
        set(emulator "")
        foreach(word IN ITEMS ${KV_ENV_PROGRAM} ${KV_TEST_ENVIRONMENT})
            string(APPEND emulator " [==[${word}]==]")
        endforeach()
        set(suites "")
        foreach(suite IN LISTS own)
            string(APPEND suites " [==[${suite}]==]")
        endforeach()
        set(program_runs "")
        get_property(runs GLOBAL PROPERTY KV_TEST_PROGRAM_RUNS_${name})
        if(KV_TEST_PROGRAM_PROCESSORS AND runs)
            string(APPEND program_runs "    PROCESSORS ${KV_TEST_PROGRAM_PROCESSORS} PROGRAM_RUNS")
            foreach(suite IN LISTS runs)
                string(APPEND program_runs " [==[${suite}]==]")
            endforeach()
            string(APPEND program_runs "\n")
        endif()
        get_property(long GLOBAL PROPERTY KV_TEST_LONG_${name})
        set(long_cases "")
        foreach(case IN LISTS long)
            string(APPEND long_cases " [==[${case}]==]")
        endforeach()
        set(world_cases "")
        if(KV_TEST_WORLD_PROCESSORS)
            get_property(world GLOBAL PROPERTY KV_TEST_WORLD_${name})
            if(world)
                string(APPEND world_cases "    WORLD_PROCESSORS ${KV_TEST_WORLD_PROCESSORS}"
                       " WORLD_RENDER_THREADS ${KV_TEST_WORLD_RENDER_THREADS} WORLD")
                foreach(case IN LISTS world)
                    string(APPEND world_cases " [==[${case}]==]")
                endforeach()
                string(APPEND world_cases "\n")
            endif()
        endif()
        set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_tests_include.cmake")
        string(CONCAT content
            "include([==[${PROJECT_SOURCE_DIR}/cmake/KvTestGroups.cmake]==])\n"
            "kv_add_gtest_groups(${play}\n"
            "    PROGRAM [==[$<TARGET_FILE:${name}_tests>]==]\n"
            "    LIST [==[${CMAKE_CURRENT_BINARY_DIR}/${name}_tests_cases.txt]==]\n"
            "    LABEL ${name} FIXTURE ${fixture} TIMEOUT ${KV_TEST_TIME_LIMIT}\n"
            "    WORKDIR [==[${CMAKE_CURRENT_BINARY_DIR}]==]\n"
            "    EMULATOR${emulator}\n"
            "    OWN_PROCESS${suites}\n"
            "${program_runs}"
            "${world_cases}"
            "    LONG${long_cases})\n")
        file(GENERATE OUTPUT "${include_file}" CONTENT "${content}")
        set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
    endforeach()
endfunction()

# kv_add_test_command(<name> [PROGRAM_RUN] COMMAND cmd... ) : a plain ctest case with the test
# environment. PROGRAM_RUN: the command runs a whole program (KV_TEST_PROGRAM_PROCESSORS).
function(kv_add_test_command name)
    cmake_parse_arguments(PARSE_ARGV 1 ARG "PROGRAM_RUN" "WORKING_DIRECTORY" "COMMAND")
    add_test(NAME ${name} COMMAND ${ARG_COMMAND}
             WORKING_DIRECTORY ${ARG_WORKING_DIRECTORY})
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "${KV_TEST_ENVIRONMENT}" TIMEOUT ${KV_TEST_TIME_LIMIT})
    if(ARG_PROGRAM_RUN AND KV_TEST_PROGRAM_PROCESSORS)
        set_tests_properties(${name} PROPERTIES PROCESSORS ${KV_TEST_PROGRAM_PROCESSORS})
    endif()
endfunction()

# kv_add_benchmark(<name> SOURCES files... [LIBS targets...])
# A Google Benchmark program; `make bench` builds and runs every one of them. No test runs them, so
# they stay out of the default build (`make test` does not pay for them); `make bench` is the way
# to build one after changing what it measures.
function(kv_add_benchmark name)
    cmake_parse_arguments(PARSE_ARGV 1 ARG "" "" "SOURCES;LIBS")
    add_executable(${name} EXCLUDE_FROM_ALL ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main)
    set_property(GLOBAL APPEND PROPERTY KV_BENCHMARKS ${name})
    add_dependencies(kv_bench ${name})
endfunction()

# kv_add_fuzz_target(<name> SOURCES files... [LIBS targets...] [CORPUS dir] [SEEDS program] [CONTENT]
#                    [CONTENT_ROLES roles...])
# The sources define LLVMFuzzerTestOneInput. Seeds come from CORPUS (files our tools wrote) and,
# when SEEDS names a program of the project, from that program, which writes its seeds into the
# folder it is given. CONTENT adds every file of the demo installation that kvcontent writes, so the
# seeds follow the formats as the generator makes them; CONTENT_ROLES adds only the files of those
# roles (kvcontent --seeds), each loose, also where the installation packs them (waves, textures).
# Without KV_FUZZ the program is linked with a corpus runner, and the ctest case <name>_corpus feeds
# it every seed file. With KV_FUZZ (clang) it is a libFuzzer program, the seeds are written when
# it is built, and bin/run-<name> [libFuzzer options] fuzzes from them (new inputs go to
# fuzz-corpus/<name>).
set(KV_WRITE_SEED_FOLDER_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/WriteSeedFolder.cmake)
function(kv_add_fuzz_target name)
    cmake_parse_arguments(PARSE_ARGV 1 ARG "CONTENT" "CORPUS;SEEDS" "SOURCES;LIBS;CONTENT_ROLES")
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
    set(dirs)
    set(writers)  # commands that write generated seeds: one list per command, separated by COMMAND
    if(ARG_CORPUS)
        get_filename_component(corpus "${ARG_CORPUS}" ABSOLUTE)
        list(APPEND dirs "${corpus}")
    endif()
    set(generated ${CMAKE_BINARY_DIR}/fuzz-seeds/${name})
    set(content ${CMAKE_BINARY_DIR}/fuzz-seeds/${name}-content)
    string(REPLACE ";" "," roles "${ARG_CONTENT_ROLES}")
    # Seed programs run in the tests' environment (some drive the client headless to record frames).
    set(env ${CMAKE_COMMAND} -E env ${KV_TEST_ENVIRONMENT})
    if(ARG_SEEDS)
        list(APPEND dirs "${generated}")
        set(program ${ARG_SEEDS})
        if(TARGET ${ARG_SEEDS})
            set(program $<TARGET_FILE:${ARG_SEEDS}>)
        endif()
        list(APPEND writers COMMAND ${env} ${program} ${generated})
    endif()
    if(ARG_CONTENT)
        list(APPEND dirs "${content}")
        list(APPEND writers COMMAND ${env} $<TARGET_FILE:kvcontent> ${content})
    elseif(ARG_CONTENT_ROLES)
        list(APPEND dirs "${content}")
        list(APPEND writers COMMAND ${env} $<TARGET_FILE:kvcontent> --seeds ${roles} ${content})
    endif()
    if(NOT dirs)
        message(FATAL_ERROR "kv_add_fuzz_target(${name}) needs CORPUS, SEEDS, CONTENT or CONTENT_ROLES")
    endif()
    if(KV_FUZZ)
        target_link_options(${name} PRIVATE -fsanitize=fuzzer)
        add_dependencies(kv_fuzz ${name})
        if(writers)
            add_custom_target(${name}_seed_files ${writers} VERBATIM)
            add_dependencies(kv_fuzz ${name}_seed_files)
        endif()
        string(REPLACE ";" "\" \"" quoted "${dirs}")
        # The leak checker reads the project's suppressions here as in the tests (a library's
        # allocations it keeps for the life of the process would end every run otherwise); options
        # the caller set come after them.
        set(lsan "suppressions=${PROJECT_SOURCE_DIR}/cmake/lsan.supp")
        file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/bin/run-${name}
             CONTENT "#!/bin/sh\n# Fuzzes ${name} from its seeds; new inputs go to the first folder.\nLSAN_OPTIONS=\"${lsan}\${LSAN_OPTIONS:+:\$LSAN_OPTIONS}\"\nexport LSAN_OPTIONS\nmkdir -p \"${CMAKE_BINARY_DIR}/fuzz-corpus/${name}\" &&\nexec \"$<TARGET_FILE:${name}>\" \"$@\" \"${CMAKE_BINARY_DIR}/fuzz-corpus/${name}\" \"${quoted}\"\n"
             FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
        # The run script replays the seeds once (-runs=0 mutates nothing) and must end clean: a run
        # of it that stops on a leak of a library's, or on a seed, is this case's failure.
        # It runs in the tests' environment without their leak options, so only the script's count.
        set(run_env ${KV_TEST_ENVIRONMENT})
        list(FILTER run_env EXCLUDE REGEX "^LSAN_OPTIONS=")
        add_test(NAME ${name}_run_script COMMAND ${CMAKE_BINARY_DIR}/bin/run-${name} -runs=0)
        set_tests_properties(${name}_run_script PROPERTIES ENVIRONMENT "${run_env}" TIMEOUT ${KV_TEST_TIME_LIMIT})
        return()
    endif()
    target_link_libraries(${name} PRIVATE kv_fuzz_corpus_main)
    # Two test runs of one build tree may write and read the seeds at once: each run's writers
    # write a folder of their own, and the folder in dirs is a link switched to the newest
    # (cmake/WriteSeedFolder.cmake); the corpus runner resolves it once.
    if(ARG_SEEDS)
        add_test(NAME ${name}_seeds COMMAND ${CMAKE_COMMAND} -DDIR=${generated} -P ${KV_WRITE_SEED_FOLDER_SCRIPT}
                 -- ${program})
        set_tests_properties(${name}_seeds PROPERTIES
            FIXTURES_SETUP ${name}_seeds ENVIRONMENT "${KV_TEST_ENVIRONMENT}" TIMEOUT ${KV_TEST_TIME_LIMIT})
    endif()
    if(ARG_CONTENT OR ARG_CONTENT_ROLES)
        set(write_content ${CMAKE_COMMAND} -DDIR=${content} -P ${KV_WRITE_SEED_FOLDER_SCRIPT} -- $<TARGET_FILE:kvcontent>)
        if(ARG_CONTENT)
            add_test(NAME ${name}_content COMMAND ${write_content})
        else()
            add_test(NAME ${name}_content COMMAND ${write_content} --seeds ${roles})
        endif()
        set_tests_properties(${name}_content PROPERTIES
            FIXTURES_SETUP ${name}_seeds ENVIRONMENT "${KV_TEST_ENVIRONMENT}" TIMEOUT ${KV_TEST_TIME_LIMIT})
    endif()
    kv_add_test_command(${name}_corpus COMMAND ${name} ${dirs})
    if(ARG_SEEDS OR ARG_CONTENT OR ARG_CONTENT_ROLES)
        set_tests_properties(${name}_corpus PROPERTIES FIXTURES_REQUIRED ${name}_seeds)
    endif()
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/EmbedResources.cmake)
set(KV_EMBED_RESOURCES_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/EmbedResources.cmake)

# kv_embed_resources(<target> MANIFEST <file> [FILES_IN <dir>])
# Compiles the files a resource manifest lists (cmake/EmbedResources.cmake says its lines) into the
# target, where FindResourceA, LoadBitmapA and LoadIconA (platform/res) find them. Relative paths
# are taken from FILES_IN (default: the manifest's folder). A bad line or a file of the source tree
# that does not exist stops the configuration with the line named; a file the build makes (under
# the build tree) is checked, again by its line, when the table is written.
function(kv_embed_resources target)
    cmake_parse_arguments(PARSE_ARGV 1 ARG "" "MANIFEST;FILES_IN" "")
    if(NOT ARG_MANIFEST)
        message(FATAL_ERROR "kv_embed_resources(${target}) needs MANIFEST")
    endif()
    get_filename_component(manifest "${ARG_MANIFEST}" ABSOLUTE)
    if(ARG_FILES_IN)
        get_filename_component(base "${ARG_FILES_IN}" ABSOLUTE)
    else()
        get_filename_component(base "${manifest}" DIRECTORY)
    endif()
    kv_parse_resource_manifest("${manifest}" "${base}" "${CMAKE_BINARY_DIR}" ids types paths)
    set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.cpp)
    add_custom_command(OUTPUT ${out}
        COMMAND ${CMAKE_COMMAND} -DMANIFEST=${manifest} -DBASE=${base} -DOUT=${out}
                -P ${KV_EMBED_RESOURCES_SCRIPT}
        DEPENDS ${manifest} ${paths} ${KV_EMBED_RESOURCES_SCRIPT}
        COMMENT "Embedding the resources of ${target}"
        VERBATIM)
    # One registration a program: the generated file never shares a batch.
    set_source_files_properties(${out} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    target_sources(${target} PRIVATE ${out})
    target_link_libraries(${target} PRIVATE kv_res)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${manifest})
endfunction()

# kv_floor(<n>): the floor of the library (or libraries) this folder defines, from the floor table
# of the house style (tools/, bench/ and fuzz/ stand on 11, above every product library). Libraries
# include headers only from lower floors, or from their own floor without a cycle; the floor check
# (ctest floor_check) reads the number recorded here, and fails for a folder that defines libraries
# without calling kv_floor.
function(kv_floor n)
    if(NOT n MATCHES "^[0-9]+$")
        message(FATAL_ERROR "kv_floor(${n}): the floor is a whole number")
    endif()
    set_property(DIRECTORY PROPERTY KV_FLOOR ${n})
endfunction()

# kv_write_floor_manifest(<file>): called once, last, by the root CMakeLists.txt. Writes every folder
# that defines libraries with its floor ("-" when it has none) and its libraries, each library's
# links, and the links of each folder's tests, for the floor check (platform/tools/kvfloors).
function(kv_write_floor_manifest file)
    set(lines "")
    set(pending ${PROJECT_SOURCE_DIR})
    while(pending)
        list(POP_FRONT pending dir)
        get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
        list(APPEND pending ${subdirs})
        get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
        set(libs "")
        foreach(target IN LISTS targets)
            get_target_property(type ${target} TYPE)
            if(type MATCHES "^(STATIC|SHARED|MODULE|OBJECT|INTERFACE)_LIBRARY$")
                list(APPEND libs ${target})
            endif()
        endforeach()
        if(NOT libs)
            continue()
        endif()
        get_property(floor DIRECTORY ${dir} PROPERTY KV_FLOOR)
        if(floor STREQUAL "")
            set(floor "-")
        endif()
        file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${dir})
        string(JOIN ";" joined ${libs})
        string(APPEND lines "folder\t${rel}\t${floor}\t${joined}\n")
        foreach(lib IN LISTS libs)
            get_target_property(type ${lib} TYPE)
            set(deps "")
            if(NOT type STREQUAL "INTERFACE_LIBRARY")
                get_target_property(direct ${lib} LINK_LIBRARIES)
                if(direct)
                    list(APPEND deps ${direct})
                endif()
            endif()
            get_target_property(interface ${lib} INTERFACE_LINK_LIBRARIES)
            if(interface)
                list(APPEND deps ${interface})
            endif()
            foreach(dep IN LISTS deps)
                string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" dep "${dep}")
                if(TARGET ${dep})
                    string(APPEND lines "link\t${lib}\t${dep}\n")
                endif()
            endforeach()
        endforeach()
    endwhile()
    get_property(testlinks GLOBAL PROPERTY KV_FLOOR_TEST_LINKS)
    foreach(entry IN LISTS testlinks)
        string(REPLACE "|" ";" parts "${entry}")
        list(GET parts 0 dir)
        list(GET parts 1 lib)
        file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${dir})
        string(APPEND lines "testlink\t${rel}\t${lib}\n")
    endforeach()
    file(GENERATE OUTPUT ${file} CONTENT "${lines}")
endfunction()
