# The hardening Debian builds its packages with (fortified string and memory calls, stack
# protector, read-only relocations bound at start), asked from dpkg-buildflags so that the
# program gets what the distribution's own packages get. Only optimised builds: fortified
# calls need optimisation, and the sanitizer build has its own checks. The optimisation
# and debug flags stay the build type's own, and so do the source paths (the tests find
# their files through them).
find_program(DPKG_BUILDFLAGS dpkg-buildflags)
if(DPKG_BUILDFLAGS AND NOT TOLMI_SANITIZE AND NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
    foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
        execute_process(
            COMMAND ${CMAKE_COMMAND} -E env "DEB_BUILD_MAINT_OPTIONS=hardening=+all reproducible=-fixfilepath"
                    "DEB_CXXFLAGS_MAINT_STRIP=-O2 -g" ${DPKG_BUILDFLAGS} --get ${kind}
            OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
        if(NOT failed)
            separate_arguments(flags UNIX_COMMAND "${flags}")
            set(TOLMI_HARDENING_${kind} ${flags})
        endif()
    endforeach()
    add_compile_options(${TOLMI_HARDENING_CPPFLAGS} ${TOLMI_HARDENING_CXXFLAGS})
    add_link_options(${TOLMI_HARDENING_LDFLAGS})
endif()
