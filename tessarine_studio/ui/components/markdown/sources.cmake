# Markdown note fields: the edits behind their format buttons and checkboxes.
list(APPEND APP_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/markdown_editing.cpp
)
list(APPEND APP_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/markdown_editing_test.cpp
)
