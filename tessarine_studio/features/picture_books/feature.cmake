# Picture books: the element model and its editing operations, the studio's working copy with
# its selection and undo, the write facade, and the studio screen with its canvas, inspector,
# spread rail and dialogs.
tessarine_studio_feature(picture_books DEPENDS fixed_layout story_assist workspace writing_rail illustrations export covers)
# The title bar's actions wrap in the editor library's flow layout.
target_link_libraries(tessarine_feature_picture_books PRIVATE rich_text_editor_view)
if(TESSARINE_BUILD_TESTS)
  # The model is pure code: its own small program, built from its sources without the studio.
  tessarine_add_test(NAME tessarine_picture_books_tests LABEL unit
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/picture_book_layout_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/tests/picture_book_editing_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/tests/picture_book_forms_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/tests/picture_book_studio_model_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/tests/picture_book_assets_model_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/tests/picture_book_tree_pages_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/tests/picture_book_canvas_geometry_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/tests/picture_book_story_assist_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/picture_book_layout.cpp
            ${CMAKE_CURRENT_LIST_DIR}/picture_book_forms.cpp
            ${CMAKE_CURRENT_LIST_DIR}/picture_book_studio_model.cpp
            ${CMAKE_CURRENT_LIST_DIR}/picture_book_assets_model.cpp
            ${CMAKE_CURRENT_LIST_DIR}/picture_book_tree_pages.cpp
            ${CMAKE_CURRENT_LIST_DIR}/picture_book_canvas_geometry.cpp
    LIBS tessarine_feature_story_assist)
  tessarine_add_test(NAME tessarine_picture_books_ui_tests LABEL ui
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/picture_book_views_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/tests/picture_book_canvas_test.cpp
    LIBS tessarine_feature_picture_books Qt6::Test)
endif()
