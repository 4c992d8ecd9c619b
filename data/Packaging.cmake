# The Debian package (make package, or cpack -G DEB in a build tree): what cmake --install
# puts into the tree, with the shared libraries' packages found by dpkg-shlibdeps.
set(TOLMI_MAINTAINER "TOLMI developers <developers@tolmi.org>" CACHE STRING
    "Maintainer named in the package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tolmi)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${TOLMI_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "see which files an installation deleted, added or updated")
# Wrapped as Debian wants an extended description: CPack indents each line.
set(CPACK_PACKAGE_DESCRIPTION [=[
TOLMI (トルミ) shows what an installation, or any other action, changed on
the disk: pick a file pattern, press the watch button, run the installer,
press the button again, and the list shows which matching files were
deleted, added or updated. It backs up CONFIG.SYS, AUTOEXEC.BAT, WIN.INI and
SYSTEM.INI and points at the first changed line. Every text is Japanese;
drive letters are mapped onto host directories.]=])
set(CPACK_PACKAGE_HOMEPAGE_URL ${TOLMI_HOMEPAGE})
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The windows use a Japanese Gothic font; an editor that is a Windows program needs Wine.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-ipafont-gothic")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "wine")

include(CPack)
