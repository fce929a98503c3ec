# Comics: the comic layout model and its editing operations, the panel templates, the export
# adapter, the studio (working copy, canvas, rails, inspectors, lettering), the new comic book
# dialog and the kind's registration.
tessarine_studio_feature(comics DEPENDS fixed_layout story_assist workspace writing_rail illustrations export covers)
target_link_libraries(tessarine_feature_comics PUBLIC tessarine_export)
if(TESSARINE_BUILD_TESTS)
  # The feature's own programs: its tests build without reshuffling the studio's shared ones.
  # Its property and mutation runs take about 20 s in a debug build alone, several times that
  # beside a soak run's load.
  tessarine_add_test(NAME tessarine_comics_tests LABEL unit TIMEOUT 300
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/comic_layout_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/tests/comic_book_editing_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/tests/comic_history_property_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/tests/comic_reading_order_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/tests/comic_panel_templates_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/tests/comic_book_export_adapter_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/tests/comic_fixture_round_trip_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/tests/comic_readers_mutation_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/tests/comic_studio_state_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/tests/comic_story_assist_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/tests/comic_book_actions_test.cpp
    LIBS tessarine_feature_comics)
  # Freed memory is overwritten, so that a read of a container that has gone fails every time.
  set_property(TEST tessarine_comics_tests APPEND PROPERTY ENVIRONMENT MALLOC_PERTURB_=165)
  target_include_directories(tessarine_comics_tests PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_definitions(tessarine_comics_tests PRIVATE
    COMICS_TEST_DATA="${CMAKE_CURRENT_LIST_DIR}/tests/data")
  tessarine_add_test(NAME tessarine_comics_ui_tests LABEL ui
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/comic_reading_order_panel_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/tests/comic_element_painter_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/tests/comic_studio_screen_test.cpp
    LIBS tessarine_feature_comics Qt6::Test)
endif()
