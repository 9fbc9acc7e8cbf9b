# Helpers shared by the build files.

# Precompiled headers: one for the core libraries (Qt Core and the standard
# library), one for code that uses widgets. Targets reuse them.
foreach(_kind core gui)
  add_library(pictora_pch_${_kind} STATIC ${CMAKE_SOURCE_DIR}/cmake/pch_dummy.cpp)
  set_target_properties(pictora_pch_${_kind} PROPERTIES AUTOMOC OFF UNITY_BUILD OFF)
  target_precompile_headers(pictora_pch_${_kind} PRIVATE ${CMAKE_SOURCE_DIR}/cmake/pch_${_kind}.h)
endforeach()
target_link_libraries(pictora_pch_core PUBLIC Qt6::Core)
target_link_libraries(pictora_pch_gui PUBLIC Qt6::Widgets)

# pictora_moc_lean(TARGET): the moc sources of TARGET compile without the
# precompiled header, whose loading costs seconds per compiled file; in folders
# without Q_OBJECT they are empty.
function(pictora_moc_lean target)
  get_target_property(_bin ${target} BINARY_DIR)
  set_source_files_properties(${_bin}/${target}_autogen/mocs_compilation.cpp
    TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()

# pictora_library(NAME DIR deps...): a static library of every source in DIR.
function(pictora_library name dir)
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.h)
  # The program's entry point is not part of any library.
  list(FILTER _src EXCLUDE REGEX "/main\\.cpp$")
  add_library(${name} STATIC ${_src})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARGN})
  get_target_property(_libs ${name} LINK_LIBRARIES)
  if("Qt6::Widgets" IN_LIST _libs)
    target_precompile_headers(${name} REUSE_FROM pictora_pch_gui)
  else()
    target_precompile_headers(${name} REUSE_FROM pictora_pch_core)
  endif()
  pictora_moc_lean(${name})
endfunction()

# pictora_test(NAME DIR deps...): one GoogleTest executable of every source in
# DIR, registered with CTest. Tests run with their own PICTORA_ROOT.
function(pictora_test name dir)
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
  add_executable(${name} ${_src})
  target_link_libraries(${name} PRIVATE pictora_testmain ${ARGN})
  target_precompile_headers(${name} REUSE_FROM pictora_pch_test)
  pictora_moc_lean(${name})
  # Listing a large sanitizer build's tests on a loaded machine takes
  # longer than the default five seconds.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
