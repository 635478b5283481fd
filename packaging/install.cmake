# The installed game: bin/tobolt-pellix, its files in share/tobolt-pellix, and what a desktop needs to
# show it (menu entry, icons, AppStream data, man page). `cmake --install` and the Debian package use it.
install(PROGRAMS $<TARGET_FILE:pellix> DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME tobolt-pellix)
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
install(FILES ${CMAKE_BINARY_DIR}/packaging/tobolt-pellix.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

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
