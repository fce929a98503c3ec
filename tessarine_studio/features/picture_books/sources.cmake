# The layout, forms, studio model, tree pages and canvas geometry files use no widgets. Its tests
# are the feature's own programs (feature.cmake).
list(APPEND APP_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/picture_book_layout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/picture_book_forms.cpp
  ${CMAKE_CURRENT_LIST_DIR}/picture_book_studio_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/picture_book_assets_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/picture_book_tree_pages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/picture_book_canvas_geometry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/picture_book_actions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/picture_book_canvas.cpp
  ${CMAKE_CURRENT_LIST_DIR}/picture_book_inspector.cpp
  ${CMAKE_CURRENT_LIST_DIR}/spread_thumbnail_rail.cpp
  ${CMAKE_CURRENT_LIST_DIR}/picture_book_dialogs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/picture_book_illustrations.cpp
  ${CMAKE_CURRENT_LIST_DIR}/picture_book_outputs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/picture_book_studio.cpp
  ${CMAKE_CURRENT_LIST_DIR}/register_picture_books.cpp
)
list(APPEND APP_UI_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/picture_book_studio_test.cpp
)
