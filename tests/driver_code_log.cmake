# The test that a run builds no driver code during play preloads a library that logs each shader
# variant the driver compiles. A sanitizer build cannot preload it (the sanitizer runtime must come
# first): the test skips there.
if(NOT PELLIX_SANITIZE AND NOT PELLIX_SANITIZE_THREADS)
    add_library(pellix_driver_code_log MODULE ${CMAKE_CURRENT_SOURCE_DIR}/driver_code_log/driver_code_log.cpp)
    target_compile_options(pellix_driver_code_log PRIVATE ${PELLIX_WARNINGS})
    target_link_libraries(pellix_driver_code_log PRIVATE ${CMAKE_DL_LIBS})
    set_target_properties(pellix_driver_code_log PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    add_dependencies(shader_variants_e2e_test pellix_driver_code_log)
    target_compile_definitions(shader_variants_e2e_test
        PRIVATE PELLIX_DRIVER_CODE_LOG_LIBRARY="$<TARGET_FILE:pellix_driver_code_log>")
endif()
