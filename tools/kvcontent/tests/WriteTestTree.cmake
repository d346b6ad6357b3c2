# The test run's one demo installation (kvcontent/SharedContentTree.h).
#   cmake -DPROGRAM=<kvcontent> -DDIR=<link> -P WriteTestTree.cmake
# The tree depends on nothing but the generator, so it is named after the generator's bytes:
# <DIR>-<hash>. A tree of that name is complete (it only ever gets that name by one rename of a
# finished folder), so a run that finds it writes nothing. Otherwise it is written into a folder no
# other run uses (mktemp) and renamed into place whole. DIR itself is a symbolic link to the current
# tree, replaced by a rename too, so a run that reads DIR while another switches it sees either the
# old tree or the new one, each whole. Trees are never removed while a run may still read them:
# only those older than the one the link named before are, two generator builds ago.
file(SHA256 "${PROGRAM}" hash)
string(SUBSTRING "${hash}" 0 16 hash)
get_filename_component(parent "${DIR}" DIRECTORY)
get_filename_component(base "${DIR}" NAME)
set(tree "${DIR}-${hash}")
file(MAKE_DIRECTORY "${parent}")

if(NOT IS_DIRECTORY "${tree}")
    execute_process(COMMAND mktemp -d "${tree}.XXXXXX.new" OUTPUT_VARIABLE fresh
                    OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "cannot make a folder beside ${tree}: ${result}")
    endif()
    # mktemp's folder is the owner's alone; the tree's top folder reads as every other one.
    file(CHMOD "${fresh}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
         WORLD_READ WORLD_EXECUTE)
    execute_process(COMMAND "${PROGRAM}" "${fresh}" RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        file(REMOVE_RECURSE "${fresh}")
        message(FATAL_ERROR "kvcontent ${fresh} failed: ${result}")
    endif()
    # Another run may have placed the same tree meanwhile: a folder is never renamed over one
    # that holds files, so theirs stays, as good as ours, and ours goes.
    file(RENAME "${fresh}" "${tree}" RESULT result)
    if(NOT result STREQUAL "0")
        file(REMOVE_RECURSE "${fresh}")
        if(NOT IS_DIRECTORY "${tree}")
            message(FATAL_ERROR "cannot move ${fresh} to ${tree}: ${result}")
        endif()
    endif()
endif()

# The tree the link named so far stays (a run started before may be copying it).
set(previous "")
if(IS_SYMLINK "${DIR}")
    file(READ_SYMLINK "${DIR}" previous)
elseif(IS_DIRECTORY "${DIR}")
    # A folder from before the trees were named after their generator.
    file(REMOVE_RECURSE "${DIR}")
endif()
if(NOT previous STREQUAL "${base}-${hash}")
    # The new link is made in a folder of this run's own, then renamed over the old one.
    execute_process(COMMAND mktemp -d "${DIR}.XXXXXX.link" OUTPUT_VARIABLE own
                    OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "cannot make a folder beside ${DIR}: ${result}")
    endif()
    file(CREATE_LINK "${base}-${hash}" "${own}/${base}" SYMBOLIC RESULT result)
    if(result STREQUAL "0")
        file(RENAME "${own}/${base}" "${DIR}" RESULT result)
    endif()
    file(REMOVE_RECURSE "${own}")
    if(NOT result STREQUAL "0")
        message(FATAL_ERROR "cannot point ${DIR} at ${tree}: ${result}")
    endif()
    # Older trees than the previous one, and the leftovers of writes that died, go.
    file(GLOB others LIST_DIRECTORIES true "${DIR}-*")
    foreach(other IN LISTS others)
        get_filename_component(name "${other}" NAME)
        if(name STREQUAL "${base}-${hash}" OR name STREQUAL "${previous}")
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
endif()
