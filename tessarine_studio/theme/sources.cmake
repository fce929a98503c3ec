# Palettes, colour roles, the theme, bundled fonts and the display preferences.
list(APPEND APP_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tessarine_palette.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tessarine_colors.cpp
  ${CMAKE_CURRENT_LIST_DIR}/palette_color_fields.cpp
  ${CMAKE_CURRENT_LIST_DIR}/palette_json.cpp
  ${CMAKE_CURRENT_LIST_DIR}/color_scheme_conversion.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui_scale.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tessarine_theme.cpp
  ${CMAKE_CURRENT_LIST_DIR}/theme_style.cpp
  ${CMAKE_CURRENT_LIST_DIR}/theme_fonts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/preference_store.cpp
  ${CMAKE_CURRENT_LIST_DIR}/display_preferences.cpp
)
list(APPEND APP_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/palette_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/theme_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/display_preferences_test.cpp
)
list(APPEND APP_UI_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/theme_fonts_test.cpp
)
# The font test loads the fonts the studio ships.
get_filename_component(_tessarine_assets_dir "${CMAKE_CURRENT_LIST_DIR}/../../assets" ABSOLUTE)
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/tests/theme_fonts_test.cpp PROPERTIES
  COMPILE_DEFINITIONS "TESSARINE_ASSETS_DIR=\"${_tessarine_assets_dir}\"")
