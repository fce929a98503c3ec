# The formatting toolbar: its buttons, dropdowns, colour, link and search dialogs.
target_sources(rich_text_editor_view PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/color_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dropdowns.cpp
  ${CMAKE_CURRENT_LIST_DIR}/flow_layout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/link_dialogs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/search_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/simple_toolbar.cpp
  ${CMAKE_CURRENT_LIST_DIR}/toolbar_button.cpp
  ${CMAKE_CURRENT_LIST_DIR}/toolbar_buttons.cpp
)
