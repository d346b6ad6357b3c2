# A new user's first look at the effects: the effects view on a freshly generated installation, run
# offscreen for 30 frames with the smoke lit, must print the pool table on standard output, write
# a screenshot and end with 0. It runs from a copy in WORK, which is removed again.
include(${CMAKE_CURRENT_LIST_DIR}/FreshInstall.cmake)
run_kvdemo("kvdemo --effects" --effects --frames 30 --screenshot ${WORK}/fx.png --start smoke)
expect_screenshot("kvdemo --effects" ${WORK}/fx.png 10000)
expect_said("kvdemo --effects (standard output)" "${kv_out}"
            "pool;g_pSmokeEffect;g_CannonFireEffects;g_TraceEffects2;g_ExplosionEffects")
expect_said("kvdemo --effects" "${kv_err}"
            "test ground \"Maps\\kv_ground\" with the demo crate;started smoke at;screenshot written")
# The trail demo as a new user runs it: four throws over the crate after 60 frames, with the
# projectile's smoke and the spark-smoke device beside them.
run_kvdemo("kvdemo --effects --start trail" --effects --start trail --start rocket --start sparks --frames 60
           --screenshot ${WORK}/trail.png)
expect_said("kvdemo --effects --start trail" "${kv_err}"
            "started trail over the crate;started rocket over the crate;started sparks over the crate;screenshot written")
expect_said("kvdemo --effects --start trail (standard output)" "${kv_out}" "g_TraceEffects                  60      4;g_FractalSmokeEffects           60      1;g_SparkSmokeEffects             20      1")
# The guns' effects on the crate: the flashes, a cannon shot and a burst of casings.
run_kvdemo("kvdemo --effects with the guns" --effects --frames 60 --screenshot ${WORK}/guns.png --start muzzle
           --start cannon --start casings)
expect_said("kvdemo --effects with the guns" "${kv_err}"
            "started muzzle at;started cannon at;started casings at;keys F flashes;screenshot written")
expect_matched("kvdemo --effects --start cannon (pool table)" "${kv_out}" "g_CannonFireEffects +15 +1")
# The decals as a new user starts them: a bullet hole on the crate, a scorch and blood on the ground.
run_kvdemo("kvdemo --effects --start decals" --effects --start decals --frames 3 --screenshot ${WORK}/decals.png)
expect_said("kvdemo --effects --start decals" "${kv_err}"
            "hole at;on the crate;scorch at;spray at;on the ground;screenshot written")
if(kv_err MATCHES "could not be started")
    file(REMOVE_RECURSE ${WORK})
    message(FATAL_ERROR "kvdemo --effects --start decals left a mark out:\n${kv_err}")
endif()
# The blast as a new user starts it: a ground explosion at the ground point, ten frames on, with
# the other explosions and the crate's fire beside it.
run_kvdemo("kvdemo --effects --start explosion" --effects --start explosion --frames 10 --screenshot ${WORK}/boom.png
           --start small --start grenade --start fireball --start big --start flame)
expect_screenshot("kvdemo --effects --start explosion" ${WORK}/boom.png 10000)
expect_said("kvdemo --effects --start explosion" "${kv_err}"
            "started explosion at;started small at;started grenade at;started fireball at;started big at;\
started flame at;keys X explosion;screenshot written")
foreach(pool g_ExplosionEffects g_SmallExplosionEffects g_FlashExplosionEffects g_FireBallEffects
             g_BigExplosionEffects g_FlameLickEffects)
    expect_matched("kvdemo --effects --start explosion (pool table)" "${kv_out}" "${pool} +[0-9]+ +1\n")
endforeach()
# The hits' effects as a new user starts them: a dust and a metal impact under the screen centre,
# blood of both kinds on the crate and a splash on the basin, seen after 4 frames.
run_kvdemo("kvdemo --effects with the hits" --effects --start impact --start metal --start blood0 --start blood1
           --start splash --frames 4 --screenshot ${WORK}/impact.png)
expect_said("kvdemo --effects with the hits" "${kv_err}"
            "started impact at;started metal at;started blood0 at;started blood1 at;started splash at;screenshot written")
foreach(pool "g_BulletImpactEffects +50 +2" "g_BloodEffects +40 +2" "g_WaterSplashEffects +50 +1")
    expect_matched("kvdemo --effects with the hits (pool table)" "${kv_out}" "${pool}")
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
