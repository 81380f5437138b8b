# The install rules and the Debian package (cpack -G DEB) made from them. The engine installs as a library:
# libkestrova.a with the GL loader's library, its headers under include/kestrova/ in the source tree's layout
# (with the loader's header beside them), and a package configuration with the target Kestrova::engine.
# The programs and tools go with their data into one folder, lib/kestrova/, since every data path resolves
# against the executable's folder; bin/ holds links to them, and the kernel's /proc/self/exe names the
# link's target, so that a program started through its link still finds dt/ beside itself.
include(CMakePackageConfigHelpers)

set(KESTROVA_INSTALL_PROGRAM_DIR lib/kestrova CACHE STRING
    "Folder under the prefix for the programs, the tools and their data (dt/)")
set(KESTROVA_INSTALL_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Kestrova)

# The engine and what its interface names: the platform target and the loader it links.
set_target_properties(kestrova_platform PROPERTIES EXPORT_NAME platform)
set_target_properties(kestrova_glad PROPERTIES EXPORT_NAME glad)
install(TARGETS kestrova kestrova_platform kestrova_glad EXPORT KestrovaTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/app ${PROJECT_SOURCE_DIR}/data ${PROJECT_SOURCE_DIR}/model
                  ${PROJECT_SOURCE_DIR}/builder ${PROJECT_SOURCE_DIR}/render
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/kestrova FILES_MATCHING PATTERN "*.h")
install(DIRECTORY ${GLAD_DIR}/include/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/kestrova)

install(EXPORT KestrovaTargets NAMESPACE Kestrova:: DESTINATION ${KESTROVA_INSTALL_CMAKE_DIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/KestrovaConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/KestrovaConfig.cmake
                              INSTALL_DESTINATION ${KESTROVA_INSTALL_CMAKE_DIR}
                              PATH_VARS KESTROVA_INSTALL_PROGRAM_DIR)
# 0.x: a minor version may change the interface.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/KestrovaConfigVersion.cmake
                                 COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/KestrovaConfig.cmake ${PROJECT_BINARY_DIR}/KestrovaConfigVersion.cmake
        DESTINATION ${KESTROVA_INSTALL_CMAKE_DIR})

# The programs, the model author's tools and the data they all read.
set(INSTALLED_PROGRAMS kestrova_tolvan kestrova_brennick)
if(KESTROVA_BUILD_TOOLS)
  list(APPEND INSTALLED_PROGRAMS kestrova_view modelcheck)
endif()
install(TARGETS ${INSTALLED_PROGRAMS} RUNTIME DESTINATION ${KESTROVA_INSTALL_PROGRAM_DIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/dt DESTINATION ${KESTROVA_INSTALL_PROGRAM_DIR})
# Relative links, so that the tree works wherever it is unpacked (dpkg -x, a moved prefix).
file(RELATIVE_PATH PROGRAM_DIR_FROM_BIN /${CMAKE_INSTALL_BINDIR} /${KESTROVA_INSTALL_PROGRAM_DIR})
foreach(program ${INSTALLED_PROGRAMS})
  install(CODE "
    set(link \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${program}\")
    message(STATUS \"Installing: \${link}\")
    file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    file(CREATE_LINK ${PROGRAM_DIR_FROM_BIN}/${program} \"\${link}\" SYMBOLIC)
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${link}\")")
endforeach()

# The Debian package: the same tree under /usr (links in /usr/bin, the rest in /usr/lib/kestrova).
set(CPACK_PACKAGE_NAME kestrova)
set(CPACK_PACKAGE_VENDOR "Kestrova")
set(CPACK_PACKAGE_CONTACT "Kestrova developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "real-time 3D engine, with a viewer and a checker for its model files")
set(CPACK_PACKAGE_DESCRIPTION "The programs kestrova_tolvan and kestrova_brennick, the model viewer kestrova_view \
and modelcheck, with their shaders and models; and the engine as a static library with its headers and a \
CMake package configuration (find_package(Kestrova), target Kestrova::engine).")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # kestrova_<version>_<arch>.deb
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
# The libraries the programs link, with the versions their symbols need, as dpkg-shlibdeps reads them off
# the binaries; and libgl1, which GLFW opens at run time for the context, so that no binary names it.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libgl1")
# What building against the engine needs (find_package(Kestrova) finds GLFW's and stb's own packages), but
# the programs do not: installed by default, left out with --no-install-recommends for the programs alone.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libglfw3-dev, libstb-dev, pkg-config, cmake, g++")
configure_file(${CMAKE_CURRENT_LIST_DIR}/postrm.in ${PROJECT_BINARY_DIR}/debian/postrm @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_BINARY_DIR}/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
