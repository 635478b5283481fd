# Prints what proving caves costs, stage by stage, for docs/performance.md. Not a test itself: a
# hundred seeds take minutes.
add_executable(cave_proof_benchmark ${CMAKE_CURRENT_SOURCE_DIR}/proof/cave_proof_benchmark.cpp)
target_compile_options(cave_proof_benchmark PRIVATE ${PELLIX_WARNINGS})
target_link_libraries(cave_proof_benchmark PRIVATE pellix_test_support)
set_target_properties(cave_proof_benchmark PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
