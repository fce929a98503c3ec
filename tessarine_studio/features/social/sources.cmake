# Social: the author directory, the blog and its post editor, discussions (feed, post detail, new
# posts), the moderation queue, and the section that shows one of its tabs.
list(APPEND APP_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/discussion_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/discussion_providers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/discussion_painting.cpp
  ${CMAKE_CURRENT_LIST_DIR}/social_widgets.cpp
  ${CMAKE_CURRENT_LIST_DIR}/post_list_view.cpp
  ${CMAKE_CURRENT_LIST_DIR}/post_detail_panel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/discussions_tab.cpp
  ${CMAKE_CURRENT_LIST_DIR}/moderation_tab.cpp
  ${CMAKE_CURRENT_LIST_DIR}/blog_providers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/blog_tab.cpp
  ${CMAKE_CURRENT_LIST_DIR}/blog_post_editor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/author_directory_providers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/authors_tab.cpp
  ${CMAKE_CURRENT_LIST_DIR}/social_section.cpp
  ${CMAKE_CURRENT_LIST_DIR}/register_social.cpp
)
