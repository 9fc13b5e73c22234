# GoogleTest from Debian's sources, built by the cross compiler; every test case
# becomes a CTest test that runs under wine64 (the toolchain's emulator).
enable_testing()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL)
include(GoogleTest)

# lk_add_gtest(<target> <sources...>): a console test program linked with the
# program's code; its label is the name of the tests/ folder it lives in.
function(lk_add_gtest target)
  add_executable(${target} ${ARGN})
  target_link_libraries(${target} PRIVATE larkspan_core gtest gtest_main)
  get_filename_component(label "${CMAKE_CURRENT_SOURCE_DIR}" NAME)
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    NO_PRETTY_VALUES
    PROPERTIES LABELS "${label}" TIMEOUT 120)
endfunction()
