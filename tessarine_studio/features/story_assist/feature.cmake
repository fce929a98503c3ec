# Story assist: pasted scripts and manuscripts to proposed comic or picture-book pages (the beat
# parser, the layout engine, the run's state and the conversion of accepted pages), the source
# and review dialogs. The comic and picture book studios open it.
tessarine_studio_feature(story_assist DEPENDS fixed_layout)
if(TESSARINE_BUILD_TESTS)
  tessarine_add_test(NAME tessarine_story_assist_tests LABEL unit
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/story_beat_parser_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/tests/layout_suggestion_engine_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/tests/layout_proposal_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/tests/story_assist_provider_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/tests/story_assist_accept_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/tests/story_beat_parser_node_check_test.cpp
    LIBS tessarine_feature_story_assist)
  tessarine_add_test(NAME tessarine_story_assist_ui_tests LABEL ui
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/story_assist_dialog_test.cpp
    LIBS tessarine_feature_story_assist Qt6::Test)
endif()
