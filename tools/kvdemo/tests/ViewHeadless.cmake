# A new user's first look at a character: the view mode on a freshly generated installation, run
# offscreen for a few frames with "run" chosen, must load the soldier and its hit volumes, fade
# into the motion and end with 0. It runs from a copy in WORK, which is removed again.
file(REMOVE_RECURSE ${WORK})
execute_process(COMMAND ${CONTENT} ${WORK} RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "kvcontent failed (${rc}):\n${err}")
endif()
file(COPY_FILE ${PROGRAM} ${WORK}/System/kvdemo)
execute_process(
    COMMAND ${CMAKE_COMMAND} -E env SDL_VIDEODRIVER=offscreen
            ${WORK}/System/kvdemo --view Animation/3rd_motion.chf --motion run --frames 5
    WORKING_DIRECTORY ${WORK}/System
    RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_VARIABLE out TIMEOUT 120)
file(REMOVE_RECURSE ${WORK})
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "kvdemo --view ended with ${rc}:\n${err}")
endif()
foreach(wanted "hit volumes Animation\\3rd_motion.cvf: 1" "14 bones, 2 nodes, 2 channels" "2 \"run\""
               "fading into \"run\"")
    string(FIND "${err}" "${wanted}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "kvdemo --view did not say \"${wanted}\":\n${err}")
    endif()
endforeach()
