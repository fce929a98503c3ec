# The signed-in session as the providers see it, and the invalidation that follows its changes.
list(APPEND APP_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/app_session.cpp
  ${CMAKE_CURRENT_LIST_DIR}/auth_invalidation.cpp
)
