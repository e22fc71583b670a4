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

# weftline_tests(<module target> [DEPS <targets>...])
# Builds <module>_tests from tests/*.cpp when there are any and registers every case with CTest.
function(weftline_tests target)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  if(NOT BUILD_TESTING)
    return()
  endif()
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(NOT tests)
    return()
  endif()
  add_executable(${target}_tests ${tests})
  target_include_directories(${target}_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests)
  target_link_libraries(${target}_tests PRIVATE ${target} ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  gtest_discover_tests(${target}_tests DISCOVERY_TIMEOUT 120 PROPERTIES TIMEOUT 600)
endfunction()

# weftline_display_tests(<module target> [DEPS <targets>...])
# Builds <module>_display_tests from tests/display/*.cpp: tests that need an X display. They carry
# the CTest label "display" (ctest -L display) and fail, never skip, when no display is reachable;
# scripts/test starts Xvfb for them. They hold the resource lock "x_display" so that no two run at
# once: windows read back from the screen must not be covered by another test's window.
function(weftline_display_tests target)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/display/*.cpp)
  if(NOT tests)
    return()
  endif()
  add_executable(${target}_display_tests ${tests})
  target_include_directories(${target}_display_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests/display)
  target_link_libraries(${target}_display_tests PRIVATE ${target} ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  gtest_discover_tests(${target}_display_tests DISCOVERY_TIMEOUT 120 PROPERTIES TIMEOUT 600 LABELS display
                       RESOURCE_LOCK x_display)
endfunction()
