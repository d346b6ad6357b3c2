# Included by the headless view tests: a freshly generated installation in a folder of this run's
# own beside WORK (WORK names it from here on) with the demo program copied into its System folder,
# and the check of what a run said.
include(${CMAKE_CURRENT_LIST_DIR}/RunFolder.cmake)
kv_run_folder(WORK "${WORK}")
execute_process(COMMAND ${CONTENT} ${WORK} RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
    file(REMOVE_RECURSE ${WORK})
    message(FATAL_ERROR "kvcontent failed (${rc}):\n${err}")
endif()
file(COPY_FILE ${PROGRAM} ${WORK}/System/kvdemo)

# seconds as a time limit of a run in this tree: grown by WAIT_FACTOR, which the sanitizer trees pass
# (their programs draw several times slower), into var.
function(kv_run_limit var seconds)
    set(factor 1)
    if(DEFINED WAIT_FACTOR AND WAIT_FACTOR GREATER 1)
        set(factor ${WAIT_FACTOR})
    endif()
    math(EXPR limit "${seconds} * ${factor}")
    set(${var} ${limit} PARENT_SCOPE)
endfunction()

# Fails, removing WORK, unless the log holds every line of the list wanted; what names the run.
function(expect_said what log wanted)
    foreach(line IN LISTS wanted)
        string(FIND "${log}" "${line}" at)
        if(at EQUAL -1)
            file(REMOVE_RECURSE ${WORK})
            message(FATAL_ERROR "${what} did not say \"${line}\":\n${log}")
        endif()
    endforeach()
endfunction()

# Fails, removing WORK, unless the log matches the regular expression; what names the run.
function(expect_matched what log pattern)
    string(REGEX MATCH "${pattern}" found "${log}")
    if(NOT found)
        file(REMOVE_RECURSE ${WORK})
        message(FATAL_ERROR "${what}: nothing matched \"${pattern}\":\n${log}")
    endif()
endfunction()

# Runs kvdemo offscreen from the installation's System folder with the arguments after `what`
# (which names the run) and fails, removing WORK, unless it ends with 0. Its standard output and
# standard error are left in kv_out and kv_err.
function(run_kvdemo what)
    kv_run_limit(limit 120)
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env SDL_VIDEODRIVER=offscreen ${WORK}/System/kvdemo ${ARGN}
        WORKING_DIRECTORY ${WORK}/System
        RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_VARIABLE out TIMEOUT ${limit})
    if(NOT rc EQUAL 0)
        file(REMOVE_RECURSE ${WORK})
        message(FATAL_ERROR "${what} ended with ${rc}:\n${err}")
    endif()
    set(kv_out "${out}" PARENT_SCOPE)
    set(kv_err "${err}" PARENT_SCOPE)
endfunction()

# Fails, removing WORK, unless the screenshot file holds at least min bytes (an empty or black
# frame compresses to far less).
function(expect_screenshot what file min)
    file(SIZE ${file} size)
    if(size LESS ${min})
        file(REMOVE_RECURSE ${WORK})
        message(FATAL_ERROR "${what} wrote no screenshot worth the name (${size} bytes)")
    endif()
endfunction()
