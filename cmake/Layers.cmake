# The layers: platform -> monitor -> store -> app -> ui, each folder a library that may
# include its own headers and those of the layers below it, never one above.
function(tolmi_layer target folder)
    add_custom_target(${target}_layer
        COMMAND ${CMAKE_COMMAND} -DROOT=${CMAKE_SOURCE_DIR} -DFOLDER=${folder}
                "-DALLOWED=${folder};${ARGN}" -P ${CMAKE_SOURCE_DIR}/cmake/CheckLayer.cmake
        COMMENT "Checking the includes of ${folder}/"
        VERBATIM)
    add_dependencies(${target} ${target}_layer)
endfunction()
