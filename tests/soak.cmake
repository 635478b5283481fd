# The chaos script writer of scripts/soak.sh; it uses the tests' own screen layout, so its clicks
# meet the buttons in any window size. Not a test itself: the soak runs for many minutes.
add_executable(chaos_script ${CMAKE_CURRENT_SOURCE_DIR}/soak/chaos_script.cpp)
target_compile_options(chaos_script PRIVATE ${PELLIX_WARNINGS})
target_link_libraries(chaos_script PRIVATE pellix_test_support)
set_target_properties(chaos_script PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
