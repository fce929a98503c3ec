# The controller, the canvas arithmetic, the pagination status and the prose cover service use no
# widgets; the rasterizer renders PDFs on the thread pool; the canvas, inspector, layers,
# gallery, dialog and the flow are the views. Its tests are the feature's own programs
# (feature.cmake).
list(APPEND APP_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/cover_composer_controller.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cover_canvas_geometry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cover_pagination_status.cpp
  ${CMAKE_CURRENT_LIST_DIR}/prose_cover_service.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cover_surface_rasterizer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/default_prose_cover_backend.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cover_composer_canvas.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cover_inspector_fields.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cover_element_inspector.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cover_layers_panel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cover_template_gallery.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cover_composer_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/prose_cover_flow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fixed_layout_print_cover_flow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/register_covers.cpp
)
