# Settings.
list(APPEND APP_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/settings_section.cpp
  ${CMAKE_CURRENT_LIST_DIR}/settings_theme.cpp
  ${CMAKE_CURRENT_LIST_DIR}/appearance_pickers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/color_scheme_dialogs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/api_keys_card.cpp
  ${CMAKE_CURRENT_LIST_DIR}/backup_provider.cpp
  ${CMAKE_CURRENT_LIST_DIR}/backup_settings_card.cpp
  ${CMAKE_CURRENT_LIST_DIR}/register_settings.cpp
)
list(APPEND APP_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/settings_logic_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/backup_texts_test.cpp
)
list(APPEND APP_UI_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/settings_section_test.cpp
)
