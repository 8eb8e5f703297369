# korvane_test(NAME SOURCES a.cpp b.cpp LIBS lib1 lib2)
# A GoogleTest program; every case is registered with ctest.
function(korvane_test name)
  cmake_parse_arguments(KT "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${KT_SOURCES})
  target_link_libraries(${name} PRIVATE ${KT_LIBS} korvane_testsupport GTest::gmock GTest::gtest GTest::gtest_main)
  # Compiled in rather than set through ctest's environment, so a test program run by hand
  # finds them too.
  target_compile_definitions(${name} PRIVATE KORVANE_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    KORVANE_BINARY_DIR="${CMAKE_BINARY_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
endfunction()

# korvane_test_each(PREFIX LIBS lib1 lib2): one program per *_test.cpp of this folder,
# named PREFIX_<file stem>, so that each module's tests build on their own.
function(korvane_test_each prefix)
  cmake_parse_arguments(KT "" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  foreach(src ${sources})
    get_filename_component(stem ${src} NAME_WE)
    korvane_test(${prefix}_${stem} SOURCES ${src} LIBS ${KT_LIBS})
  endforeach()
endfunction()

# korvane_library(NAME LIBS lib1 lib2): a static library of this folder's *.cpp. A folder
# whose sources are not written yet gives an interface library, so the tree configures.
function(korvane_library name)
  cmake_parse_arguments(KL "" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_link_libraries(${name} PUBLIC ${KL_LIBS})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${KL_LIBS})
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
  endif()
endfunction()
