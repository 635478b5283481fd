# Tests of the sound module link it beside the core.
foreach(test audio_rules_test sound_loader_test audio_system_test)
    if(TARGET ${test})
        target_link_libraries(${test} PRIVATE pellix_audio)
    endif()
endforeach()

# Tests that check a frame allocates nothing bring their own counting operator new; in the shared
# support library it would replace every test's (and the sanitizers' checks of new and delete).
foreach(test audio_system_test audio_feed_test)
    if(TARGET ${test})
        target_sources(${test} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/counting/allocation_count.cpp)
    endif()
endforeach()
