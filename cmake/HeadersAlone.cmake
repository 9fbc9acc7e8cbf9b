# Every header of src/ compiles on its own: the test HeadersAlone checks the
# syntax of each one in a translation unit of its own, without the
# precompiled header that hides a missing include in the build. The checks
# are a generated ninja file, so they run in parallel and a later run checks
# only the headers whose includes changed.

find_program(PICTORA_NINJA_PROGRAM NAMES ninja ninja-build)
if(NOT PICTORA_NINJA_PROGRAM OR NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  message(STATUS "HeadersAlone: needs ninja and gcc or clang; not registered")
  return()
endif()

set(_dir ${CMAKE_BINARY_DIR}/headers_alone)
file(GLOB_RECURSE _headers CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/src/*.h)
list(SORT _headers)

# The include folders of every Qt module the program uses, as the libraries
# see them; the Qt headers require position-independent code.
set(_incs_all)
foreach(_qt Core Gui Widgets Xml Network Charts PrintSupport Svg)
  if(TARGET Qt6::${_qt})
    get_target_property(_incs Qt6::${_qt} INTERFACE_INCLUDE_DIRECTORIES)
    foreach(_inc IN LISTS _incs)
      if(_inc AND NOT _inc MATCHES "\\$<")
        list(APPEND _incs_all "${_inc}")
      endif()
    endforeach()
  endif()
endforeach()
list(REMOVE_DUPLICATES _incs_all)
set(_flags "-std=c++20 -fPIC -fsyntax-only -I${CMAKE_SOURCE_DIR}/src")
foreach(_inc IN LISTS _incs_all)
  string(APPEND _flags " -isystem ${_inc}")
endforeach()

file(CONFIGURE OUTPUT ${_dir}/empty.cpp CONTENT "" NEWLINE_STYLE UNIX)
string(CONCAT _ninja "ninja_required_version = 1.8\n"
  "rule check\n"
  "  command = ${CMAKE_CXX_COMPILER} ${_flags} -MD -MF $out.d -MT $out -include $in -x c++ ${_dir}/empty.cpp && touch $out\n"
  "  depfile = $out.d\n"
  "  deps = gcc\n"
  "  description = $in\n")
set(_all "")
foreach(_h IN LISTS _headers)
  string(APPEND _ninja "build ok/${_h}.ok: check ${CMAKE_SOURCE_DIR}/src/${_h}\n")
  string(APPEND _all " ok/${_h}.ok")
endforeach()
string(APPEND _ninja "build all: phony${_all}\ndefault all\n")
file(CONFIGURE OUTPUT ${_dir}/build.ninja CONTENT "${_ninja}" @ONLY NEWLINE_STYLE UNIX)

cmake_host_system_information(RESULT _cores QUERY NUMBER_OF_LOGICAL_CORES)
set(PICTORA_HEADER_JOBS ${_cores} CACHE STRING "Parallel header checks of the test HeadersAlone")
add_test(NAME HeadersAlone
  COMMAND ${PICTORA_NINJA_PROGRAM} -C ${_dir} -j ${PICTORA_HEADER_JOBS} -k 0)
set_tests_properties(HeadersAlone PROPERTIES PROCESSORS ${PICTORA_HEADER_JOBS})
