# SPDX-License-Identifier: MIT
# Fails when a source file of a layer includes a header of a layer above it. Each layer's
# files are read as they are when the test runs, so new files are checked too. A layer is a
# folder or one file pair (a path without its ending); so is what lies above it.
# Usage: cmake -DSOURCE_DIR=<repository> -P layers.cmake

# Each layer, then the folders or file pairs its files must not include. The picture box
# knows nothing of what the radar draws on it. The sound knows nothing of the program or
# of Qt (<QtCore/...>, <QWidget>), and its synthesiser
# nothing of the output either, nor of SDL or ALSA: plain C++. The scene, the kept scene and
# the view's maths know neither Qt nor OpenGL.
set(kLayers
    "base:app,help,canvas,design"
    "design:app,help,canvas"
    "canvas:app,help"
    "canvas/scene:Q[A-Za-z]+,GL,canvas/renderer,canvas/rm_canvas"
    "canvas/kept_scene:Q[A-Za-z]+,GL,canvas/renderer,canvas/rm_canvas"
    "canvas/view_math:Q[A-Za-z]+,GL,canvas/renderer,canvas/rm_canvas"
    "help:app"
    "app/picture_box:app/radar,app/instruments,app/frm_main"
    "sound:app,help,canvas,design,Q[A-Za-z]+"
    "sound/engine_synth:sound/engine_sound,SDL2,alsa")

set(offences "")
foreach(rule IN LISTS kLayers)
  string(REPLACE ":" ";" parts "${rule}")
  list(GET parts 0 layer)
  list(GET parts 1 above)
  string(REPLACE "," "|" above "${above}")
  file(GLOB_RECURSE files "${SOURCE_DIR}/${layer}/*.h" "${SOURCE_DIR}/${layer}/*.cpp")
  file(GLOB pair "${SOURCE_DIR}/${layer}.h" "${SOURCE_DIR}/${layer}.cpp")
  list(APPEND files ${pair})
  foreach(file IN LISTS files)
    # Quoted or angled, from the root or climbing out with "../"; a folder's header or a pair's.
    file(STRINGS "${file}" includes
         REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]([.][.]/)*(${above})[/.>]")
    foreach(line IN LISTS includes)
      file(RELATIVE_PATH name "${SOURCE_DIR}" "${file}")
      string(APPEND offences "  ${name}: ${line}\n")
    endforeach()
  endforeach()
endforeach()

if(offences)
  message(FATAL_ERROR "includes from a layer above:\n${offences}")
endif()
message(STATUS "layers: no include from a layer above")
