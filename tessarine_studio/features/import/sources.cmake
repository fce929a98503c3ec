# The import dialogs and runs. The runs use no widgets.
list(APPEND APP_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/import_services.cpp
  ${CMAKE_CURRENT_LIST_DIR}/import_events.cpp
  ${CMAKE_CURRENT_LIST_DIR}/manuscript_import_run.cpp
  ${CMAKE_CURRENT_LIST_DIR}/import_worker.cpp
  ${CMAKE_CURRENT_LIST_DIR}/manuscript_import_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/docx_import_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/markdown_import_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scrivener_import_run.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scrivener_import_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fdx_import_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/register_import.cpp
)
