# Shared visual components: the dialog frame, the confirm-delete dialog, inner shadows and the
# book cover image.
list(APPEND APP_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/app_assets.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shell_icons.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shell_message.cpp
  ${CMAKE_CURRENT_LIST_DIR}/material_icon.cpp
  ${CMAKE_CURRENT_LIST_DIR}/themed_label.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shadow_painting.cpp
  ${CMAKE_CURRENT_LIST_DIR}/inner_shadow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/book_cover_image.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bottom_sheet.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pan_zoom_canvas.cpp
  ${CMAKE_CURRENT_LIST_DIR}/real_slider.cpp
  ${CMAKE_CURRENT_LIST_DIR}/picture_source.cpp
  ${CMAKE_CURRENT_LIST_DIR}/avatar_circle.cpp
  ${CMAKE_CURRENT_LIST_DIR}/stat_pill.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_dialogs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/creative_progress_card.cpp
  ${CMAKE_CURRENT_LIST_DIR}/controls/toggle_switch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/controls/segmented_control.cpp
  ${CMAKE_CURRENT_LIST_DIR}/controls/choice_chip.cpp
  ${CMAKE_CURRENT_LIST_DIR}/controls/progress_circle.cpp
  ${CMAKE_CURRENT_LIST_DIR}/creative_goals_panel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/daily_goal_settings_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dialogs/dialog_action_button.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dialogs/tessarine_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dialogs/dialog_host.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dialogs/confirm_delete_dialog.cpp
)
list(APPEND APP_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/shadow_painting_test.cpp
)
list(APPEND APP_UI_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/themed_label_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/inner_shadow_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/book_cover_image_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/tessarine_dialog_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/shell_message_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/pan_zoom_canvas_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/file_dialogs_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/creative_goals_test.cpp
)
include(${CMAKE_CURRENT_LIST_DIR}/markdown/sources.cmake)
