# `cpack -G DEB`: a Debian package of the installed plug-ins, command, desktop entry, icons and
# licences, under /usr (/usr/lib/clap/PolyZorbel.clap, /usr/lib/lv2/PolyZorbel.lv2/, /usr/bin/polyzorbel,
# /usr/share/applications/polyzorbel.desktop, /usr/share/icons/hicolor/*/apps/polyzorbel.png,
# /usr/share/doc/polyzorbel/). Version and name from project(). The maintainer address is a cache
# entry for whoever builds the package.
set(CPACK_PACKAGE_NAME "polyzorbel")
set(CPACK_PACKAGE_VENDOR "Ostrel Labs")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Poly-Zorbel, a polyphonic virtual-analog synthesizer (CLAP and LV2 plug-in)")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(POLYZORBEL_MAINTAINER "Ostrel Labs <packages@ostrel-labs.example>" CACHE STRING
    "The package's maintainer, name and address")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${POLYZORBEL_MAINTAINER}")
# The file dialogs (import, export) run one of these; without either the editor says so.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "zenity | kdialog")
# `polyzorbel play` needs a JACK server to play through: jackd or PipeWire's JACK.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "jackd2 | pipewire-jack")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION "sound")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)  # library dependencies from dpkg-shlibdeps
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
include(CPack)
