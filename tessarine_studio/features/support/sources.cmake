# Support tickets and feedback reports.
list(APPEND APP_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/report_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/report_backends.cpp
  ${CMAKE_CURRENT_LIST_DIR}/support_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/register_support.cpp
)
# Its tests are the feature's own programs (feature.cmake).
