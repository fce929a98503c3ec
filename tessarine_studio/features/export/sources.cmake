# Export screens.
list(APPEND APP_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/export_rules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/book_format_conversion.cpp
  ${CMAKE_CURRENT_LIST_DIR}/export_io.cpp
  ${CMAKE_CURRENT_LIST_DIR}/root_bundle_font_loader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/prose_export_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/prose_print_preview.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fixed_layout_previews.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fixed_layout_dialogs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fixed_layout_output_tools.cpp
  ${CMAKE_CURRENT_LIST_DIR}/project_export_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/import_export_section.cpp
  ${CMAKE_CURRENT_LIST_DIR}/book_preview_screen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/format_builder_rules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/format_builder_screen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shared_formats_gallery.cpp
  ${CMAKE_CURRENT_LIST_DIR}/book_format_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/register_export.cpp
)
# Built on its own: it leaves the other files' unity batches as they are.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/prose_print_preview.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/fixed_layout_previews.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/fixed_layout_dialogs.cpp ${CMAKE_CURRENT_LIST_DIR}/fixed_layout_output_tools.cpp
                            PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
