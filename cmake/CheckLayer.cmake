cmake_minimum_required(VERSION 3.25)
# Fails when a source of FOLDER includes a project header of a folder that FOLDER may not
# use. Run by the build before each library (see tolmi_layer in cmake/Layers.cmake), so that
# a header taken from a higher layer stops the build rather than waiting for a review.
#   cmake -DROOT=<source dir> -DFOLDER=monitor -DALLOWED="platform;monitor" -P CheckLayer.cmake
file(GLOB sources ${ROOT}/${FOLDER}/*.h ${ROOT}/${FOLDER}/*.cpp)
set(folders platform platform/qt platform/scripted tree monitor registry store app ui hook)
set(broken "")
foreach(source ${sources})
    file(STRINGS ${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]+\"")
    foreach(line ${includes})
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]+\"([^\"]+)\".*" "\\1" header "${line}")
        get_filename_component(dir "${header}" DIRECTORY)
        if(dir IN_LIST folders AND NOT dir IN_LIST ALLOWED)
            file(RELATIVE_PATH shown ${ROOT} ${source})
            string(APPEND broken "\n  ${shown}: ${header}")
        endif()
    endforeach()
endforeach()
if(broken)
    message(FATAL_ERROR "${FOLDER}/ may include only ${ALLOWED}:${broken}")
endif()
