# `cpack -G DEB`: a Debian package of the installed plug-in and command, under /usr
# (/usr/lib/clap/PolyZorbel.clap, /usr/bin/polyzorbel). Version and name from project().
set(CPACK_PACKAGE_NAME "polyzorbel")
set(CPACK_PACKAGE_VENDOR "Ostrel Labs")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Poly-Zorbel, a polyphonic virtual-analog synthesizer (CLAP plug-in)")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Ostrel Labs")
set(CPACK_DEBIAN_PACKAGE_SECTION "sound")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)  # library dependencies from dpkg-shlibdeps
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
include(CPack)
