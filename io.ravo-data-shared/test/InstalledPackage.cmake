# Builds a C host outside the tree against the installed package and runs it on a sample
# acquisition. cmake -DSTEP=<step> -DWORK=<folder> ... -P InstalledPackage.cmake, where STEP is
#   install       install BUILD_DIR into WORK/prefix and write the sample with SAMPLE_WRITER;
#   find_package  configure and build HOST_SOURCE with CMake's find_package, then run the host;
#   pkg_config    compile HOST_SOURCE/host.c with the flags pkg-config gives, then run the host.
# SANITIZE (the library's sanitizers) is given to the host's compiler too.
cmake_minimum_required(VERSION 3.25)

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result EQUAL 0)
    string(REPLACE ";" " " command "${ARGN}")
    message(FATAL_ERROR "${command}\nfailed (${result}):\n${out}\n${err}")
  endif()
  set(run_output "${out}" PARENT_SCOPE)
endfunction()

set(prefix ${WORK}/prefix)
set(sample ${WORK}/sample)
set(host_flags -std=c99 -Wall -Wextra -pedantic -Werror)
if(SANITIZE)
  list(APPEND host_flags -fsanitize=${SANITIZE})
endif()

function(run_host host)
  run(${CMAKE_COMMAND} -E env LD_LIBRARY_PATH=${prefix}/${LIBDIR} ${host} ${sample}/frames
      ${sample}/spectra)
  message(STATUS "${run_output}")
  if(NOT run_output MATCHES "^ravodata ${EXPECTED_VERSION}\nframe 1: [1-9][0-9]* peaks")
    message(FATAL_ERROR "unexpected output of the host:\n${run_output}")
  endif()
endfunction()

if(STEP STREQUAL "install")
  file(REMOVE_RECURSE ${WORK})
  run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
  foreach(file include/ravodata/ravodata.h include/ravodata/ravodata_version.h
               ${LIBDIR}/cmake/ravodata/ravodataConfig.cmake
               ${LIBDIR}/cmake/ravodata/ravodataConfigVersion.cmake
               ${LIBDIR}/pkgconfig/ravodata.pc)
    if(NOT EXISTS ${prefix}/${file})
      message(FATAL_ERROR "not installed: ${file}")
    endif()
  endforeach()
  run(${SAMPLE_WRITER} ${sample})
elseif(STEP STREQUAL "find_package")
  string(REPLACE ";" " " flags "${host_flags}")
  run(${CMAKE_COMMAND} -S ${HOST_SOURCE} -B ${WORK}/find-package-host -DCMAKE_PREFIX_PATH=${prefix}
      -DCMAKE_C_COMPILER=${C_COMPILER} -DCMAKE_C_FLAGS=${flags}
      -DEXPECTED_VERSION=${EXPECTED_VERSION})
  run(${CMAKE_COMMAND} --build ${WORK}/find-package-host)
  run_host(${WORK}/find-package-host/host)
elseif(STEP STREQUAL "pkg_config")
  set(pkg_config ${CMAKE_COMMAND} -E env PKG_CONFIG_PATH=${prefix}/${LIBDIR}/pkgconfig
      ${PKG_CONFIG})
  run(${pkg_config} --modversion ravodata)
  string(STRIP "${run_output}" version)
  if(NOT version STREQUAL EXPECTED_VERSION)
    message(FATAL_ERROR "pkg-config gives version ${version}, not ${EXPECTED_VERSION}")
  endif()
  run(${pkg_config} --cflags --libs ravodata)
  separate_arguments(pc_flags UNIX_COMMAND "${run_output}")
  run(${C_COMPILER} ${host_flags} ${HOST_SOURCE}/host.c ${pc_flags} -o ${WORK}/pkg-config-host)
  run_host(${WORK}/pkg-config-host)
else()
  message(FATAL_ERROR "unknown STEP '${STEP}'")
endif()
