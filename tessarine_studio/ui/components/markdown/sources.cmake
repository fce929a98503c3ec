# Markdown note fields: the edits behind their format buttons and checkboxes.
list(APPEND APP_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/markdown_editing.cpp
  ${CMAKE_CURRENT_LIST_DIR}/markdown_note.cpp
)
list(APPEND APP_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/markdown_editing_test.cpp
)
list(APPEND APP_UI_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/markdown_note_test.cpp
)
