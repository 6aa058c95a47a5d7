# The Debian package, made by CPack (scripts/package.sh): everything `cmake --install`
# installs, under /usr. The dependencies on shared libraries come from dpkg-shlibdeps
# reading the binary; Qt's platform plugins are named by hand, since the binary loads
# them at run time.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarvolo)
set(CPACK_PACKAGE_VENDOR "The Tarvolo developers")
set(CPACK_PACKAGE_CONTACT "The Tarvolo developers")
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
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, libgl1-mesa-dri")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
