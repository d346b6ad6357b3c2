# Runs inside ctest, once for each GoogleTest program, before ctest picks the tests to run (the
# program's include file, written by kv_create_module_tests, calls kv_add_gtest_groups).
#
# A ctest test is a process, and a process start costs about a tenth of a CPU-second (the loader
# maps some seventy shared libraries) where most cases take less: the cases of one test suite run
# together in one process, one ctest test named after the suite. A PLAY program's Play... cases
# of a suite run as a test of their own, "<Suite>.Play*", labelled "play" too. The suites a module
# names OWN_PROCESS (cases that need a fresh process: globals set once a process, a whole program
# run, servers) keep one test a case, named "<Suite>.<Case>". GoogleTest prints every case it runs
# and "[  FAILED  ] <Suite>.<Case>" for each one that fails, so a failure names its case.
#
# When ctest is asked for tests by name (-R, -E), a case is found by its own name too: a suite
# whose name -R matches runs whole (without the cases -E matches); otherwise every case whose name
# -R matches becomes a test of its own, as it is without the grouping.
#
# The program's list of cases is kept in a file beside it and made again when the program is newer.


# ctest reads this with the old policies; the functions keep the ones in force where defined.
cmake_policy(PUSH)
cmake_policy(VERSION 3.20)

# kv_ctest_name_filters(<include-var> <exclude-var>): the -R and -E regular expressions ctest was
# started with ("" when none). ctest reads this file in its own process, whose command line says.
function(kv_ctest_name_filters include_var exclude_var)
    set(name_include "")
    set(name_exclude "")
    if(EXISTS /proc/self/cmdline)
        file(STRINGS /proc/self/cmdline args)
        set(next "")
        foreach(arg IN LISTS args)
            if(next STREQUAL "tests")
                set(name_include "${arg}")
                set(next "")
            elseif(next STREQUAL "excluded")
                set(name_exclude "${arg}")
                set(next "")
            elseif(arg STREQUAL "-R" OR arg STREQUAL "--tests-regex")
                set(next "tests")
            elseif(arg STREQUAL "-E" OR arg STREQUAL "--exclude-regex")
                set(next "excluded")
            elseif(arg MATCHES "^--tests-regex=(.*)$")
                set(name_include "${CMAKE_MATCH_1}")
            elseif(arg MATCHES "^--exclude-regex=(.*)$")
                set(name_exclude "${CMAKE_MATCH_1}")
            endif()
        endforeach()
    endif()
    set(${include_var} "${name_include}" PARENT_SCOPE)
    set(${exclude_var} "${name_exclude}" PARENT_SCOPE)
endfunction()

# kv_gtest_list(<program> <list-file> <emulator> <workdir>): writes "<Suite>.<Case>" a line, the
# cases --gtest_list_tests names (disabled ones left out). Returns FALSE in KV_GTEST_LIST_OK when
# the program could not list them.
function(kv_gtest_list program list emulator workdir)
    execute_process(COMMAND ${emulator} "${program}" --gtest_list_tests
                    WORKING_DIRECTORY "${workdir}" TIMEOUT 120
                    OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        set(KV_GTEST_LIST_OK FALSE PARENT_SCOPE)
        return()
    endif()
    # Parameter and type comments may hold anything; names hold none of ;[]\.
    string(REGEX REPLACE "  #[^\n]*" "" output "${output}")
    string(REPLACE ";" "" output "${output}")
    string(REPLACE "[" "" output "${output}")
    string(REPLACE "]" "" output "${output}")
    string(REPLACE "\\" "" output "${output}")
    string(REPLACE "\n" ";" lines "${output}")
    set(suite "")
    set(text "")
    foreach(line IN LISTS lines)
        if(line MATCHES "^([^ ]+)\\.$")
            set(suite "${CMAKE_MATCH_1}")
        elseif(line MATCHES "^  ([^ ]+)$" AND NOT suite STREQUAL "")
            set(case "${CMAKE_MATCH_1}")
            if(NOT suite MATCHES "(^|/)DISABLED_" AND NOT case MATCHES "^DISABLED_")
                string(APPEND text "${suite}.${case}\n")
            endif()
        else()
            set(suite "")
        endif()
    endforeach()
    # Another ctest run in this tree may read the list meanwhile: it appears whole.
    string(RANDOM LENGTH 8 tag)
    file(WRITE "${list}.${tag}" "${text}")
    file(RENAME "${list}.${tag}" "${list}")
    set(KV_GTEST_LIST_OK TRUE PARENT_SCOPE)
endfunction()

# One ctest test that runs the given cases in one process.
function(kv_gtest_group_test name cases labels)
    list(LENGTH cases count)
    string(JOIN ":" filter ${cases})
    # A WORLD case (of the caller, kv_add_gtest_groups) runs alone: its renderer takes the threads
    # named for it.
    set(world FALSE)
    set(emulator ${ARG_EMULATOR})
    if(count EQUAL 1 AND ARG_WORLD_PROCESSORS AND cases IN_LIST ARG_WORLD)
        set(world TRUE)
        list(TRANSFORM emulator REPLACE "^LP_NUM_THREADS=.*$" "LP_NUM_THREADS=${ARG_WORLD_RENDER_THREADS}")
    endif()
    add_test("${name}" ${emulator} "${ARG_PROGRAM}" "--gtest_filter=${filter}")
    # A hanging case still fails the test, later the more cases share it.
    math(EXPR timeout "${ARG_TIMEOUT} + ${ARG_TIMEOUT} * (${count} - 1) / 10")
    # A case named LONG (of the caller, kv_add_gtest_groups) has five times the time, and ctest
    # starts it before the others (a higher cost goes first where no earlier run measured one), so
    # that it does not run on alone at the end of the suite.
    set(long FALSE)
    if(count EQUAL 1 AND cases IN_LIST ARG_LONG)
        math(EXPR timeout "${timeout} * 5")
        set(long TRUE)
    endif()
    set_tests_properties("${name}" PROPERTIES
        WORKING_DIRECTORY "${ARG_WORKDIR}"
        TIMEOUT ${timeout}
        LABELS "${labels}"
        FIXTURES_REQUIRED "${ARG_FIXTURE}")
    if(long)
        set_tests_properties("${name}" PROPERTIES COST 100000)
    endif()
    # A test with a case that runs a whole program claims the slots of ctest -j the caller names.
    if(NOT program_regex STREQUAL "")
        foreach(case IN LISTS cases)
            string(REGEX REPLACE "\\.[^.]+$" "" case_suite "${case}")
            if(case_suite MATCHES "${program_regex}")
                set_tests_properties("${name}" PROPERTIES PROCESSORS ${ARG_PROCESSORS})
                break()
            endif()
        endforeach()
    endif()
    # A WORLD case claims the slots named for it instead.
    if(world)
        set_tests_properties("${name}" PROPERTIES PROCESSORS ${ARG_WORLD_PROCESSORS})
    endif()
endfunction()

# Adds the tests of one suite's cases (all in the program's order) under the name filters.
function(kv_gtest_suite_tests suite cases labels)
    if(suite STREQUAL "")
        return()
    endif()
    if(NOT name_include STREQUAL "" OR NOT name_exclude STREQUAL "")
        if(NOT name_exclude STREQUAL "" AND suite MATCHES "${name_exclude}")
            return()
        endif()
        if(NOT name_include STREQUAL "" AND NOT suite MATCHES "${name_include}")
            foreach(case IN LISTS cases)
                if(case MATCHES "${name_include}" AND (name_exclude STREQUAL "" OR NOT case MATCHES "${name_exclude}"))
                    kv_gtest_group_test("${case}" "${case}" "${labels}")
                endif()
            endforeach()
            return()
        endif()
        if(NOT name_exclude STREQUAL "")
            set(kept "")
            foreach(case IN LISTS cases)
                if(NOT case MATCHES "${name_exclude}")
                    list(APPEND kept "${case}")
                endif()
            endforeach()
            set(cases "${kept}")
        endif()
    endif()
    if(cases)
        kv_gtest_group_test("${suite}" "${cases}" "${labels}")
    endif()
endfunction()

# kv_add_gtest_groups(PROGRAM <file> LIST <file> LABEL <label> FIXTURE <fixture> TIMEOUT <s>
#                     WORKDIR <dir> [PLAY] [EMULATOR cmd...] [OWN_PROCESS suite-regex...]
#                     [PROGRAM_RUNS suite-regex...] [PROCESSORS <n>] [LONG cases...]
#                     [WORLD_PROCESSORS <n> WORLD_RENDER_THREADS <n> WORLD cases...])
# PROGRAM_RUNS: the suites whose cases run a whole program; with PROCESSORS, every test holding one
# of their cases counts as that many of ctest's -j slots. WORLD: cases in a process of their own that
# count as WORLD_PROCESSORS slots, their software renderer on WORLD_RENDER_THREADS threads.
function(kv_add_gtest_groups)
    cmake_parse_arguments(PARSE_ARGV 0 ARG "PLAY" "PROGRAM;LIST;LABEL;FIXTURE;TIMEOUT;WORKDIR;PROCESSORS;WORLD_PROCESSORS;WORLD_RENDER_THREADS"
                          "EMULATOR;OWN_PROCESS;PROGRAM_RUNS;LONG;WORLD")
    get_filename_component(program_name "${ARG_PROGRAM}" NAME)
    if(NOT EXISTS "${ARG_PROGRAM}")
        add_test(${program_name}_NOT_BUILT ${program_name}_NOT_BUILT)
        return()
    endif()
    if(NOT EXISTS "${ARG_LIST}" OR NOT "${ARG_LIST}" IS_NEWER_THAN "${ARG_PROGRAM}"
       OR NOT "${ARG_LIST}" IS_NEWER_THAN "${CMAKE_CURRENT_FUNCTION_LIST_FILE}")
        kv_gtest_list("${ARG_PROGRAM}" "${ARG_LIST}" "${ARG_EMULATOR}" "${ARG_WORKDIR}")
        if(NOT KV_GTEST_LIST_OK)
            # The listing run again as a test, so that its failure and output show.
            add_test(${program_name}_list ${ARG_EMULATOR} "${ARG_PROGRAM}" --gtest_list_tests)
            set_tests_properties(${program_name}_list PROPERTIES
                WORKING_DIRECTORY "${ARG_WORKDIR}" LABELS "${ARG_LABEL}" WILL_FAIL TRUE)
            return()
        endif()
    endif()
    kv_ctest_name_filters(name_include name_exclude)
    file(STRINGS "${ARG_LIST}" cases)
    set(own_regex "")
    if(ARG_OWN_PROCESS)
        string(JOIN "|" own_regex ${ARG_OWN_PROCESS})
        set(own_regex "^(${own_regex})$")
    endif()
    set(program_regex "")
    if(ARG_PROGRAM_RUNS AND ARG_PROCESSORS)
        string(JOIN "|" program_regex ${ARG_PROGRAM_RUNS})
        set(program_regex "^(${program_regex})$")
    endif()
    set(play_labels "${ARG_LABEL};play")
    set(suite "")
    set(plain "")
    set(play "")
    foreach(case IN LISTS cases)
        if(NOT case MATCHES "^(.+)\\.([^.]+)$")
            continue()
        endif()
        set(case_suite "${CMAKE_MATCH_1}")
        set(case_name "${CMAKE_MATCH_2}")
        if(NOT case_suite STREQUAL suite)
            kv_gtest_suite_tests("${suite}" "${plain}" "${ARG_LABEL}")
            kv_gtest_suite_tests("${suite}.Play*" "${play}" "${play_labels}")
            set(suite "${case_suite}")
            set(plain "")
            set(play "")
        endif()
        set(labels "${ARG_LABEL}")
        if(ARG_PLAY AND case_name MATCHES "^Play")
            set(labels "${play_labels}")
        endif()
        if(NOT own_regex STREQUAL "" AND case_suite MATCHES "${own_regex}")
            # A fresh process a case; ctest's own name filter picks among them.
            kv_gtest_group_test("${case}" "${case}" "${labels}")
        elseif(ARG_PLAY AND case_name MATCHES "^Play")
            list(APPEND play "${case}")
        else()
            list(APPEND plain "${case}")
        endif()
    endforeach()
    kv_gtest_suite_tests("${suite}" "${plain}" "${ARG_LABEL}")
    kv_gtest_suite_tests("${suite}.Play*" "${play}" "${play_labels}")
endfunction()

cmake_policy(POP)
