# One library target per module folder: sources under src/, public headers under include/,
# tests under tests/ (one executable per module, run through CTest).

# weftline_module(<target> [DEPS <targets>...] [PRIVATE_DEPS <targets>...])
function(weftline_module target)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp)
  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include
                                         PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
    target_link_libraries(${target} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR}/include)
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# weftline_test_program(<executable>)
# Test sources cost most of the build: each parses GoogleTest and GoogleMock (longer than the
# test itself takes to compile) and expands hundreds of assertion macros. They parse the two
# once per program, from a precompiled header, and compile at -Og: the code under test keeps
# the build's own optimisation in its libraries, only the test bodies are built for speed of
# compiling (about 2.5 times faster than at -O2).
function(weftline_test_program target)
  target_compile_options(${target} PRIVATE -Og)
  target_precompile_headers(${target} PRIVATE <gtest/gtest.h> <gmock/gmock.h>)
endfunction()

# weftline_module_tests(<module target> <suffix> <folder> <deps> [discover options...])
# Builds <module><suffix> from <folder>/*.cpp when there are any (and tests are on), linked
# against the module, <deps> (a list) and GoogleTest, and registers every case with CTest.
function(weftline_module_tests target suffix folder deps)
  if(NOT BUILD_TESTING)
    return()
  endif()
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  if(NOT tests)
    return()
  endif()
  set(program ${target}${suffix})
  add_executable(${program} ${tests})
  weftline_test_program(${program})
  target_include_directories(${program} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/${folder})
  target_link_libraries(${program} PRIVATE ${target} ${deps} GTest::gtest GTest::gmock
                        GTest::gtest_main Threads::Threads)
  gtest_discover_tests(${program} DISCOVERY_TIMEOUT 120 PROPERTIES TIMEOUT 600 ${ARGN})
endfunction()

# weftline_tests(<module target> [DEPS <targets>...])
# Builds <module>_tests from tests/*.cpp.
function(weftline_tests target)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  weftline_module_tests(${target} _tests tests "${ARG_DEPS}")
endfunction()

# weftline_display_tests(<module target> [DEPS <targets>...])
# Builds <module>_display_tests from tests/display/*.cpp: tests that need an X display. They carry
# the CTest label "display" (ctest -L display) and fail, never skip, when no display is reachable;
# scripts/test starts Xvfb for them. They hold the resource lock "x_display" so that no two run at
# once: windows read back from the screen must not be covered by another test's window.
function(weftline_display_tests target)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  weftline_module_tests(${target} _display_tests tests/display "${ARG_DEPS}" LABELS display
                        RESOURCE_LOCK x_display)
endfunction()
