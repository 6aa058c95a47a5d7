# SPDX-License-Identifier: MIT
# Read by CPack when it makes the Debian package (CPACK_PROJECT_CONFIG_FILE): the
# Maintainer, "Name <address>", from DEBFULLNAME and DEBEMAIL as Debian's own tools take
# them (DEBEMAIL may hold "Name <address>" alone), else TARVOLO_DEB_MAINTAINER as
# configured. There is no default: a package without a real maintainer is not made.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
if(NOT "$ENV{DEBFULLNAME}" STREQUAL "" AND NOT "$ENV{DEBEMAIL}" STREQUAL "")
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "$ENV{DEBFULLNAME} <$ENV{DEBEMAIL}>")
elseif("$ENV{DEBEMAIL}" MATCHES "^[^<>]+ <[^<>]+>$")
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "$ENV{DEBEMAIL}")
else()
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_TARVOLO_DEB_MAINTAINER}")
endif()
if(NOT CPACK_DEBIAN_PACKAGE_MAINTAINER MATCHES "^[^<>@]*[^<>@ ] <[^<>@ ]+@[^<>@ ]+>$")
  message(FATAL_ERROR "The Debian package needs a maintainer, \"Name <address>\": set "
                      "DEBFULLNAME and DEBEMAIL, or configure with "
                      "-DTARVOLO_DEB_MAINTAINER=\"Name <address>\" "
                      "(now: \"${CPACK_DEBIAN_PACKAGE_MAINTAINER}\")")
endif()
