# Frames, reading order, the undo history, the autosave and what the outputs decide (publication
# rules, the stored print cover, the pictures to fetch) are pure code; the recovery store and
# the close path tie a studio to the disk and to the workspace. Its tests are the feature's own
# program (feature.cmake).
list(APPEND APP_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/normalized_rect.cpp
  ${CMAKE_CURRENT_LIST_DIR}/reading_order.cpp
  ${CMAKE_CURRENT_LIST_DIR}/panel_template_frames.cpp
  ${CMAKE_CURRENT_LIST_DIR}/layout_autosave.cpp
  ${CMAKE_CURRENT_LIST_DIR}/layout_recovery_store.cpp
  ${CMAKE_CURRENT_LIST_DIR}/layout_editor_close.cpp
  ${CMAKE_CURRENT_LIST_DIR}/publication_metadata.cpp
  ${CMAKE_CURRENT_LIST_DIR}/print_cover.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fixed_layout_outputs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/drag_layers.cpp
)
