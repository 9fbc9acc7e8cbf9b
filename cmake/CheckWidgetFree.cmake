# The model stays free of widgets: a check run by CTest (cmake -P).
#
# A logic file of the model folders below may not include, directly, a Qt
# Widgets header or a widget header of our own. Logic files are every .h and
# .cpp of those folders except view files. A view file is a form (a file named
# *_F.h / *_F.cpp) or the view side of a logic module (a file named
# *_View.h / *_View.cpp, e.g. ImgList_View.cpp beside ImgList_L.cpp), or a
# part of one (Xxx_F_Menus.cpp): those are where widgets are touched. A widget header of our own is a header below
# SRC_DIR that is a form header (*_F.h) or includes a Qt Widgets header or
# another widget header, at any depth.
#
# The image-window form has one door: outside src/imagewindow/ImgWnd_F* and
# its popup menus (ImgWndRes_F*), only the sources of the window logic,
# src/imagewindow/ImgWnd_U.cpp and its ImgWnd_U_*.cpp parts, include
# imagewindow/ImgWnd_F.h.
#
# The model points downwards: no file of the model folders (view files too)
# includes a header of src/app, and of src/imagewindow only ImgWnd_U.h, the
# widget-free door to the image windows. The image buffers do not take the
# door either (_doorless): their windows' work reaches them through hooks. The
# image windows, forms too, point downwards as well: no file of src/imagewindow
# includes a header of src/app.
#
# A file outside src/imagewindow that takes the door uses it: it names at
# least one of the procedures, hooks or variables the door declares.
#
# Folders build on each other in one order (_folder_order): a file includes
# headers of its own folder and of folders before it. A folder reaches a later
# one only through a hook set at start-up, through the window door
# (imagewindow/ImgWnd_U.h), or inside the one knot left: the image buffers
# with the tool model and the tool kinds (_knot).
#
# Variables:
#   SRC_DIR             the source folder (src/)
#   QT_WIDGETS_DIR      Qt's QtWidgets include folder: bare names (<QWidget>)
#                       found there count as Qt Widgets headers
#   EXPECT              optional: a list of offending files (relative to
#                       SRC_DIR); the check then passes only when exactly
#                       those are found (the check's own test)

cmake_minimum_required(VERSION 3.25)

if(NOT SRC_DIR OR NOT IS_DIRECTORY "${SRC_DIR}")
  message(FATAL_ERROR "SRC_DIR is not a folder: '${SRC_DIR}'")
endif()

# panorama: its engine files; its forms are *_F files like everywhere.
set(_logic_dirs core imagebuffer render tools toolkinds files measure graphs panorama gallery database)
set(_window_door "imagewindow/ImgWnd_U.h")
set(_door_header "imagewindow/ImgWnd_F.h")
set(_door_file "imagewindow/ImgWnd_U.cpp")
set(_folder_order platform core services imagebuffer render print tools toolkinds files graphs measure panorama
    imagewindow gallery database app)
set(_knot "imagebuffer>tools" "imagebuffer>toolkinds" "tools>toolkinds")
set(_doorless imagebuffer)

# The quoted and angled includes of one file, as "q:<name>" / "a:<name>".
function(read_includes file out)
  file(STRINGS "${file}" _lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  set(_res)
  foreach(_l IN LISTS _lines)
    if(_l MATCHES "#[ \t]*include[ \t]*\"([^\"]+)\"")
      list(APPEND _res "q:${CMAKE_MATCH_1}")
    elseif(_l MATCHES "#[ \t]*include[ \t]*<([^>]+)>")
      list(APPEND _res "a:${CMAKE_MATCH_1}")
    endif()
  endforeach()
  set(${out} "${_res}" PARENT_SCOPE)
endfunction()

function(is_qt_widgets inc out)
  set(_w FALSE)
  if(inc MATCHES "^QtWidgets(/|$)")
    set(_w TRUE)
  elseif(QT_WIDGETS_DIR AND inc MATCHES "^Q[A-Za-z0-9_]+$" AND EXISTS "${QT_WIDGETS_DIR}/${inc}")
    set(_w TRUE)
  endif()
  set(${out} ${_w} PARENT_SCOPE)
endfunction()

# Whether an include ("q:" or "a:" form) is a Qt Widgets header or one of
# _widget_headers (read from the caller's scope).
function(is_widget_include inc out)
  set(_w FALSE)
  if(inc MATCHES "^a:(.*)")
    is_qt_widgets("${CMAKE_MATCH_1}" _w)
  elseif(inc MATCHES "^q:(.*)")
    if(CMAKE_MATCH_1 IN_LIST _widget_headers)
      set(_w TRUE)
    endif()
  endif()
  set(${out} ${_w} PARENT_SCOPE)
endfunction()

# Widget headers of our own: the form headers, then every header that
# includes Qt Widgets or one of ours, until no more are found.
file(GLOB_RECURSE _headers RELATIVE "${SRC_DIR}" "${SRC_DIR}/*.h")
set(_widget_headers)
set(_pending)
foreach(_h IN LISTS _headers)
  read_includes("${SRC_DIR}/${_h}" _inc_${_h})
  if(_h MATCHES "_F\\.h$")
    list(APPEND _widget_headers "${_h}")
  else()
    list(APPEND _pending "${_h}")
  endif()
endforeach()
set(_grew TRUE)
while(_grew)
  set(_grew FALSE)
  set(_still)
  foreach(_h IN LISTS _pending)
    set(_is FALSE)
    foreach(_i IN LISTS _inc_${_h})
      is_widget_include("${_i}" _w)
      if(_w)
        set(_is TRUE)
      endif()
    endforeach()
    if(_is)
      list(APPEND _widget_headers "${_h}")
      set(_grew TRUE)
    else()
      list(APPEND _still "${_h}")
    endif()
  endforeach()
  set(_pending "${_still}")
endwhile()

set(_offenders)
set(_report "")
# One line of the report for file, and file among the offenders.
macro(offence file text)
  string(APPEND _report "  ${file} ${text}\n")
  list(APPEND _offenders "${file}")
endmacro()

foreach(_dir IN LISTS _logic_dirs)
  file(GLOB _files RELATIVE "${SRC_DIR}" "${SRC_DIR}/${_dir}/*.h" "${SRC_DIR}/${_dir}/*.cpp")
  foreach(_f IN LISTS _files)
    set(_view FALSE)
    if(_f MATCHES "_(F|View)(_[A-Za-z]+)?\\.(h|cpp)$")
      set(_view TRUE)
    endif()
    read_includes("${SRC_DIR}/${_f}" _incs)
    foreach(_i IN LISTS _incs)
      string(REGEX REPLACE "^[aq]:" "" _name "${_i}")
      set(_widget FALSE)
      if(NOT _view)
        is_widget_include("${_i}" _widget)
      endif()
      if(_widget OR _i MATCHES "^q:app/"
         OR (_i MATCHES "^q:imagewindow/" AND NOT _i STREQUAL "q:${_window_door}"))
        offence("${_f}" "includes ${_name}")
      endif()
    endforeach()
  endforeach()
endforeach()

file(GLOB_RECURSE _windows RELATIVE "${SRC_DIR}" "${SRC_DIR}/imagewindow/*.h" "${SRC_DIR}/imagewindow/*.cpp")
foreach(_f IN LISTS _windows)
  read_includes("${SRC_DIR}/${_f}" _incs)
  foreach(_i IN LISTS _incs)
    if(_i MATCHES "^q:(app/.*)")
      offence("${_f}" "includes ${CMAKE_MATCH_1}")
    endif()
  endforeach()
endforeach()

file(GLOB_RECURSE _all RELATIVE "${SRC_DIR}" "${SRC_DIR}/*.h" "${SRC_DIR}/*.cpp")
foreach(_f IN LISTS _all)
  if(_f STREQUAL _door_file OR _f MATCHES "^imagewindow/ImgWnd_U_[A-Za-z]+\\.cpp$"
     OR _f MATCHES "^imagewindow/ImgWnd(Res)?_F[^/]*$")
    continue()
  endif()
  read_includes("${SRC_DIR}/${_f}" _incs)
  if("q:${_door_header}" IN_LIST _incs)
    offence("${_f}" "includes ${_door_header} (only ${_door_file} may)")
  endif()
endforeach()

foreach(_f IN LISTS _all)
  if(NOT _f MATCHES "^([a-z]+)/")
    continue()
  endif()
  set(_from "${CMAKE_MATCH_1}")
  list(FIND _folder_order "${_from}" _from_at)
  if(_from_at LESS 0)
    continue()
  endif()
  read_includes("${SRC_DIR}/${_f}" _incs)
  foreach(_i IN LISTS _incs)
    if(NOT _i MATCHES "^q:(([a-z]+)/.*)")
      continue()
    endif()
    set(_name "${CMAKE_MATCH_1}")
    set(_to "${CMAKE_MATCH_2}")
    list(FIND _folder_order "${_to}" _to_at)
    if(_to_at GREATER _from_at AND NOT _name STREQUAL _window_door AND NOT "${_from}>${_to}" IN_LIST _knot)
      offence("${_f}" "includes ${_name} of a later folder")
    elseif(_name STREQUAL _window_door AND _from IN_LIST _doorless)
      offence("${_f}" "includes ${_name}, the window door its folder may not take")
    endif()
  endforeach()
endforeach()

# The names the door declares: procedures (a name before "("), and hooks and
# variables (a name before ";"), forward declarations of classes aside.
set(_door_names)
if(EXISTS "${SRC_DIR}/${_window_door}")
  file(STRINGS "${SRC_DIR}/${_window_door}" _lines)
  foreach(_l IN LISTS _lines)
    if(_l MATCHES "^[ \t]*(//|#)" OR _l MATCHES "^[ \t]*(class|struct)[ \t]+[A-Za-z0-9_]+;")
      continue()
    endif()
    string(REGEX REPLACE "//.*" "" _l "${_l}")
    string(REGEX MATCHALL "[A-Z][A-Za-z0-9_]*[ \t]*[(;]" _decls "${_l}")
    foreach(_d IN LISTS _decls)
      string(REGEX REPLACE "[ \t]*[(;]$" "" _d "${_d}")
      list(APPEND _door_names "${_d}")
    endforeach()
  endforeach()
  # A name before ";" leaves an empty item behind in the list.
  list(REMOVE_ITEM _door_names "")
  list(REMOVE_DUPLICATES _door_names)
endif()
foreach(_f IN LISTS _all)
  if(_f MATCHES "^imagewindow/")
    continue()
  endif()
  read_includes("${SRC_DIR}/${_f}" _incs)
  if(NOT "q:${_window_door}" IN_LIST _incs)
    continue()
  endif()
  file(STRINGS "${SRC_DIR}/${_f}" _lines)
  set(_text " ")
  foreach(_l IN LISTS _lines)
    if(NOT _l MATCHES "^[ \t]*(//|#)")
      string(APPEND _text "${_l} ")
    endif()
  endforeach()
  set(_uses FALSE)
  foreach(_n IN LISTS _door_names)
    if(_text MATCHES "[^A-Za-z0-9_]${_n}[^A-Za-z0-9_]")
      set(_uses TRUE)
      break()
    endif()
  endforeach()
  if(NOT _uses)
    offence("${_f}" "includes ${_window_door} but uses nothing it declares")
  endif()
endforeach()

list(REMOVE_DUPLICATES _offenders)
list(SORT _offenders)
if(DEFINED EXPECT)
  set(_want ${EXPECT})
  list(SORT _want)
  if(NOT _offenders STREQUAL _want)
    message(FATAL_ERROR "Expected offenders '${_want}', found '${_offenders}':\n${_report}")
  endif()
  message(STATUS "Offenders found as expected:\n${_report}")
elseif(_offenders)
  message(FATAL_ERROR "Files that include what they may not:\n${_report}"
    "Move the widget code into a form (_F) or view (_View) file, or reach it through a "
    "widget-free procedure header; reach a later folder through a hook set in ProgInstallHooks.")
else()
  message(STATUS "The model is free of widgets and every folder builds on the ones before it.")
endif()
