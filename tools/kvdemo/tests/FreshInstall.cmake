# Included by the headless view tests: a freshly generated installation in WORK with the demo
# program copied into its System folder, and the check of what a run said.
file(REMOVE_RECURSE ${WORK})
execute_process(COMMAND ${CONTENT} ${WORK} RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "kvcontent failed (${rc}):\n${err}")
endif()
file(COPY_FILE ${PROGRAM} ${WORK}/System/kvdemo)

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
