# The toolbar's and dialogs' texts: the lookup and its data file (locale → key → text).
target_sources(rich_text_editor_view PRIVATE ${CMAKE_CURRENT_LIST_DIR}/rich_localizations.cpp)
qt_add_resources(rich_text_editor_view rich_localizations PREFIX "/rich_text_editor/l10n"
  BASE ${CMAKE_CURRENT_LIST_DIR} FILES ${CMAKE_CURRENT_LIST_DIR}/rich_localizations.json)
