# Fixed-layout foundations shared by comics, picture books and covers: frames as fractions of
# their parent, the lenient number readers, the bounded undo history, reading order, the
# autosave, the recovery store and the close path.
tessarine_studio_feature(fixed_layout)
# The outputs' rules read the writers' findings and the stored cover design.
target_link_libraries(tessarine_feature_fixed_layout PUBLIC tessarine_export)
if(TESSARINE_BUILD_TESTS)
  # Pure code: its own small program, linked without the studio.
  tessarine_add_test(NAME tessarine_fixed_layout_tests LABEL unit
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/normalized_rect_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/tests/layout_history_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/tests/reading_order_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/tests/layout_autosave_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/tests/layout_recovery_store_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/tests/fixed_layout_outputs_test.cpp
    LIBS tessarine_feature_fixed_layout)
  tessarine_add_test(NAME tessarine_fixed_layout_ui_tests LABEL ui
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/layout_editor_close_test.cpp
    LIBS tessarine_feature_fixed_layout)
endif()
