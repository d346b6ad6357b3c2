# Included by the kvdemo scripts: kv_run_folder(<var> <base>) makes a folder of this run's own
# beside <base> (<base>.XXXXXX, readable as any other) and sets <var> to it. Two test runs of one
# build tree may run the same case at once: neither may remove or fill the folder the other works
# in. Folders of runs that died (a day old) go.
function(kv_run_folder var base)
    file(GLOB leftovers LIST_DIRECTORIES true "${base}.??????")
    string(TIMESTAMP now "%s")
    foreach(leftover IN LISTS leftovers)
        file(TIMESTAMP "${leftover}" made "%s")
        if(made)
            math(EXPR age "${now} - ${made}")
            if(age GREATER 86400)
                file(REMOVE_RECURSE "${leftover}")
            endif()
        endif()
    endforeach()
    get_filename_component(parent "${base}" DIRECTORY)
    file(MAKE_DIRECTORY "${parent}")
    execute_process(COMMAND mktemp -d "${base}.XXXXXX" OUTPUT_VARIABLE folder
                    OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "cannot make a folder beside ${base}: ${rc}")
    endif()
    file(CHMOD "${folder}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
         WORLD_READ WORLD_EXECUTE)
    set(${var} "${folder}" PARENT_SCOPE)
endfunction()
