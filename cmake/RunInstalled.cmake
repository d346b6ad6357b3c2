# Writes the demo installation with kvcontent into DEMO and its patch set into DEMO-patch, copies
# PROGRAM into DEMO/System as NAME (a copy, not a link: the installation root is found from the
# executable's real path) and starts it there with ARGS, followed by the words of the environment
# variable KV_RUN_ARGS (for example KV_RUN_ARGS="--frames 60 --screenshot /tmp/shot.png" make run).
# Given LAUNCHER and SERVER, the program is started through the launcher beside the local test
# servers. Given UPDATER (the KVUpdater program), it is copied to DEMO/KVUpdater.exe, and with
# KV_RUN_START=updater in the environment the updater starts with ARGS instead of the program,
# beside the patch server PATCHSERVER on DEMO-patch as well; its start button then runs the
# program, and the servers stay up until that has ended. Given PATCH_LAUNCHER (the KVLauncher
# program) too, it is copied to DEMO/KVLauncher.exe, and KV_RUN_START=launcher starts it in place
# of the updater: the launcher brings the updater up to date and starts it, and the servers stay up
# until neither the updater nor the program runs any more.
file(REMOVE_RECURSE ${DEMO})
execute_process(COMMAND ${BIN}/kvcontent ${DEMO} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "kvcontent could not write the demo installation (${rc})")
endif()
# The demo patch set beside it (DEMO-patch, build/demo-patch), which kvpatchserver serves to the
# patch programs: `kvpatchserver --root build/demo-patch`, then `kvdump patch build/demo`.
file(REMOVE_RECURSE ${DEMO}-patch)
execute_process(COMMAND ${BIN}/kvcontent --patch-set ${DEMO}-patch RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "kvcontent could not write the demo patch set (${rc})")
endif()
file(COPY_FILE ${BIN}/${PROGRAM} ${DEMO}/System/${NAME})
set(start ${DEMO}/System/${NAME})
set(start_dir ${DEMO}/System)
if(DEFINED UPDATER)
    file(COPY_FILE ${UPDATER} ${DEMO}/KVUpdater.exe)
    if(DEFINED PATCH_LAUNCHER)
        file(COPY_FILE ${PATCH_LAUNCHER} ${DEMO}/KVLauncher.exe)
    endif()
    if("$ENV{KV_RUN_START}" STREQUAL "updater" OR
       ("$ENV{KV_RUN_START}" STREQUAL "launcher" AND DEFINED PATCH_LAUNCHER))
        set(start ${DEMO}/KVUpdater.exe)
        file(REAL_PATH ${DEMO}/System/${NAME} client)
        set(ENV{KV_RUN_WAIT_FOR} ${client})
        if("$ENV{KV_RUN_START}" STREQUAL "launcher")
            set(start ${DEMO}/KVLauncher.exe)
            # The launcher ends once it has started the updater, which then starts the program.
            file(REAL_PATH ${DEMO}/KVUpdater.exe updater)
            set(ENV{KV_RUN_WAIT_FOR} "${updater}:${client}")
        endif()
        set(start_dir ${DEMO})
        set(ENV{KV_RUN_PATCH_SERVER} ${PATCHSERVER})
        set(ENV{KV_RUN_PATCH_ROOT} ${DEMO}-patch)
    endif()
endif()
separate_arguments(args UNIX_COMMAND "${ARGS} $ENV{KV_RUN_ARGS}")
# With LAUNCHER (tools/kvrun/kvrun.sh) and SERVER (kvserver) the local test servers run beside
# the program, which finds them through its settings.
set(launch)
if(DEFINED LAUNCHER)
    set(launch bash ${LAUNCHER} ${SERVER})
endif()
execute_process(COMMAND ${launch} ${start} ${args} WORKING_DIRECTORY ${start_dir} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${start} ended with ${rc}")
endif()
