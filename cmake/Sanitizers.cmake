# Sanitizer builds, each in its own build folder (see the Makefile):
# PICTORA_FUZZ  clang with libFuzzer, ASan and UBSan; builds the fuzz targets.
# PICTORA_ASAN  ASan and UBSan for the whole program and its tests.
option(PICTORA_FUZZ "Build the libFuzzer targets (clang)" OFF)
option(PICTORA_ASAN "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

if(PICTORA_FUZZ OR PICTORA_ASAN)
  # Any finding stops the run, so that a fuzzer or a test sees it as a crash.
  set(_san address,undefined)
  if(PICTORA_FUZZ)
    add_compile_options(-fsanitize=fuzzer-no-link)
  endif()
  add_compile_options(-fsanitize=${_san} -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${_san})
endif()

# GCC's bounds warning misreads the instrumented code: reads of a checked
# QByteArray are reported against Qt's one-byte shared empty array.
if(PICTORA_ASAN AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(-Wno-array-bounds)
endif()
