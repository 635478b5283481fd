# The installed game: games/tobolt-pellix, its files in share/tobolt-pellix, and what a desktop needs to
# show it (menu entry, icons, AppStream data, man page). `cmake --install` and the Debian package use it.
install(PROGRAMS $<TARGET_FILE:pellix> DESTINATION ${PELLIX_INSTALL_GAMEDIR} RENAME tobolt-pellix)
# install(PROGRAMS) is not stripped by `--strip` or CPack on its own; the package wants no debugging symbols.
install(CODE "if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_STRIP}\" \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${PELLIX_INSTALL_GAMEDIR}/tobolt-pellix\")
endif()")
# The fonts' licences go with them; the READMEs are for whoever edits the sources.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/${PELLIX_DATA_NAME}
        PATTERN README.md EXCLUDE)

set(PELLIX_APP_ID org.orrindel.ToboltPellix)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/${PELLIX_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
configure_file(${PROJECT_SOURCE_DIR}/packaging/${PELLIX_APP_ID}.metainfo.xml
               ${CMAKE_BINARY_DIR}/packaging/${PELLIX_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/${PELLIX_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/packaging/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
configure_file(${PROJECT_SOURCE_DIR}/packaging/tobolt-pellix.6.in ${CMAKE_BINARY_DIR}/packaging/tobolt-pellix.6 @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog ${CMAKE_BINARY_DIR}/packaging/changelog COPYONLY)
# Man pages and the changelog go compressed, as Debian has them; -n keeps names and times out, so a
# rebuild makes the same bytes.
execute_process(COMMAND gzip -9nkf ${CMAKE_BINARY_DIR}/packaging/tobolt-pellix.6 ${CMAKE_BINARY_DIR}/packaging/changelog
                RESULT_VARIABLE pellix_gzip_status)
if(NOT pellix_gzip_status EQUAL 0)
    message(FATAL_ERROR "gzip could not compress the man page and the changelog")
endif()
install(FILES ${CMAKE_BINARY_DIR}/packaging/tobolt-pellix.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${CMAKE_BINARY_DIR}/packaging/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tobolt-pellix)
# Debian's machine-readable copyright file: the game and every font it ships, with their licences.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tobolt-pellix)

# cpack -G DEB (scripts/package.sh): tobolt-pellix_<version>_amd64.deb, its dependencies found by
# dpkg-shlibdeps from what the executable links.
set(CPACK_PACKAGE_NAME tobolt-pellix)
set(CPACK_PACKAGE_VENDOR Orrindel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "first-person escape from a collapsing cave")
set(CPACK_PACKAGE_DESCRIPTION "Tobolt Pellix is a first-person escape from a collapsing cave: 180 seconds to
walk the flame-lit cave, find its two keys and reach the door, while a tremor
shakes the rock every 20 seconds. Needs OpenGL 4.3 (Mesa's software renderer
will do).")
set(CPACK_PACKAGE_CONTACT "Orrindel <games@orrindel.org>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The software renderer, for machines without a graphics card's own driver.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgl1-mesa-dri")
# Only video capture (--record_video) runs ffmpeg.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "ffmpeg")
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
include(CPack)
