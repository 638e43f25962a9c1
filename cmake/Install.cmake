# Installing Stunt Drive as a desktop application (cmake --install, make install PREFIX=...) and its
# Debian package (cpack -G DEB). The installed game finds its content in ../share/stuntdrive beside
# its executable (app/Options.cpp), so the tree can go under any prefix.
include(GNUInstallDirs)

# The version --version prints, and the man page and the package carry.
target_compile_definitions(sd_app PRIVATE SD_VERSION="${PROJECT_VERSION}")

install(TARGETS stuntdrive RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/content/ DESTINATION ${CMAKE_INSTALL_DATADIR}/stuntdrive
        PATTERN "README.md" EXCLUDE)
install(FILES ${CMAKE_SOURCE_DIR}/stuntdrive.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/org.stuntdrive.StuntDrive.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 16 24 32 48 64 128 256 512)
  install(FILES ${CMAKE_SOURCE_DIR}/content/icons/hicolor/${size}x${size}/apps/stuntdrive.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/content/icons/stuntdrive.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# The man page, made from --help and --version by help2man whenever the game is built.
find_program(SD_HELP2MAN help2man)
if(NOT SD_HELP2MAN)
  message(FATAL_ERROR "help2man is needed for the man page: run tools/install-deps")
endif()
set(SD_MANPAGE ${CMAKE_BINARY_DIR}/stuntdrive.6)
add_custom_command(OUTPUT ${SD_MANPAGE}
  COMMAND ${CMAKE_COMMAND} -E env SDL_VIDEODRIVER=dummy ASAN_OPTIONS=detect_leaks=0
          ${SD_HELP2MAN} --no-info --no-discard-stderr --section=6 --source="Stunt Drive ${PROJECT_VERSION}"
          --name="a 3D stunt-driving game" --output=${SD_MANPAGE} $<TARGET_FILE:stuntdrive>
  DEPENDS stuntdrive
  COMMENT "Writing the man page stuntdrive.6 from --help")
add_custom_target(manpage ALL DEPENDS ${SD_MANPAGE})
install(FILES ${SD_MANPAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

# The Debian package: stuntdrive_VERSION_ARCH.deb, with the shared libraries it needs found by
# dpkg-shlibdeps (SDL2, SDL2_mixer, libepoxy, Bullet, SQLite, stb...).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME stuntdrive)
set(CPACK_PACKAGE_VENDOR "Stunt Drive")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "3D stunt-driving game")
set(CPACK_PACKAGE_DESCRIPTION "Drive a physics-simulated car through the checkpoints of ten levels of ramps and jumps before the clock runs out; six vehicles, a free-roam park, keyboard, mouse and gamepad controls.")
set(CPACK_PACKAGE_CONTACT "Stunt Drive developers <dev@stuntdrive.invalid>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The OpenGL driver is loaded at run time, so dpkg-shlibdeps cannot see it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libgl1, libgl1-mesa-dri | libgl1-amber-dri")
set(CPACK_DEBIAN_COMPRESSION_TYPE gzip)  # quick to make in CI; the package is small either way
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR}/package)
include(CPack)
