# The layout, forms and studio model files use no widgets. Its tests are the feature's own
# programs (feature.cmake).
list(APPEND APP_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/picture_book_layout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/picture_book_forms.cpp
  ${CMAKE_CURRENT_LIST_DIR}/picture_book_studio_model.cpp
)
