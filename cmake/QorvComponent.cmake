# Helpers that give every component the same shape:
#   <folder>/include/...      public headers
#   <folder>/src/**.cpp       sources (and internal headers)
#   <folder>/test/*.cpp       GoogleTest cases, linked into one test program per component

# clang's -Wconversion also warns of sign changes, which g++'s does not.
set(QORV_WARNINGS -Wall -Wextra -Wshadow -Wconversion $<$<COMPILE_LANGUAGE:CXX>:-Wold-style-cast>
                  $<$<CXX_COMPILER_ID:Clang>:-Wno-sign-conversion>)
if(QORV_WARNINGS_AS_ERRORS)
  list(APPEND QORV_WARNINGS -Werror)
endif()

# libFuzzer builds instrument all our code for coverage, under AddressSanitizer and
# UndefinedBehaviorSanitizer; only the fuzz targets link the fuzzer itself.
if(QORV_LIBFUZZER)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang" OR NOT CMAKE_C_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "QORV_LIBFUZZER needs clang: configure with CC=clang CXX=clang++")
  endif()
  set(QORV_SANITIZE address,undefined)
endif()

function(qorv_apply_build_flags target)
  target_compile_options(${target} PRIVATE ${QORV_WARNINGS})
  if(QORV_LIBFUZZER)
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link)
  endif()
  if(QORV_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=${QORV_SANITIZE} -fno-omit-frame-pointer
                                             -fno-sanitize-recover=all)
    target_link_options(${target} PRIVATE -fsanitize=${QORV_SANITIZE})
  endif()
endfunction()

# qorv_add_component(<name> [PUBLIC_DEPS ...] [PRIVATE_DEPS ...])
# Creates the static library qorv_<name> with alias qorv::<name> from the sources under src/.
# Every component is linked into the one shared library that hosts load.
function(qorv_add_component name)
  cmake_parse_arguments(ARG "" "" "PUBLIC_DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp)
  set(target qorv_${name})
  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include
                                         PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
    target_link_libraries(${target} PUBLIC ${ARG_PUBLIC_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
    qorv_apply_build_flags(${target})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR}/include)
    target_link_libraries(${target} INTERFACE ${ARG_PUBLIC_DEPS} ${ARG_PRIVATE_DEPS})
  endif()
  add_library(qorv::${name} ALIAS ${target})
  set_property(GLOBAL APPEND PROPERTY QORV_COMPONENT_TARGETS ${target})
  set(QORV_CURRENT_COMPONENT ${target} PARENT_SCOPE)
endfunction()

# qorv_add_component_tests(<name> [DEPS ...])
# Builds test/*.cpp of the current folder into qorv_<name>_tests and registers each case with ctest.
function(qorv_add_component_tests name)
  if(NOT QORV_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/test/*.cpp)
  if(NOT test_sources)
    return()
  endif()
  set(target qorv_${name}_tests)
  add_executable(${target} ${test_sources})
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/test
                                               ${CMAKE_CURRENT_SOURCE_DIR}/src)
  target_link_libraries(${target} PRIVATE qorv::${name} ${ARG_DEPS} GTest::gmock GTest::gtest_main)
  qorv_apply_build_flags(${target})
  # Stack traces name test functions: keep them visible to the symboliser.
  set_target_properties(${target} PROPERTIES ENABLE_EXPORTS ON)
  gtest_discover_tests(${target} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
                       DISCOVERY_TIMEOUT 60 TEST_PREFIX "${name}."
                       PROPERTIES LABELS ${name})
endfunction()
