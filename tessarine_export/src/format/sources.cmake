# The book format (BookFormatSettings), its presets, fonts, ornaments and theme list.
target_sources(tessarine_export PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/font_library.cpp
  ${CMAKE_CURRENT_LIST_DIR}/book_format_settings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/format_presets.cpp
  ${CMAKE_CURRENT_LIST_DIR}/theme_choices.cpp
  ${CMAKE_CURRENT_LIST_DIR}/format_css.cpp
  ${CMAKE_CURRENT_LIST_DIR}/export_stamp.cpp
)
