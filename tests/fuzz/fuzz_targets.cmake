# libFuzzer targets, one executable per tests/fuzz/fuzz_*.cc, built when
# TARVEK_FUZZ is on. libFuzzer comes with clang only, so the whole build must
# use it: configure with -DCMAKE_CXX_COMPILER=clang++ (fuzz.sh does).
#
# Everything built so far in this project (the core library, the programs,
# the tests when enabled) gets coverage instrumentation and the address and
# undefined-behaviour checks; the fuzz executables link the fuzzer's main.
# A sanitizer report aborts instead of going on, so that libFuzzer records
# the input.

if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "TARVEK_FUZZ needs clang (libFuzzer): configure with -DCMAKE_CXX_COMPILER=clang++, "
                      "found ${CMAKE_CXX_COMPILER_ID} ${CMAKE_CXX_COMPILER}")
endif()

set(TARVEK_FUZZ_CHECKS -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)

get_property(tarvek_existing_targets DIRECTORY PROPERTY BUILDSYSTEM_TARGETS)
foreach(t ${tarvek_existing_targets})
  get_target_property(t_type ${t} TYPE)
  if(t_type STREQUAL "STATIC_LIBRARY" OR t_type STREQUAL "EXECUTABLE")
    target_compile_options(${t} PRIVATE -fsanitize=fuzzer-no-link ${TARVEK_FUZZ_CHECKS})
  endif()
  if(t_type STREQUAL "EXECUTABLE")
    target_link_options(${t} PRIVATE -fsanitize=address,undefined)
  endif()
endforeach()

file(GLOB TARVEK_FUZZ_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/fuzz/fuzz_*.cc)
set(TARVEK_FUZZ_TARGETS)
foreach(src ${TARVEK_FUZZ_SOURCES})
  get_filename_component(name ${src} NAME_WE)
  add_executable(${name} ${src})
  target_link_libraries(${name} PRIVATE tarvek_core)
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer ${TARVEK_FUZZ_CHECKS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  list(APPEND TARVEK_FUZZ_TARGETS ${name})
endforeach()

# `cmake --build DIR --target fuzz_targets` builds the fuzzers alone.
add_custom_target(fuzz_targets DEPENDS ${TARVEK_FUZZ_TARGETS})
