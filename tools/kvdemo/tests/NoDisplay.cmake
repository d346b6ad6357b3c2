# Without a display and without SDL_VIDEODRIVER the demo must say why it cannot open its window
# and end with a non-zero status, rather than run where nobody sees it. It runs from a copy in an
# empty installation folder of this run's own beside WORK, which is removed again.
include(${CMAKE_CURRENT_LIST_DIR}/RunFolder.cmake)
kv_run_folder(WORK "${WORK}")
file(MAKE_DIRECTORY ${WORK}/System)
file(COPY_FILE ${PROGRAM} ${WORK}/System/kvdemo)
execute_process(
    COMMAND ${CMAKE_COMMAND} -E env --unset=SDL_VIDEODRIVER --unset=DISPLAY --unset=WAYLAND_DISPLAY
            ${WORK}/System/kvdemo --frames 1
    WORKING_DIRECTORY ${WORK}/System
    RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_VARIABLE out TIMEOUT 120)
file(REMOVE_RECURSE ${WORK})
if(rc EQUAL 0)
    message(FATAL_ERROR "kvdemo ended with 0 without a display:\n${err}")
endif()
foreach(wanted "SDL video could not start: " "kvdemo: cannot open a window")
    string(FIND "${err}" "${wanted}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "kvdemo did not say \"${wanted}\" (status ${rc}):\n${err}")
    endif()
endforeach()
