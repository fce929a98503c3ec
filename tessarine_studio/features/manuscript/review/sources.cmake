# Review on the manuscript: tracked changes, world-node mentions, comments, snapshots and their
# word diff, the book's details.
list(APPEND APP_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/word_diff.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tracked_changes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/world_node_mentions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/review_models.cpp
  ${CMAKE_CURRENT_LIST_DIR}/document_editor_tracking.cpp
  ${CMAKE_CURRENT_LIST_DIR}/review_actions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/review_widgets.cpp
  ${CMAKE_CURRENT_LIST_DIR}/track_changes_panel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/comments_panel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/revision_diff_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/revisions_panel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/invite_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sharing_section.cpp
  ${CMAKE_CURRENT_LIST_DIR}/book_details_view.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../world_node_mention_scan.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../world_node_hover_card.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../world_node_mention_wiring.cpp
)
list(APPEND APP_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/word_diff_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/tracked_changes_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/world_node_mentions_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/review_models_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/document_editor_tracking_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/review_actions_test.cpp
)
list(APPEND APP_UI_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/review_panels_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/world_node_mention_scan_test.cpp
)
