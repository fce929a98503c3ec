# The docking area: the headless layout tree with its V1 string, and the widgets that show it.
list(APPEND APP_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/dock_layout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dock_area.cpp
)
list(APPEND APP_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/dock_layout_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/dock_layout_v1_test.cpp
)
list(APPEND APP_UI_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/dock_area_test.cpp
)
