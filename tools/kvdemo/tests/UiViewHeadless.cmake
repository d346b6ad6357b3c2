# A new user's first look at the interface: the UI view on a freshly generated installation, run
# offscreen for a few frames with one click on window 3 where no other window covers it, must list
# the windows front first and bring window 3 forward; a click on the dialog's button presses it
# (and brings the dialog forward), a click on its box ticks it, and a drag of its title bar moves
# it by the mouse's motion. The screen at the bottom right is shown opaque at once; a move over its
# OK button hovers it (sound and tooltip) and the F key starts its fade-out. In the panel at the top
# left a drag of the slider's thumb from the middle 50 pixels to the right sets 75 and a click on
# the first tab selects it again; a drag of the list's scroll thumb 60 pixels down scrolls the list
# to 120. A right click on the background opens the popup menu and a move over its nested entry
# opens the second panel; the menu is still open when the frames run out, so the screenshot after
# them shows it (and catches the screen mid-fade). The prize notice (109) waits hidden behind the
# windows until P plays it. The screenshot is written and the run ends with
# 0. The frame is kept at SHOT and its path printed; the installation copy in WORK is removed again.
include(${CMAKE_CURRENT_LIST_DIR}/FreshInstall.cmake)
run_kvdemo("kvdemo --ui" --ui --frames 5 --screenshot ${WORK}/ui.png --click 850 200
           --click 100 530 --click 68 617 --drag 100 480 300 430 --move 800 725 --key F
           --drag 116 24 166 24 --click 240 20 --drag 102 200 102 260 --rclick 600 640 --move 650 695)
expect_screenshot("kvdemo --ui" ${WORK}/ui.png 1000)
expect_said("kvdemo --ui (standard output)" "${kv_out}"
            "ui order: 1 2 3 4 6 7 5 109 50000;ui order: 3 1 2 4 6 7 5 109 50000;ui order: 4 3 1 2 6 7 5 109 50000;ui button pressed;ui box ticked;ui dialog dragged to 240 420;ui screen fades out;ui order: 50000 7 4 3 1 2 6 5 109;ui slider at 75;ui tab 0;ui order: 50000 6 7 4 3 1 2 5 109;ui list at 120;ui menu open;ui menu closed by the end of the program")
expect_said("kvdemo --ui" "${kv_err}" "three windows of the interface;screenshot written")
if(kv_err MATCHES "did not load")
    file(REMOVE_RECURSE ${WORK})
    message(FATAL_ERROR "kvdemo --ui found no demo texture:\n${kv_err}")
endif()
# Another run may be writing the same frame: it is moved into place whole (WORK is beside SHOT).
file(RENAME ${WORK}/ui.png ${SHOT})
message(STATUS "kvdemo --ui frame: ${SHOT}")
# An argument the view does not know is refused with the usage line.
execute_process(
    COMMAND ${CMAKE_COMMAND} -E env SDL_VIDEODRIVER=offscreen ${WORK}/System/kvdemo --ui --click 1
    WORKING_DIRECTORY ${WORK}/System
    RESULT_VARIABLE rc ERROR_VARIABLE err TIMEOUT 60)
file(REMOVE_RECURSE ${WORK})
if(NOT rc EQUAL 2 OR NOT err MATCHES "usage: kvdemo --ui")
    message(FATAL_ERROR "kvdemo --ui --click 1 ended with ${rc}:\n${err}")
endif()
