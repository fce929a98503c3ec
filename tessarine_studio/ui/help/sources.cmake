# In-app help: the topics and the two help dialogs.
list(APPEND APP_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/help_content.cpp
  ${CMAKE_CURRENT_LIST_DIR}/documentation_dialog.cpp
)
list(APPEND APP_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/help_content_test.cpp
)
list(APPEND APP_UI_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/documentation_dialog_test.cpp
)
