# Helpers every module uses to declare its tests, benchmarks and fuzz targets.

# The environment every test runs in, so a developer's desktop cannot change a result.
set(KV_TEST_ENVIRONMENT
    SDL_VIDEODRIVER=offscreen
    LIBGL_ALWAYS_SOFTWARE=1
    GALLIUM_DRIVER=llvmpipe
    ALSOFT_DRIVERS=null
    KV_MESSAGEBOX=record)
if(KV_SANITIZE STREQUAL "thread")
    list(APPEND KV_TEST_ENVIRONMENT TSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/cmake/tsan.supp)
endif()
set(KV_TEST_TIMEOUT 300 CACHE STRING "Seconds before a hanging test is failed")

# kv_add_module_tests(<module> SOURCES files... [LIBS targets...])
# Adds test sources to the module's one GoogleTest program, <module>_tests. A module may call it
# from several folders; kv_create_module_tests() (root, last) makes the programs.
function(kv_add_module_tests module)
    cmake_parse_arguments(PARSE_ARGV 1 ARG "" "" "SOURCES;LIBS")
    string(REPLACE "/" "_" name "${module}")
    set(sources)
    foreach(src IN LISTS ARG_SOURCES)
        get_filename_component(abs "${src}" ABSOLUTE)
        list(APPEND sources "${abs}")
    endforeach()
    set_property(GLOBAL APPEND PROPERTY KV_TEST_MODULES ${name})
    set_property(GLOBAL APPEND PROPERTY KV_TEST_SOURCES_${name} ${sources})
    set_property(GLOBAL APPEND PROPERTY KV_TEST_LIBS_${name} ${ARG_LIBS})
endfunction()

function(kv_create_module_tests)
    get_property(modules GLOBAL PROPERTY KV_TEST_MODULES)
    list(REMOVE_DUPLICATES modules)
    foreach(name IN LISTS modules)
        get_property(sources GLOBAL PROPERTY KV_TEST_SOURCES_${name})
        get_property(libs GLOBAL PROPERTY KV_TEST_LIBS_${name})
        add_executable(${name}_tests ${sources})
        target_link_libraries(${name}_tests PRIVATE ${libs} GTest::gmock GTest::gtest_main)
        # The environment reaches every discovered case through `cmake -E env`: gtest_discover_tests
        # flattens its PROPERTIES, so a list-valued ENVIRONMENT would keep only its first variable.
        set_target_properties(${name}_tests PROPERTIES
            CROSSCOMPILING_EMULATOR "${CMAKE_COMMAND};-E;env;${KV_TEST_ENVIRONMENT}")
        gtest_discover_tests(${name}_tests
            DISCOVERY_MODE PRE_TEST
            DISCOVERY_TIMEOUT 120
            PROPERTIES
                TIMEOUT ${KV_TEST_TIMEOUT}
                LABELS ${name})
    endforeach()
endfunction()

# kv_add_test_command(<name> COMMAND cmd... ) : a plain ctest case with the test environment.
function(kv_add_test_command name)
    cmake_parse_arguments(PARSE_ARGV 1 ARG "" "WORKING_DIRECTORY" "COMMAND")
    add_test(NAME ${name} COMMAND ${ARG_COMMAND}
             WORKING_DIRECTORY ${ARG_WORKING_DIRECTORY})
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "${KV_TEST_ENVIRONMENT}" TIMEOUT ${KV_TEST_TIMEOUT})
endfunction()

# kv_add_benchmark(<name> SOURCES files... [LIBS targets...])
# A Google Benchmark program; `make bench` builds and runs every one of them.
function(kv_add_benchmark name)
    cmake_parse_arguments(PARSE_ARGV 1 ARG "" "" "SOURCES;LIBS")
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main)
    set_property(GLOBAL APPEND PROPERTY KV_BENCHMARKS ${name})
    add_dependencies(kv_bench ${name})
endfunction()

# kv_add_fuzz_target(<name> SOURCES files... [LIBS targets...] [CORPUS dir] [SEEDS program] [CONTENT])
# The sources define LLVMFuzzerTestOneInput. With KV_FUZZ (clang) the program is a libFuzzer
# binary; otherwise it is linked with a corpus runner, and the ctest case <name>_corpus feeds it
# every seed file. Seeds come from CORPUS (files our tools wrote) and, when SEEDS names a program
# of the project, from that program, which writes its seeds into the folder it is given. CONTENT
# adds every file of the demo installation that kvcontent writes, so the seeds follow the formats
# as the generator makes them.
function(kv_add_fuzz_target name)
    cmake_parse_arguments(PARSE_ARGV 1 ARG "CONTENT" "CORPUS;SEEDS" "SOURCES;LIBS")
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
    if(KV_FUZZ)
        target_link_options(${name} PRIVATE -fsanitize=fuzzer)
        add_dependencies(kv_fuzz ${name})
        return()
    endif()
    target_link_libraries(${name} PRIVATE kv_fuzz_corpus_main)
    set(dirs)
    if(ARG_CORPUS)
        get_filename_component(corpus "${ARG_CORPUS}" ABSOLUTE)
        list(APPEND dirs "${corpus}")
    endif()
    if(ARG_SEEDS)
        set(generated ${CMAKE_BINARY_DIR}/fuzz-seeds/${name})
        add_test(NAME ${name}_seeds COMMAND ${ARG_SEEDS} ${generated})
        set_tests_properties(${name}_seeds PROPERTIES
            FIXTURES_SETUP ${name}_seeds ENVIRONMENT "${KV_TEST_ENVIRONMENT}" TIMEOUT ${KV_TEST_TIMEOUT})
        list(APPEND dirs "${generated}")
    endif()
    if(ARG_CONTENT)
        set(content ${CMAKE_BINARY_DIR}/fuzz-seeds/${name}-content)
        add_test(NAME ${name}_content COMMAND kvcontent ${content})
        set_tests_properties(${name}_content PROPERTIES
            FIXTURES_SETUP ${name}_seeds ENVIRONMENT "${KV_TEST_ENVIRONMENT}" TIMEOUT ${KV_TEST_TIMEOUT})
        list(APPEND dirs "${content}")
    endif()
    if(NOT dirs)
        message(FATAL_ERROR "kv_add_fuzz_target(${name}) needs CORPUS, SEEDS or CONTENT")
    endif()
    kv_add_test_command(${name}_corpus COMMAND ${name} ${dirs})
    if(ARG_SEEDS OR ARG_CONTENT)
        set_tests_properties(${name}_corpus PROPERTIES FIXTURES_REQUIRED ${name}_seeds)
    endif()
endfunction()

# kv_floor(<n>): the floor of the library (or libraries) this folder defines, from the floor table
# of the house style. Libraries include headers only from lower floors, or from their own floor
# without a cycle; the floor check reads the number recorded here.
function(kv_floor n)
    if(NOT n MATCHES "^[0-9]+$")
        message(FATAL_ERROR "kv_floor(${n}): the floor is a whole number")
    endif()
    set_property(DIRECTORY PROPERTY KV_FLOOR ${n})
endfunction()
