# The texts file uses no widgets; its tests are the feature's own program (feature.cmake).
list(APPEND APP_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/illustration_texts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/illustration_provider.cpp
  ${CMAKE_CURRENT_LIST_DIR}/illustration_asset_browser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/illustration_generation_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/illustration_chips.cpp
  ${CMAKE_CURRENT_LIST_DIR}/illustration_library_dialogs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/batch_illustration_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/visual_references_panel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/visual_reference_editors.cpp
  ${CMAKE_CURRENT_LIST_DIR}/register_illustrations.cpp
)
