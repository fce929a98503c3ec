# Connector consent: the request in the launch address, the gate around the main screen and the
# consent screen, and the address a launch or a second launch hands over.
list(APPEND APP_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/launch_address.cpp
  ${CMAKE_CURRENT_LIST_DIR}/oauth_consent_request.cpp
  ${CMAKE_CURRENT_LIST_DIR}/oauth_consent_redirect.cpp
  ${CMAKE_CURRENT_LIST_DIR}/oauth_consent_screen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/oauth_consent_gate.cpp
  ${CMAKE_CURRENT_LIST_DIR}/single_instance.cpp
)
# Its tests are a program of their own (the studio's CMakeLists.txt).
