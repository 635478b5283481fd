# Tests of the sound module link it beside the core.
foreach(test audio_rules_test sound_loader_test audio_system_test)
    if(TARGET ${test})
        target_link_libraries(${test} PRIVATE pellix_audio)
    endif()
endforeach()
