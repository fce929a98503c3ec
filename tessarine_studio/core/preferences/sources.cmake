# The author's display preferences and the palettes they choose from, kept on this machine.
list(APPEND APP_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tessarine_palette.cpp
  ${CMAKE_CURRENT_LIST_DIR}/palette_color_fields.cpp
  ${CMAKE_CURRENT_LIST_DIR}/palette_json.cpp
  ${CMAKE_CURRENT_LIST_DIR}/color_scheme_conversion.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui_scale.cpp
  ${CMAKE_CURRENT_LIST_DIR}/preference_store.cpp
  ${CMAKE_CURRENT_LIST_DIR}/display_preferences.cpp
  ${CMAKE_CURRENT_LIST_DIR}/editor_display_options.cpp
  ${CMAKE_CURRENT_LIST_DIR}/display_option.cpp
  ${CMAKE_CURRENT_LIST_DIR}/custom_color_schemes.cpp
)
list(APPEND APP_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/palette_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/display_preferences_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/display_option_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/custom_color_schemes_test.cpp
)
