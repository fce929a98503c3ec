# Colour roles, the theme and the bundled fonts.
list(APPEND APP_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/appearance.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tessarine_colors.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tessarine_theme.cpp
  ${CMAKE_CURRENT_LIST_DIR}/theme_style.cpp
  ${CMAKE_CURRENT_LIST_DIR}/theme_fonts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/indicator_style.cpp
)
list(APPEND APP_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/theme_test.cpp
)
list(APPEND APP_UI_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/appearance_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/theme_fonts_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/indicator_style_test.cpp
)
# The font test loads the fonts the studio ships.
get_filename_component(_tessarine_assets_dir "${CMAKE_CURRENT_LIST_DIR}/../../../assets" ABSOLUTE)
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/tests/theme_fonts_test.cpp PROPERTIES
  COMPILE_DEFINITIONS "TESSARINE_ASSETS_DIR=\"${_tessarine_assets_dir}\"")
