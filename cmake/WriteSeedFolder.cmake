# Writes one test run's generated seeds of a fuzz target and points DIR at them:
#   cmake -DDIR=<link> -P WriteSeedFolder.cmake -- <writer> [arguments...]
# The writer is given a fresh folder as its last argument. Two test runs of one build tree may run
# this at once while the other's corpus case reads DIR, so nothing is ever written where a reader
# may look: the writer fills a folder of this run's own (mktemp), which is renamed whole to
# <DIR>.run-<id>; DIR itself is a symbolic link to the newest such folder, replaced by a rename, so
# a reader that resolves DIR once sees one folder, finished, whichever run wrote it. A folder is
# removed only once two newer ones have been linked: the one the link named before this run's stays,
# for a run that resolved the link just before this one switched it. The writer runs every time:
# the case that runs this script is the writer's test as well.
# The writer and its arguments follow the "--" after the script's name.
set(writer "")
set(first 0)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(i RANGE 1 ${last})
    if(first GREATER 0 AND i GREATER_EQUAL first)
        if(NOT (i EQUAL first AND CMAKE_ARGV${i} STREQUAL "--"))
            list(APPEND writer "${CMAKE_ARGV${i}}")
        endif()
    elseif(first EQUAL 0 AND CMAKE_ARGV${i} STREQUAL "-P")
        math(EXPR first "${i} + 2")
    endif()
endforeach()
if(NOT DIR OR NOT writer)
    message(FATAL_ERROR "usage: cmake -DDIR=<link> -P WriteSeedFolder.cmake -- <writer> [arguments...]")
endif()
get_filename_component(parent "${DIR}" DIRECTORY)
get_filename_component(base "${DIR}" NAME)
file(MAKE_DIRECTORY "${parent}")

execute_process(COMMAND mktemp -d "${DIR}.run-XXXXXX.new" OUTPUT_VARIABLE fresh
                OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cannot make a folder beside ${DIR}: ${result}")
endif()
# mktemp's folder is the owner's alone; the seeds' folder reads as every other one.
file(CHMOD "${fresh}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
     WORLD_READ WORLD_EXECUTE)
execute_process(COMMAND ${writer} "${fresh}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    file(REMOVE_RECURSE "${fresh}")
    message(FATAL_ERROR "${writer} ${fresh} failed: ${result}")
endif()
# The rename, the switch of the link and the clearing away happen under one lock: a run that
# clears away while another has just renamed its folder but not yet linked it would take the folder
# the link is about to name.
file(LOCK "${DIR}.lock" GUARD PROCESS TIMEOUT 600 RESULT_VARIABLE result)
if(NOT result STREQUAL "0")
    file(REMOVE_RECURSE "${fresh}")
    message(FATAL_ERROR "cannot lock ${DIR}.lock: ${result}")
endif()
string(REGEX REPLACE "\\.new$" "" done "${fresh}")
file(RENAME "${fresh}" "${done}" RESULT result)
if(NOT result STREQUAL "0")
    file(REMOVE_RECURSE "${fresh}")
    message(FATAL_ERROR "cannot move ${fresh} to ${done}: ${result}")
endif()
get_filename_component(done_name "${done}" NAME)

set(previous "")
if(IS_SYMLINK "${DIR}")
    file(READ_SYMLINK "${DIR}" previous)
elseif(EXISTS "${DIR}")
    # A folder from before the seeds were linked: written in place, no run reads it any more.
    file(REMOVE_RECURSE "${DIR}")
endif()
# The new link is made in a folder of this run's own, then renamed over the old one.
execute_process(COMMAND mktemp -d "${DIR}.XXXXXX.link" OUTPUT_VARIABLE own
                OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    file(REMOVE_RECURSE "${done}")
    message(FATAL_ERROR "cannot make a folder beside ${DIR}: ${result}")
endif()
file(CREATE_LINK "${done_name}" "${own}/${base}" SYMBOLIC RESULT result)
if(result STREQUAL "0")
    file(RENAME "${own}/${base}" "${DIR}" RESULT result)
endif()
file(REMOVE_RECURSE "${own}")
if(NOT result STREQUAL "0")
    file(REMOVE_RECURSE "${done}")
    message(FATAL_ERROR "cannot point ${DIR} at ${done}: ${result}")
endif()

# Older folders than the previous one, and the leftovers of writes that died, go.
file(GLOB others LIST_DIRECTORIES true "${DIR}.run-*")
foreach(other IN LISTS others)
    get_filename_component(name "${other}" NAME)
    if(name STREQUAL done_name OR name STREQUAL previous)
        continue()
    endif()
    if(name MATCHES "\\.new$")
        # Possibly another run's write in progress: only one a day old is a leftover.
        file(TIMESTAMP "${other}" made "%s")
        string(TIMESTAMP now "%s")
        math(EXPR age "${now} - ${made}")
        if(age LESS 86400)
            continue()
        endif()
    endif()
    file(REMOVE_RECURSE "${other}")
endforeach()
file(LOCK "${DIR}.lock" RELEASE)
