# A new user's first look at the demo units: the unit view on a freshly generated installation,
# run offscreen for 120 frames, must put the seven demo units on the test ground, draw the demo
# crate where the ground's scene stands it, seat the rider in the car, write a screenshot and end
# with 0. It runs from a copy in WORK, which is removed
# again.
include(${CMAKE_CURRENT_LIST_DIR}/FreshInstall.cmake)
run_kvdemo("kvdemo --units" --units --frames 120 --screenshot ${WORK}/units.png)
expect_screenshot("kvdemo --units" ${WORK}/units.png 10000)
set(wanted "test ground \"Maps\\kv_ground\" with the demo crate" "key 1: CAR_Demo" "key 2: TANK_DemoTank"
           "key 3: FIXED_DemoGun" "key 4: MOTORCYCLE_DemoBike" "key 5: AIRPLANE_DemoPlane" "key 6: HEL_DemoHeli"
           "key 7: BOAT_DemoBoat" "the demo crate drawn at 960 0 320" "riding CAR_Demo" "screenshot written")
expect_said("kvdemo --units" "${kv_err}" "${wanted}")
kv_run_limit(limit120 120)
kv_run_limit(limit60 60)
# The ridden unit and the view can be chosen at the start: the tank, from its driver's seat.
execute_process(
    COMMAND ${CMAKE_COMMAND} -E env SDL_VIDEODRIVER=offscreen
            ${WORK}/System/kvdemo --units --frames 5 --ride 2 --camera 0
    WORKING_DIRECTORY ${WORK}/System
    RESULT_VARIABLE rc ERROR_VARIABLE err TIMEOUT ${limit120})
if(NOT rc EQUAL 0 OR NOT err MATCHES "riding TANK_DemoTank" OR NOT err MATCHES "camera mode 0")
    file(REMOVE_RECURSE ${WORK})
    message(FATAL_ERROR "kvdemo --units --ride 2 --camera 0 ended with ${rc}:\n${err}")
endif()
# A drive script plays as the user's keys: W for a second and a half drives the car forward (+z)
# from its start at z 512; the script's path is taken relative to where kvdemo was started; a
# script that does not parse is refused with the usage status.
file(WRITE ${WORK}/drive.txt "90 W\n")
execute_process(
    COMMAND ${CMAKE_COMMAND} -E env SDL_VIDEODRIVER=offscreen
            ${WORK}/System/kvdemo --units --frames 120 --script ../drive.txt
    WORKING_DIRECTORY ${WORK}/System
    RESULT_VARIABLE rc ERROR_VARIABLE err TIMEOUT ${limit120})
string(REGEX MATCH "the script has ended: the ridden unit at (-?[0-9]+) (-?[0-9]+) (-?[0-9]+)" said "${err}")
if(NOT rc EQUAL 0 OR NOT said OR CMAKE_MATCH_3 LESS 600)
    file(REMOVE_RECURSE ${WORK})
    message(FATAL_ERROR "kvdemo --units --script (90 frames of W) ended with ${rc}, the car not driven:\n${err}")
endif()
file(WRITE ${WORK}/bad.txt "90 Q\n")
execute_process(
    COMMAND ${CMAKE_COMMAND} -E env SDL_VIDEODRIVER=offscreen ${WORK}/System/kvdemo --units --script ${WORK}/bad.txt
    WORKING_DIRECTORY ${WORK}/System
    RESULT_VARIABLE rc ERROR_VARIABLE err TIMEOUT ${limit60})
if(NOT rc EQUAL 2 OR NOT err MATCHES "cannot be read")
    file(REMOVE_RECURSE ${WORK})
    message(FATAL_ERROR "kvdemo --units with a bad script ended with ${rc}:\n${err}")
endif()
execute_process(
    COMMAND ${CMAKE_COMMAND} -E env SDL_VIDEODRIVER=offscreen ${WORK}/System/kvdemo --units --ride 8
    WORKING_DIRECTORY ${WORK}/System
    RESULT_VARIABLE rc ERROR_VARIABLE err TIMEOUT ${limit60})
if(NOT rc EQUAL 2 OR NOT err MATCHES "usage: kvdemo --units")
    file(REMOVE_RECURSE ${WORK})
    message(FATAL_ERROR "kvdemo --units --ride 8 ended with ${rc}:\n${err}")
endif()
# A wrong option is refused with the usage line.
execute_process(
    COMMAND ${CMAKE_COMMAND} -E env SDL_VIDEODRIVER=offscreen ${WORK}/System/kvdemo --units --frames
    WORKING_DIRECTORY ${WORK}/System
    RESULT_VARIABLE rc ERROR_VARIABLE err TIMEOUT ${limit60})
file(REMOVE_RECURSE ${WORK})
if(NOT rc EQUAL 2 OR NOT err MATCHES "usage: kvdemo --units")
    message(FATAL_ERROR "kvdemo --units --frames ended with ${rc}:\n${err}")
endif()
