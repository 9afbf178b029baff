# quorvel_add_gtest(NAME SOURCES a.cpp b.cpp LIBS lib1 lib2)
# Builds one GoogleTest executable and registers its cases with CTest.
function(quorvel_add_gtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  find_package(GTest REQUIRED)
  include(GoogleTest)
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE QUORVEL_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data"
                                             QUORVEL_BINARY_DIR="${CMAKE_BINARY_DIR}")
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

# quorvel_add_bench(NAME SOURCES a.cpp LIBS lib1)
function(quorvel_add_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main)
endfunction()

# quorvel_add_gtest_dir(PREFIX [DIR folder] LIBS lib1 lib2)
# One test executable per "*_test.cpp" file of the calling folder (or of
# DIR), named PREFIX_<stem>, so a folder's tests build and fail independently.
function(quorvel_add_gtest_dir prefix)
  cmake_parse_arguments(ARG "" "DIR" "LIBS;EXTRA_SOURCES" ${ARGN})
  if(NOT ARG_DIR)
    set(ARG_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  file(GLOB test_files CONFIGURE_DEPENDS ${ARG_DIR}/*_test.cpp)
  foreach(f ${test_files})
    get_filename_component(stem ${f} NAME_WE)
    string(REGEX REPLACE "_test$" "" stem ${stem})
    quorvel_add_gtest(${prefix}_${stem} SOURCES ${f} ${ARG_EXTRA_SOURCES} LIBS ${ARG_LIBS})
    target_include_directories(${prefix}_${stem} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  endforeach()
endfunction()
