# A new user's first look at a character: the view mode on a freshly generated installation, run
# offscreen for a few frames with "run" chosen, must load the soldier and its hit volumes, fade
# into the motion, draw the ground with the soldier's shadow map under it (and, with --blob, the
# blob shadow), write the screenshot and end with 0; a failed shadow call fails the frame and so
# the run. It runs from a copy in WORK, which is removed again.
include(${CMAKE_CURRENT_LIST_DIR}/FreshInstall.cmake)
function(run_view shot wanted)
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env SDL_VIDEODRIVER=offscreen
                ${WORK}/System/kvdemo --view Animation/3rd_motion.chf --motion run --frames 5
                --screenshot ${WORK}/${shot} ${ARGN}
        WORKING_DIRECTORY ${WORK}/System
        RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_VARIABLE out TIMEOUT 120)
    if(NOT rc EQUAL 0)
        file(REMOVE_RECURSE ${WORK})
        message(FATAL_ERROR "kvdemo --view ${ARGN} ended with ${rc}:\n${err}")
    endif()
    file(SIZE ${WORK}/${shot} size)
    if(size LESS 1000)
        file(REMOVE_RECURSE ${WORK})
        message(FATAL_ERROR "kvdemo --view ${ARGN} wrote no screenshot:\n${err}")
    endif()
    expect_said("kvdemo --view ${ARGN}" "${err}" "${wanted}")
endfunction()

# The static meshes and the sky box: one placed tree through both passes, the packed crate, and
# the demo map's sky box drawn from its own buffer.
function(run_static file shot wanted)
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env SDL_VIDEODRIVER=offscreen
                ${WORK}/System/kvdemo --view ${file} --frames 3 --screenshot ${WORK}/${shot}
        WORKING_DIRECTORY ${WORK}/System
        RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_VARIABLE out TIMEOUT 120)
    file(SIZE ${WORK}/${shot} size)
    if(NOT rc EQUAL 0 OR size LESS 1000)
        file(REMOVE_RECURSE ${WORK})
        message(FATAL_ERROR "kvdemo --view ${file} ended with ${rc} or wrote no screenshot:\n${err}")
    endif()
    expect_said("kvdemo --view ${file}" "${err}" "${wanted}")
endfunction()

run_static(StaticMesh/TreeMesh/kv_pine.tmf pine.png "\"kv_pine\", 48 vertices, 48 indices, 2 batches, 3 items;screenshot written")
run_static(StaticMesh/StandardMesh/kv_crate.smf crate.png "\"kv_crate\", 36 vertices;screenshot written")
run_static(StaticMesh/SkyBox/Montana.ase sky.png "sky box SkyBox\\Montana.ase: 1 levels of detail;screenshot written")
run_view(map.png "hit volumes Animation\\3rd_motion.cvf: 1;14 bones, 42 nodes, 2 channels;H flinches;2 \"run\";fading into \"run\";shadow: shadow map from the point light, 256 texels;screenshot written")
run_view(blob.png "shadow: blob Sprite\\low_shadow.dds;screenshot written" --blob)
# The demo weapons' motions as the game chooses them: the pistol's (weapon 2) reload and the
# knife's (weapon 0) fire, and the knife, which has no reload.
run_view(reload.png "weapon 2 reload: motion 255;fading into \"reload_256\";screenshot written" --weapon 2 --action reload)
run_view(fire.png "weapon 0 fire: motion 22;fading into \"fire_23\";screenshot written" --weapon 0 --action fire)
run_view(noreload.png "weapon 0 reload: none;screenshot written" --weapon 0 --action reload)
file(REMOVE_RECURSE ${WORK})
