# What `cmake --install` puts under the prefix: the library, its C header, the CMake package
# (find_package(ravodata) -> ravodata::ravodata) and the pkg-config file ravodata.pc.
include(CMakePackageConfigHelpers)

set(ravodata_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/ravodata)
set(ravodata_pkgconfig_dir ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

install(TARGETS ravodata EXPORT ravodataTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/include/ravodata/ravodata.h
              ${ravodata_generated_include}/ravodata/ravodata_version.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/ravodata)
install(EXPORT ravodataTargets NAMESPACE ravodata:: DESTINATION ${ravodata_cmake_dir})

configure_package_config_file(package/ravodataConfig.cmake.in
                              ${CMAKE_CURRENT_BINARY_DIR}/package/ravodataConfig.cmake
                              INSTALL_DESTINATION ${ravodata_cmake_dir})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/package/ravodataConfigVersion.cmake
                                 VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/package/ravodataConfig.cmake
              ${CMAKE_CURRENT_BINARY_DIR}/package/ravodataConfigVersion.cmake
        DESTINATION ${ravodata_cmake_dir})

# The pkg-config file finds the prefix from its own place, so the installed tree can move.
file(RELATIVE_PATH RAVODATA_PC_PREFIX_FROM_PCDIR /${ravodata_pkgconfig_dir} /)
string(REGEX REPLACE "/$" "" RAVODATA_PC_PREFIX_FROM_PCDIR "${RAVODATA_PC_PREFIX_FROM_PCDIR}")
configure_file(package/ravodata.pc.in ${CMAKE_CURRENT_BINARY_DIR}/package/ravodata.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/package/ravodata.pc DESTINATION ${ravodata_pkgconfig_dir})
