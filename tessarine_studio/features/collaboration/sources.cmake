# Collaboration.
list(APPEND APP_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/team_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/collaboration_widgets.cpp
  ${CMAKE_CURRENT_LIST_DIR}/team_dialogs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/team_sheets.cpp
  ${CMAKE_CURRENT_LIST_DIR}/team_tasks_section.cpp
  ${CMAKE_CURRENT_LIST_DIR}/collaboration_section.cpp
  ${CMAKE_CURRENT_LIST_DIR}/chat_provider.cpp
  ${CMAKE_CURRENT_LIST_DIR}/chat_message_list.cpp
  ${CMAKE_CURRENT_LIST_DIR}/team_chat.cpp
  ${CMAKE_CURRENT_LIST_DIR}/register_collaboration.cpp
)
list(APPEND APP_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/team_model_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/chat_provider_test.cpp
)
list(APPEND APP_UI_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/collaboration_section_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/team_chat_test.cpp
)
