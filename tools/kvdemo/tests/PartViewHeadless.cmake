# A new user's first look at a vehicle part and a flag: the view mode on a freshly generated
# installation, run offscreen for a few frames, must load the car body (a part mesh) with its
# shadow nodes, the rotor (built from its export) and the waving flag (a prefab), write a
# screenshot of each and end with 0. It runs from a copy in WORK, which is removed again.
include(${CMAKE_CURRENT_LIST_DIR}/FreshInstall.cmake)
function(run_view file shot wanted)
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env SDL_VIDEODRIVER=offscreen
                ${WORK}/System/kvdemo --view ${file} --frames 5 --screenshot ${WORK}/${shot}
        WORKING_DIRECTORY ${WORK}/System
        RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_VARIABLE out TIMEOUT 120)
    if(NOT rc EQUAL 0)
        file(REMOVE_RECURSE ${WORK})
        message(FATAL_ERROR "kvdemo --view ${file} ended with ${rc}:\n${err}")
    endif()
    file(SIZE ${WORK}/${shot} size)
    if(size LESS 1000)
        file(REMOVE_RECURSE ${WORK})
        message(FATAL_ERROR "kvdemo --view ${file} wrote no screenshot:\n${err}")
    endif()
    expect_said("kvdemo --view ${file}" "${err}" "${wanted}")
endfunction()

run_view(StaticMesh/Vehicle/CAR_Demo_Body.pkf body.png "part \"CAR_Demo_Body\", 17 bones, 13 nodes, 1 shadow nodes;shadow nodes hidden;screenshot written")
run_view(StaticMesh/Vehicle/kv_rotor.ase rotor.png "part \"kv_rotor\";screenshot written")
run_view(StaticMesh/Flag/Flag_1.prf flag.png "prefab, 3 bones, 2 nodes, 2 s loop;screenshot written")
file(REMOVE_RECURSE ${WORK})
