# Where the screens' buttons are in a window of a given size, for scripts/idle_cpu.sh: it uses the
# tests' own screen layout, so its clicks meet the buttons. Not a test itself.
add_executable(screen_clicks ${CMAKE_CURRENT_SOURCE_DIR}/idle/screen_clicks.cpp)
target_compile_options(screen_clicks PRIVATE ${PELLIX_WARNINGS})
target_link_libraries(screen_clicks PRIVATE pellix_test_support)
set_target_properties(screen_clicks PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
