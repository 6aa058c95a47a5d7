# SPDX-License-Identifier: MIT
# Run by CPack on the Debian package's staged tree before it is packed
# (CPACK_PRE_BUILD_SCRIPTS): the binary moves to /usr/games, where Debian puts games, and
# usr/share/doc/tarvolo gets the machine-readable copyright file (from LICENSE) and the
# compressed changelog (from NEWS, signed by the package's Maintainer).
set(root "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
set(doc "${root}/share/doc/${CPACK_PACKAGE_NAME}")

if(NOT CPACK_TARVOLO_BINDIR STREQUAL "games" AND EXISTS "${root}/${CPACK_TARVOLO_BINDIR}/tarvolo")
  file(MAKE_DIRECTORY "${root}/games")
  file(RENAME "${root}/${CPACK_TARVOLO_BINDIR}/tarvolo" "${root}/games/tarvolo")
  file(GLOB left "${root}/${CPACK_TARVOLO_BINDIR}/*")
  if(NOT left)
    file(REMOVE_RECURSE "${root}/${CPACK_TARVOLO_BINDIR}")
  endif()
endif()
file(MAKE_DIRECTORY "${doc}")

# The copyright file (DEP-5): LICENSE's copyright line and its text.
file(STRINGS "${CPACK_TARVOLO_SOURCE_DIR}/LICENSE" license_lines)
set(holders "")
set(license_text "")
set(in_text FALSE)
foreach(line IN LISTS license_lines)
  if(line MATCHES "^Copyright \\(c\\) (.+)$")
    set(holders "${CMAKE_MATCH_1}")
    set(in_text TRUE)
  elseif(in_text AND line STREQUAL "")
    string(APPEND license_text " .\n")
  elseif(in_text)
    string(APPEND license_text " ${line}\n")
  endif()
endforeach()
string(REGEX REPLACE "^ \\.\n" "" license_text "${license_text}")
if(holders STREQUAL "" OR license_text STREQUAL "")
  message(FATAL_ERROR "LICENSE has no copyright line followed by the licence's text")
endif()
file(WRITE "${doc}/copyright"
     "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
     "Upstream-Name: Tarvolo\n"
     "Comment: Tarvolo links Qt 6 (LGPL-3) and SDL 2 (zlib) dynamically and compiles in\n"
     " the header-only GLM library (MIT, Debian's libglm-dev); their copyright files\n"
     " come with their own packages.\n"
     "\n"
     "Files: *\n"
     "Copyright: ${holders}\n"
     "License: MIT\n"
     "\n"
     "License: MIT\n"
     "${license_text}")

# The changelog: each "Tarvolo VERSION (YYYY-MM-DD)" section of NEWS becomes an entry; a
# "Tarvolo VERSION (unreleased)" section is not released yet and stays out.
function(rfc2822_date year month day out)
  execute_process(COMMAND date -u -R -d "${year}-${month}-${day} 12:00:00"
                  OUTPUT_VARIABLE date OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  set(${out} "${date}" PARENT_SCOPE)
endfunction()

file(STRINGS "${CPACK_TARVOLO_SOURCE_DIR}/NEWS" news_lines)
set(changelog "")
set(trailer "")
set(versions "")
set(unreleased FALSE)
foreach(line IN LISTS news_lines)
  if(line MATCHES "^Tarvolo [0-9][0-9.]* \\(unreleased\\)$")
    set(unreleased TRUE)
  elseif(line MATCHES "^Tarvolo ([0-9][0-9.]*) \\(([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])\\)$")
    set(unreleased FALSE)
    string(APPEND changelog "${trailer}")
    list(APPEND versions "${CMAKE_MATCH_1}")
    rfc2822_date(${CMAKE_MATCH_2} ${CMAKE_MATCH_3} ${CMAKE_MATCH_4} date)
    string(APPEND changelog "${CPACK_PACKAGE_NAME} (${CMAKE_MATCH_1}) unstable; urgency=medium\n\n")
    set(trailer "\n -- ${CPACK_DEBIAN_PACKAGE_MAINTAINER}  ${date}\n\n")
  elseif(unreleased AND line MATCHES "^(- |  )(.+)$")
    # not in the package's changelog until it has a date
  elseif(line MATCHES "^- (.+)$")
    string(APPEND changelog "  * ${CMAKE_MATCH_1}\n")
  elseif(line MATCHES "^  (.+)$")
    string(APPEND changelog "    ${CMAKE_MATCH_1}\n")
  elseif(NOT line MATCHES "^=*$")
    message(FATAL_ERROR "NEWS: a line that is no heading, entry or continuation: '${line}'")
  endif()
endforeach()
string(APPEND changelog "${trailer}")
string(REGEX REPLACE "\n\n$" "\n" changelog "${changelog}")
list(GET versions 0 newest)
if(NOT newest STREQUAL CPACK_PACKAGE_VERSION)
  message(FATAL_ERROR "NEWS's newest entry is ${newest}, the package is ${CPACK_PACKAGE_VERSION}")
endif()
file(WRITE "${CPACK_TEMPORARY_DIRECTORY}/changelog" "${changelog}")
execute_process(COMMAND gzip -9 -n -c "${CPACK_TEMPORARY_DIRECTORY}/changelog"
                OUTPUT_FILE "${doc}/changelog.gz" RESULT_VARIABLE status)
file(REMOVE "${CPACK_TEMPORARY_DIRECTORY}/changelog")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gzip failed: ${status}")
endif()
