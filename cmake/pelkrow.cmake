# Shared compile settings for every target of the shell.
add_library(pelkrow_options INTERFACE)
target_compile_options(pelkrow_options INTERFACE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
target_compile_definitions(pelkrow_options INTERFACE
  BOOST_ASIO_NO_DEPRECATED
  BOOST_BEAST_USE_STD_STRING_VIEW
  BOOST_JSON_NO_LIB BOOST_URL_NO_LIB BOOST_CONTAINER_NO_LIB)
target_include_directories(pelkrow_options INTERFACE ${PROJECT_SOURCE_DIR})
target_link_libraries(pelkrow_options INTERFACE Boost::boost Threads::Threads)

# Every GoogleTest suite, for the sanitizer build that runs them all.
if(PELKROW_BUILD_TESTS)
  add_custom_target(pelkrow_test_suites)
endif()

# pelkrow_test(NAME SOURCES... LIBS ...): one GoogleTest executable registered with ctest.
function(pelkrow_test name)
  if(NOT PELKROW_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;PROPERTIES" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main pelkrow_options)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${T_PROPERTIES})
  add_dependencies(pelkrow_test_suites ${name})
endfunction()
