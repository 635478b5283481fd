# Fuzz targets for the readers of files a player hands the game: DDS textures, settings files,
# input scripts and level files. In a normal build each is a plain program that replays its committed corpus
# (crashers the fuzzer found included) as an ordinary test. scripts/fuzz.sh builds them with
# clang's libFuzzer instead (PELLIX_FUZZ=ON) to look for new inputs.
option(PELLIX_FUZZ "Build the fuzz targets for libFuzzer (clang only; see scripts/fuzz.sh)" OFF)

foreach(target dds settings input_script level)
    set(name fuzz_${target})
    if(PELLIX_FUZZ)
        add_executable(${name} ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/${target}_fuzz.cpp)
        target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    else()
        add_executable(${name} ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/${target}_fuzz.cpp
                               ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/replay_main.cpp)
        add_test(NAME FuzzCorpus.${target}
                 COMMAND ${name} ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/corpus/${target})
        set_tests_properties(FuzzCorpus.${target} PROPERTIES LABELS quick)
    endif()
    target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
    target_compile_options(${name} PRIVATE ${PELLIX_WARNINGS})
    target_link_libraries(${name} PRIVATE pellix_app)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/fuzz)
endforeach()
