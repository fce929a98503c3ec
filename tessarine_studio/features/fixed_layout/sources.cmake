# Pure code: no widgets. Its tests are the feature's own program (feature.cmake).
list(APPEND APP_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/normalized_rect.cpp
  ${CMAKE_CURRENT_LIST_DIR}/reading_order.cpp
)
