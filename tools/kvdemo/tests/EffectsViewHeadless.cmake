# A new user's first look at the effects: the effects view on a freshly generated installation, run
# offscreen for 30 frames with the smoke lit, must print the pool table on standard output, write
# a screenshot and end with 0. It runs from a copy in WORK, which is removed again.
include(${CMAKE_CURRENT_LIST_DIR}/FreshInstall.cmake)
execute_process(
    COMMAND ${CMAKE_COMMAND} -E env SDL_VIDEODRIVER=offscreen
            ${WORK}/System/kvdemo --effects --frames 30 --screenshot ${WORK}/fx.png --start smoke
    WORKING_DIRECTORY ${WORK}/System
    RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_VARIABLE out TIMEOUT 120)
if(NOT rc EQUAL 0)
    file(REMOVE_RECURSE ${WORK})
    message(FATAL_ERROR "kvdemo --effects ended with ${rc}:\n${err}")
endif()
file(SIZE ${WORK}/fx.png size)
if(size LESS 10000)
    file(REMOVE_RECURSE ${WORK})
    message(FATAL_ERROR "kvdemo --effects wrote no screenshot worth the name (${size} bytes):\n${err}")
endif()
expect_said("kvdemo --effects (standard output)" "${out}"
            "pool;g_pSmokeEffect;g_CannonFireEffects;g_TraceEffects2;g_ExplosionEffects")
expect_said("kvdemo --effects" "${err}"
            "test ground \"Maps\\kv_ground\" with the demo crate;started smoke at;screenshot written")
# The trail demo as a new user runs it: four throws over the crate after 60 frames, with the
# projectile's smoke and the spark-smoke device beside them.
execute_process(
    COMMAND ${CMAKE_COMMAND} -E env SDL_VIDEODRIVER=offscreen
            ${WORK}/System/kvdemo --effects --start trail --start rocket --start sparks --frames 60
            --screenshot ${WORK}/trail.png
    WORKING_DIRECTORY ${WORK}/System
    RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_VARIABLE out TIMEOUT 120)
if(NOT rc EQUAL 0)
    file(REMOVE_RECURSE ${WORK})
    message(FATAL_ERROR "kvdemo --effects --start trail ended with ${rc}:\n${err}")
endif()
expect_said("kvdemo --effects --start trail" "${err}"
            "started trail over the crate;started rocket over the crate;started sparks over the crate;screenshot written")
expect_said("kvdemo --effects --start trail (standard output)" "${out}" "g_TraceEffects                  60      4;g_FractalSmokeEffects           60      1;g_SparkSmokeEffects             20      1")
# The guns' effects on the crate: the flashes, a cannon shot and a burst of casings.
execute_process(
    COMMAND ${CMAKE_COMMAND} -E env SDL_VIDEODRIVER=offscreen
            ${WORK}/System/kvdemo --effects --frames 60 --screenshot ${WORK}/guns.png --start muzzle --start cannon
            --start casings
    WORKING_DIRECTORY ${WORK}/System
    RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_VARIABLE out TIMEOUT 120)
if(NOT rc EQUAL 0)
    file(REMOVE_RECURSE ${WORK})
    message(FATAL_ERROR "kvdemo --effects with the guns ended with ${rc}:\n${err}")
endif()
expect_said("kvdemo --effects with the guns" "${err}"
            "started muzzle at;started cannon at;started casings at;keys F flashes;screenshot written")
string(REGEX MATCH "g_CannonFireEffects +15 +1" cannon "${out}")
if(NOT cannon)
    file(REMOVE_RECURSE ${WORK})
    message(FATAL_ERROR "kvdemo --effects --start cannon left no cannon effect active:\n${out}")
endif()
# The decals as a new user starts them: a bullet hole on the crate, a scorch and blood on the ground.
execute_process(
    COMMAND ${CMAKE_COMMAND} -E env SDL_VIDEODRIVER=offscreen
            ${WORK}/System/kvdemo --effects --start decals --frames 3 --screenshot ${WORK}/decals.png
    WORKING_DIRECTORY ${WORK}/System
    RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_VARIABLE out TIMEOUT 120)
if(NOT rc EQUAL 0)
    file(REMOVE_RECURSE ${WORK})
    message(FATAL_ERROR "kvdemo --effects --start decals ended with ${rc}:\n${err}")
endif()
expect_said("kvdemo --effects --start decals" "${err}"
            "hole at;on the crate;scorch at;spray at;on the ground;screenshot written")
if(err MATCHES "could not be started")
    file(REMOVE_RECURSE ${WORK})
    message(FATAL_ERROR "kvdemo --effects --start decals left a mark out:\n${err}")
endif()
# The blast as a new user starts it: a ground explosion at the ground point, ten frames on, with
# the other explosions and the crate's fire beside it.
execute_process(
    COMMAND ${CMAKE_COMMAND} -E env SDL_VIDEODRIVER=offscreen
            ${WORK}/System/kvdemo --effects --start explosion --frames 10 --screenshot ${WORK}/boom.png
            --start small --start grenade --start fireball --start big --start flame
    WORKING_DIRECTORY ${WORK}/System
    RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_VARIABLE out TIMEOUT 120)
if(NOT rc EQUAL 0)
    file(REMOVE_RECURSE ${WORK})
    message(FATAL_ERROR "kvdemo --effects --start explosion ended with ${rc}:\n${err}")
endif()
file(SIZE ${WORK}/boom.png size)
if(size LESS 10000)
    file(REMOVE_RECURSE ${WORK})
    message(FATAL_ERROR "kvdemo --effects --start explosion wrote a screenshot of ${size} bytes:\n${err}")
endif()
expect_said("kvdemo --effects --start explosion" "${err}"
            "started explosion at;started small at;started grenade at;started fireball at;started big at;\
started flame at;keys X explosion;screenshot written")
foreach(pool g_ExplosionEffects g_SmallExplosionEffects g_FlashExplosionEffects g_FireBallEffects
             g_BigExplosionEffects g_FlameLickEffects)
    string(REGEX MATCH "${pool} +[0-9]+ +1\n" started "${out}")
    if(NOT started)
        file(REMOVE_RECURSE ${WORK})
        message(FATAL_ERROR "kvdemo --effects --start explosion left no ${pool} active:\n${out}")
    endif()
endforeach()
# The hits' effects as a new user starts them: a dust and a metal impact under the screen centre,
# blood of both kinds on the crate and a splash on the basin, seen after 4 frames.
execute_process(
    COMMAND ${CMAKE_COMMAND} -E env SDL_VIDEODRIVER=offscreen
            ${WORK}/System/kvdemo --effects --start impact --start metal --start blood0 --start blood1
            --start splash --frames 4 --screenshot ${WORK}/impact.png
    WORKING_DIRECTORY ${WORK}/System
    RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_VARIABLE out TIMEOUT 120)
if(NOT rc EQUAL 0)
    file(REMOVE_RECURSE ${WORK})
    message(FATAL_ERROR "kvdemo --effects with the hits ended with ${rc}:\n${err}")
endif()
expect_said("kvdemo --effects with the hits" "${err}"
            "started impact at;started metal at;started blood0 at;started blood1 at;started splash at;screenshot written")
foreach(pool "g_BulletImpactEffects +50 +2" "g_BloodEffects +40 +2" "g_WaterSplashEffects +50 +1")
    string(REGEX MATCH "${pool}" found "${out}")
    if(NOT found)
        file(REMOVE_RECURSE ${WORK})
        message(FATAL_ERROR "kvdemo --effects with the hits: no \"${pool}\" in the pool table:\n${out}")
    endif()
endforeach()
# An effect the view does not know is refused with the usage line.
execute_process(
    COMMAND ${CMAKE_COMMAND} -E env SDL_VIDEODRIVER=offscreen ${WORK}/System/kvdemo --effects --start nothing
    WORKING_DIRECTORY ${WORK}/System
    RESULT_VARIABLE rc ERROR_VARIABLE err TIMEOUT 60)
file(REMOVE_RECURSE ${WORK})
if(NOT rc EQUAL 2 OR NOT err MATCHES "usage: kvdemo --effects")
    message(FATAL_ERROR "kvdemo --effects --start nothing ended with ${rc}:\n${err}")
endif()
