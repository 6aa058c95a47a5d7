# SPDX-License-Identifier: MIT
# Makes the installed software-centre description from data/*.metainfo.xml: the parts
# marked @HOMEPAGE_BEGIN@ ... @HOMEPAGE_END@ and @SCREENSHOTS_BEGIN@ ... @SCREENSHOTS_END@
# stay, with the address put in, only when their address is given; no address is made up.
# cmake -DINPUT=... -DOUTPUT=... [-DTARVOLO_HOMEPAGE=URL] [-DTARVOLO_SCREENSHOT_URL=URL] -P
cmake_minimum_required(VERSION 3.25)
foreach(name TARVOLO_HOMEPAGE TARVOLO_SCREENSHOT_URL)
  if(NOT "${${name}}" STREQUAL "" AND NOT "${${name}}" MATCHES "^https?://[^ \"<>&']+$")
    message(FATAL_ERROR "${name} is not an http or https address: '${${name}}'")
  endif()
endforeach()
file(READ "${INPUT}" text)

# Keeps or drops the lines between the marker comments MARK_BEGIN and MARK_END.
function(keep_part mark address)
  set(part_pattern "[ ]*<!-- @${mark}_BEGIN@ -->\n(.*)[ ]*<!-- @${mark}_END@ -->\n")
  if(NOT text MATCHES "${part_pattern}")
    message(FATAL_ERROR "${INPUT} has no ${mark} part")
  endif()
  if(address STREQUAL "")
    string(REGEX REPLACE "${part_pattern}" "" text "${text}")
  else()
    string(REGEX REPLACE "${part_pattern}" "\\1" text "${text}")
  endif()
  set(text "${text}" PARENT_SCOPE)
endfunction()

keep_part(HOMEPAGE "${TARVOLO_HOMEPAGE}")
keep_part(SCREENSHOTS "${TARVOLO_SCREENSHOT_URL}")
string(REPLACE "@TARVOLO_HOMEPAGE@" "${TARVOLO_HOMEPAGE}" text "${text}")
string(REPLACE "@TARVOLO_SCREENSHOT_URL@" "${TARVOLO_SCREENSHOT_URL}" text "${text}")
# The comment about the markers goes too.
string(REGEX REPLACE "[ ]*<!-- The build [^>]*-->\n" "" text "${text}")
file(WRITE "${OUTPUT}" "${text}")
