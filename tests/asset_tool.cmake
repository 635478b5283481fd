# Tests of the asset tool and of the content it generates link the tool's code and run the tool
# itself; a build without the tool still gets it for them.
if(NOT TARGET assetgen)
    add_subdirectory(${PROJECT_SOURCE_DIR}/tools ${CMAKE_BINARY_DIR}/tools)
endif()
foreach(test asset_tool_test asset_regeneration_test level_assets_test sound_assets_test)
    if(TARGET ${test})
        target_link_libraries(${test} PRIVATE assetgen_lib)
        target_compile_definitions(${test} PRIVATE PELLIX_ASSETGEN="$<TARGET_FILE:assetgen>")
        add_dependencies(${test} assetgen)
    endif()
endforeach()
