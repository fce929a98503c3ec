# The timeline planner. The coordinate, colour, layout and compatibility files use no widgets.
list(APPEND APP_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/timeline_operations.cpp
  ${CMAKE_CURRENT_LIST_DIR}/timeline_coordinate.cpp
  ${CMAKE_CURRENT_LIST_DIR}/timeline_event_label.cpp
  ${CMAKE_CURRENT_LIST_DIR}/timeline_colors.cpp
  ${CMAKE_CURRENT_LIST_DIR}/timeline_layout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/timeline_compatibility.cpp
  ${CMAKE_CURRENT_LIST_DIR}/timeline_validation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/timeline_provider.cpp
  ${CMAKE_CURRENT_LIST_DIR}/timeline_actions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/timeline_painter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/timeline_view.cpp
  ${CMAKE_CURRENT_LIST_DIR}/timeline_fields.cpp
  ${CMAKE_CURRENT_LIST_DIR}/timeline_world_nodes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/timeline_dialogs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/timeline_editor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/timeline_kind.cpp
  ${CMAKE_CURRENT_LIST_DIR}/register_timeline.cpp
)
list(APPEND APP_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/timeline_coordinate_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/timeline_event_label_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/timeline_layout_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/timeline_data_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/timeline_validation_test.cpp
)
list(APPEND APP_UI_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/timeline_view_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/timeline_painter_test.cpp
)
# Reads payloads through file-wide using-directives.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/timeline_operations.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
