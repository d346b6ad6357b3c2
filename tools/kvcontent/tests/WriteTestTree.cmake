# The test run's one demo installation (kvcontent/SharedContentTree.h): written afresh into a
# neighbour folder and moved into place only once whole, so a folder at DIR is always complete.
#   cmake -DPROGRAM=<kvcontent> -DDIR=<folder> -P WriteTestTree.cmake
file(REMOVE_RECURSE "${DIR}" "${DIR}.new")
execute_process(COMMAND "${PROGRAM}" "${DIR}.new" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    file(REMOVE_RECURSE "${DIR}.new")
    message(FATAL_ERROR "kvcontent ${DIR}.new failed: ${result}")
endif()
file(RENAME "${DIR}.new" "${DIR}")
