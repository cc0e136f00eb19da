# The Debian package: `cmake --build build --target deb` (or scripts/package.sh) writes
# build/sayloft_<version>_amd64.deb with CPack. The version is the project's one version
# (project() in CMakeLists.txt), the same one the windows show.

include(GNUInstallDirs)

install(FILES resources/desktop/sayloft.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES resources/desktop/sayloft.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES resources/desktop/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/sayloft)

# Debian wants the changelog compressed without a time stamp.
configure_file(resources/desktop/changelog "${CMAKE_BINARY_DIR}/packaging/changelog" @ONLY)
add_custom_command(OUTPUT "${CMAKE_BINARY_DIR}/packaging/changelog.gz"
  COMMAND gzip -9nc "${CMAKE_BINARY_DIR}/packaging/changelog" > "${CMAKE_BINARY_DIR}/packaging/changelog.gz"
  DEPENDS "${CMAKE_BINARY_DIR}/packaging/changelog"
  VERBATIM)
add_custom_target(sayloft_changelog ALL DEPENDS "${CMAKE_BINARY_DIR}/packaging/changelog.gz")
install(FILES "${CMAKE_BINARY_DIR}/packaging/changelog.gz" DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/sayloft)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME sayloft)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "Sayloft maintainers")
set(CPACK_PACKAGE_CONTACT "Sayloft maintainers <maintainers@users.noreply.c-seed-e09ef989.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "on-device dictation for the X11 desktop")
set(CPACK_PACKAGE_DESCRIPTION "Hold the talk key, speak and release: Sayloft types your words where you
were typing. Speech is recognised on the computer with PocketSphinx; audio and
text never leave it. Sayloft lives in the system tray, cleans up punctuation,
capitals and spoken corrections, and keeps a list of words to spell your way.")
set(CPACK_PACKAGING_INSTALL_PREFIX "${CMAKE_INSTALL_PREFIX}")
set(CPACK_STRIP_FILES TRUE)
set(CPACK_DEBIAN_FILE_NAME "sayloft_${PROJECT_VERSION}_amd64.deb")
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The shared libraries' packages come from dpkg-shlibdeps; the speech model is data.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "pocketsphinx-en-us")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "packagekit")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
set(CPACK_OUTPUT_FILE_PREFIX "${CMAKE_BINARY_DIR}")
include(CPack)

add_custom_target(deb
  COMMAND "${CMAKE_CPACK_COMMAND}" --config "${CMAKE_BINARY_DIR}/CPackConfig.cmake"
  WORKING_DIRECTORY "${CMAKE_BINARY_DIR}"
  COMMENT "Building sayloft_${PROJECT_VERSION}_amd64.deb"
  VERBATIM)
add_dependencies(deb sayloft sayloft-format sayloft_changelog)
