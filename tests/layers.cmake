# SPDX-License-Identifier: MIT
# Fails when a source file of a layer includes a header of a layer above it. Each layer's
# files are read as they are when the test runs, so new files are checked too. A layer is a
# folder or one file pair (a path without its ending); so is what lies above it.
# Usage: cmake -DSOURCE_DIR=<repository> -P layers.cmake

# Each layer, then the folders, file pairs or header names its files must not include, from
# the bottom up: base/, design/, scene/, input/, flight/, sound/, canvas/, help/, ui/,
# process/. The scene is plain C++ (no Qt, no OpenGL); the input knows no window and no
# OpenGL; the flight no Qt at all; what the renderer keeps of a scene neither Qt nor OpenGL. The picture box knows nothing of what the radar draws on
# it. The sound knows nothing of the program or of Qt, and its synthesiser nothing of the
# output either, nor of SDL or ALSA: plain C++.
set(kAbove "scene,input,flight,sound,canvas,help,ui,process")
set(kQt "Q[A-Za-z]+")
set(kOpenGL "GL,GLES[0-9]*,EGL,epoxy,glad")
set(kWindow "QWidget,QWindow,Q[A-Za-z]*Window,QOpenGL[A-Za-z]*,QtWidgets,QtOpenGL,xcb/xcb_icccm")
set(kLayers
    "base:design,${kAbove}"
    "design:${kAbove}"
    "scene:design,input,flight,sound,canvas,help,ui,process,${kQt},${kOpenGL}"
    "input:scene,flight,sound,canvas,help,ui,process,${kWindow},${kOpenGL}"
    "flight:design,sound,canvas,help,ui,process,${kQt},${kOpenGL}"
    "sound:design,scene,input,flight,canvas,help,ui,process,${kQt}"
    "sound/engine_synth:sound/engine_sound,SDL2,alsa"
    "canvas:flight,sound,help,ui,process"
    "canvas/kept_scene:canvas/renderer,canvas/rm_canvas,${kQt},${kOpenGL}"
    "help:scene,input,flight,sound,ui,process"
    "ui/picture_box:ui/radar,flight/instruments,ui/frm_main"
    "ui:process")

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
