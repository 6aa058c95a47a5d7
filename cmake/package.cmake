# SPDX-License-Identifier: MIT
# The Debian package, made by CPack (scripts/package.sh): everything `cmake --install`
# installs, under /usr, with the binary in /usr/games and the copyright file and the
# changelog in /usr/share/doc/tarvolo (cmake/deb_tree.cmake). The dependencies on shared
# libraries come from dpkg-shlibdeps reading the binary; Qt's platform plugins are named
# by hand, since the binary loads them at run time, and so is the hicolor icon theme,
# which desktops need to find the menu entry's icon.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarvolo)
set(CPACK_PACKAGE_VENDOR "The Tarvolo developers")
# The Maintainer comes from DEBFULLNAME and DEBEMAIL when CPack runs, else from this.
set(TARVOLO_DEB_MAINTAINER "" CACHE STRING
    "The Debian package's Maintainer, \"Name <address>\", when DEBFULLNAME and DEBEMAIL are not set")
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/deb_maintainer.cmake)
set(CPACK_TARVOLO_DEB_MAINTAINER "${TARVOLO_DEB_MAINTAINER}")
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/deb_tree.cmake)
set(CPACK_TARVOLO_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_TARVOLO_BINDIR ${CMAKE_INSTALL_BINDIR})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "cockpit-view flight simulator over a flat airfield")
set(CPACK_PACKAGE_DESCRIPTION
    "Tarvolo is a small flight simulator. You fly one aircraft, seen from the
cockpit, over a flat airfield with a runway, paved strips, a slab with a block
on it and a row of yellow marker boxes, under a cyan sky. Home and End set the
thrust, the arrow keys bank, turn and pitch; a gamepad or joystick does the
same, and F11 fills the screen. The window shows the thrust, the altitude,
the position along the field, the frame rate and a radar of the whole field.
.
It runs on Wayland and on X11 and needs OpenGL 3.3.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, hicolor-icon-theme")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, libgl1-mesa-dri")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
