# Writes the demo installation with kvcontent into DEMO and its patch set into DEMO-patch, copies
# PROGRAM into DEMO/System as NAME (a copy, not a link: the installation root is found from the
# executable's real path) and starts it there with ARGS, followed by the words of the environment
# variable KV_RUN_ARGS (for example KV_RUN_ARGS="--frames 60 --screenshot /tmp/shot.png" make run).
# Given LAUNCHER and SERVER, the program is started through the launcher beside the local test
# servers.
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
separate_arguments(args UNIX_COMMAND "${ARGS} $ENV{KV_RUN_ARGS}")
# With LAUNCHER (tools/kvrun/kvrun.sh) and SERVER (kvserver) the local test servers run beside
# the program, which finds them through its settings.
set(launch)
if(DEFINED LAUNCHER)
    set(launch bash ${LAUNCHER} ${SERVER})
endif()
execute_process(COMMAND ${launch} ${DEMO}/System/${NAME} ${args} WORKING_DIRECTORY ${DEMO}/System RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${NAME} ended with ${rc}")
endif()
