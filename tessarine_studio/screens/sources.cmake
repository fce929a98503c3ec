# The screens: each sub-folder keeps its own sources.cmake.
file(GLOB _screen_lists CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*/sources.cmake)
foreach(list_file ${_screen_lists})
  include(${list_file})
endforeach()
