# The model, editing, templates, reading order, export adapter, studio state and canvas layout
# use no widgets; the views are the canvas, the studio screen, its panels and the dialog. Its tests are the feature's own programs (feature.cmake).
list(APPEND APP_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/comic_layout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/comic_book_editing.cpp
  ${CMAKE_CURRENT_LIST_DIR}/comic_book_spreads.cpp
  ${CMAKE_CURRENT_LIST_DIR}/comic_reading_order.cpp
  ${CMAKE_CURRENT_LIST_DIR}/comic_panel_templates.cpp
  ${CMAKE_CURRENT_LIST_DIR}/comic_book_export_adapter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/comic_reading_order_panel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/comic_book_provider.cpp
  ${CMAKE_CURRENT_LIST_DIR}/comic_studio_state.cpp
  ${CMAKE_CURRENT_LIST_DIR}/comic_studio_assets.cpp
  ${CMAKE_CURRENT_LIST_DIR}/comic_element_painter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/comic_canvas_layout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/comic_canvas.cpp
  ${CMAKE_CURRENT_LIST_DIR}/comic_studio_panels.cpp
  ${CMAKE_CURRENT_LIST_DIR}/comic_illustrations.cpp
  ${CMAKE_CURRENT_LIST_DIR}/comic_book_studio.cpp
  ${CMAKE_CURRENT_LIST_DIR}/comic_book_outputs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/comic_story_assist.cpp
  ${CMAKE_CURRENT_LIST_DIR}/new_comic_book_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/register_comics.cpp
)
