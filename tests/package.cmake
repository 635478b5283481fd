# The Debian package test: it runs cpack on this build, unpacks the package and runs the unpacked
# game, logging every file it opens through a preloaded library. A sanitizer build makes no package
# worth testing (and the sanitizer runtime must come first, before any preload).
if(NOT PELLIX_SANITIZE)
    add_library(pellix_open_log MODULE ${CMAKE_CURRENT_SOURCE_DIR}/open_log/open_log.cpp)
    target_compile_options(pellix_open_log PRIVATE ${PELLIX_WARNINGS})
    target_link_libraries(pellix_open_log PRIVATE ${CMAKE_DL_LIBS})
    set_target_properties(pellix_open_log PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    add_dependencies(package_e2e_test pellix_open_log)
    target_compile_definitions(package_e2e_test PRIVATE PELLIX_OPEN_LOG="$<TARGET_FILE:pellix_open_log>"
        PELLIX_CPACK_CONFIG="${CMAKE_BINARY_DIR}/CPackConfig.cmake")
endif()
