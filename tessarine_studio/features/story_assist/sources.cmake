# The parser, engine, proposal values, run state and accept use no widgets; the dialogs are the
# source and review screens. Its tests are the feature's own programs (feature.cmake).
list(APPEND APP_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/story_source_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/story_beat_parser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/layout_proposal.cpp
  ${CMAKE_CURRENT_LIST_DIR}/layout_suggestion_engine.cpp
  ${CMAKE_CURRENT_LIST_DIR}/story_assist_provider.cpp
  ${CMAKE_CURRENT_LIST_DIR}/story_assist_accept.cpp
  ${CMAKE_CURRENT_LIST_DIR}/story_assist_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/story_assist_flow.cpp
)
