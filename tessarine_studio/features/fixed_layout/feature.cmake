# Fixed-layout foundations shared by comics, picture books and covers: frames as fractions of
# their parent, the lenient number readers, the bounded undo history and reading order.
tessarine_studio_feature(fixed_layout)
if(TESSARINE_BUILD_TESTS)
  # Pure code: its own small program, linked without the studio.
  tessarine_add_test(NAME tessarine_fixed_layout_tests LABEL unit
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/normalized_rect_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/tests/layout_history_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/tests/reading_order_test.cpp
    LIBS tessarine_feature_fixed_layout)
endif()
