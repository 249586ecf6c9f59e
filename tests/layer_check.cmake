# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when a source file of a layer includes a header of a layer above it (or Qt, for
# the core). Run by CTest:
#   cmake -DLAYER_DIR=<src/core> -DFORBIDDEN=<regex of include paths> -P layer_check.cmake
file(GLOB_RECURSE sources "${LAYER_DIR}/*.h" "${LAYER_DIR}/*.cpp")
set(offences "")
foreach(source ${sources})
  file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  foreach(line ${includes})
    if(line MATCHES "#[ \t]*include[ \t]*[<\"](${FORBIDDEN})")
      file(RELATIVE_PATH shown "${LAYER_DIR}" "${source}")
      string(APPEND offences "\n  ${shown}: ${line}")
    endif()
  endforeach()
endforeach()
if(offences)
  message(FATAL_ERROR "${LAYER_DIR} includes what its layer must not use:${offences}")
endif()
message(STATUS "${LAYER_DIR}: no include reaches above its layer")
