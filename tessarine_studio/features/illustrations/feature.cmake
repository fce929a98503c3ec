# Illustrations: the project's picture library, AI drafts and the visual references (character
# sheets, style bibles) that the comic and picture book studios share. Core and ui only.
tessarine_studio_feature(illustrations)
# Chips wrap in the editor library's flow layout.
target_link_libraries(tessarine_feature_illustrations PRIVATE rich_text_editor_view)
if(TESSARINE_BUILD_TESTS)
  # The texts and lists are pure code: their own small program.
  tessarine_add_test(NAME tessarine_illustrations_tests LABEL unit
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/illustration_texts_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/illustration_texts.cpp
    LIBS tessarine_core Qt6::Gui)
  tessarine_add_test(NAME tessarine_illustrations_ui_tests LABEL ui
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/illustration_views_test.cpp
    LIBS tessarine_feature_illustrations Qt6::Test)
endif()
