# The Debian packages (make package, or cpack -G DEB in a build tree): tolmi, what cmake
# --install puts into the tree, and tolmi-apt-hook, the optional package-manager hook; the
# shared libraries' packages found by dpkg-shlibdeps.
set(TOLMI_MAINTAINER "TOLMI developers <developers@tolmi.org>" CACHE STRING
    "Maintainer named in the package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tolmi)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${TOLMI_MAINTAINER})
# Each package's description is given whole (synopsis, then the extended lines): CPack would
# put one summary of its own before every component's description.
set(TOLMI_PACKAGE_SUMMARY "see which files an installation deleted, added or updated")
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
# The windows use a Japanese Gothic font, and Qt's own words (a line edit's menu) in Japanese
# are Qt's translations; an editor that is a Windows program needs Wine.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-ipafont-gothic, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "wine")

# One package per component. The hook's files in /etc are absolute destinations, which the
# packages stage below DESTDIR like every other file.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_COMPONENTS_ALL tolmi tolmi-apt-hook)
set(CPACK_DEBIAN_TOLMI_PACKAGE_NAME tolmi)
set(CPACK_DEBIAN_TOLMI-APT-HOOK_PACKAGE_NAME tolmi-apt-hook)
set(CPACK_DEBIAN_TOLMI-APT-HOOK_PACKAGE_SECTION admin)
set(CPACK_DEBIAN_TOLMI-APT-HOOK_PACKAGE_DEPENDS "tolmi (= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_TOLMI-APT-HOOK_PACKAGE_RECOMMENDS "")
set(CPACK_DEBIAN_TOLMI-APT-HOOK_PACKAGE_SUGGESTS "")
set(CPACK_DEBIAN_TOLMI_DESCRIPTION "${TOLMI_PACKAGE_SUMMARY}\n${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_DEBIAN_TOLMI-APT-HOOK_DESCRIPTION [=[record what each package installation changes under /etc
An apt hook for TOLMI (トルミ): before every dpkg run it starts a run of
tolmi-cli on the system store /var/lib/tolmi/apt, and after it stops the
run and keeps its report with apt's command line and each package's old
and new version, readable by every user. Each stop also goes to the
systemd journal. The hook always exits 0: it can never cancel or fail an
installation.]=])
# The conffiles: what the administrator changes there stays through upgrades.
file(WRITE ${CMAKE_BINARY_DIR}/hook-control/conffiles
     "/etc/apt/apt.conf.d/80tolmi\n/etc/tolmi/apt-hook.conf\n")
set(CPACK_DEBIAN_TOLMI-APT-HOOK_PACKAGE_CONTROL_EXTRA ${CMAKE_BINARY_DIR}/hook-control/conffiles)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
