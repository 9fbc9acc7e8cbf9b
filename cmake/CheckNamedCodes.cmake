# Contrast modes and tool types are named, not numbered: a check run by CTest
# (cmake -P). A source below SRC_DIR may not compare a contrast mode or a tool
# type (-1, no type, aside) with a bare number, nor set a buffer's contrast
# mode to one: the names are in imagebuffer/ImgRange_L.h (cm...) and
# tools/ImgTool_L.h (tt...). Declarations with a default (int32_t
# ContrastMode = 0) are left alone: the records that hold them lie below the
# names.
#
# Variables:
#   SRC_DIR   the source folder (src/)
#   EXPECT    optional: the offending files (relative to SRC_DIR); the check
#             then passes only when exactly those are found (its own test)

cmake_minimum_required(VERSION 3.25)

if(NOT SRC_DIR OR NOT IS_DIRECTORY "${SRC_DIR}")
  message(FATAL_ERROR "SRC_DIR is not a folder: ${SRC_DIR}")
endif()

set(_cmp "(==|!=|<=|>=|<|>)[ \t]*-?[0-9]")
set(_rules
  "ContrastMode[ \t]*${_cmp}"
  "(->|\\.)ContrastMode[ \t]*=[ \t]*-?[0-9]"
  "SetContrastMode\\([^,()]*,[ \t]*-?[0-9]"
  "(TypeTool|ToolType|MouseToolType|CurrType|CurType)[ \t]*(==|!=)[ \t]*[0-9]")

file(GLOB_RECURSE _files RELATIVE "${SRC_DIR}" "${SRC_DIR}/*.cpp" "${SRC_DIR}/*.h")
list(SORT _files)
set(_found "")
foreach(_f IN LISTS _files)
  file(STRINGS "${SRC_DIR}/${_f}" _lines)
  set(_n 0)
  foreach(_line IN LISTS _lines)
    math(EXPR _n "${_n} + 1")
    foreach(_rule IN LISTS _rules)
      if(_line MATCHES "${_rule}")
        message("${_f}:${_n}: a bare number where a name belongs: ${CMAKE_MATCH_0}")
        list(APPEND _found "${_f}")
        break()
      endif()
    endforeach()
  endforeach()
endforeach()
list(REMOVE_DUPLICATES _found)

if(DEFINED EXPECT)
  set(_want ${EXPECT})
  list(SORT _want)
  if(NOT "${_found}" STREQUAL "${_want}")
    message(FATAL_ERROR "found [${_found}], expected [${_want}]")
  endif()
elseif(_found)
  message(FATAL_ERROR "bare contrast modes or tool types in: ${_found}")
endif()
