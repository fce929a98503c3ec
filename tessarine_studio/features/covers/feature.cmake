# Covers: the Cover Designer (its editing model, canvas, inspector, layers, templates and dialog)
# and the prose cover flow that designs, previews and saves a prose book's print cover.
tessarine_studio_feature(covers DEPENDS export fixed_layout)
target_link_libraries(tessarine_feature_covers PUBLIC tessarine_export Qt6::Pdf)
if(TESSARINE_BUILD_TESTS)
  # The feature's own program: its tests build without reshuffling the studio's shared ones.
  tessarine_add_test(NAME tessarine_covers_tests LABEL unit
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/cover_composer_controller_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/tests/cover_canvas_geometry_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/tests/prose_cover_service_test.cpp
    LIBS tessarine_feature_covers)
  target_include_directories(tessarine_covers_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
  target_compile_definitions(tessarine_covers_tests PRIVATE COVERS_TEST_DATA="${CMAKE_CURRENT_LIST_DIR}/tests/data")
  tessarine_add_test(NAME tessarine_covers_ui_tests LABEL ui
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/cover_composer_dialog_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/tests/cover_composer_canvas_test.cpp
    LIBS tessarine_feature_covers Qt6::Test)
  target_include_directories(tessarine_covers_ui_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
endif()
