# The scene and chapter editor: per-scene autosave, status bar, toolbar, footnotes, spell checking.
tessarine_studio_feature(manuscript DEPENDS structure)
target_link_libraries(tessarine_feature_manuscript PUBLIC rich_text_editor_view)

# The spell checker's word list, made from Debian wamerican at build time; it lands beside the
# studio and the test programs (their assets folders) and is installed with the assets.
set(_words_source /usr/share/dict/american-english)
if(EXISTS ${_words_source})
  set(_words_outputs
    ${CMAKE_BINARY_DIR}/dictionaries/en_words.txt
    ${CMAKE_BINARY_DIR}/host/assets/dictionaries/en_words.txt
    ${CMAKE_BINARY_DIR}/tests/assets/dictionaries/en_words.txt)
  add_custom_command(OUTPUT ${_words_outputs}
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/make_word_list.py ${_words_source} ${_words_outputs}
    DEPENDS ${_words_source} ${CMAKE_CURRENT_LIST_DIR}/make_word_list.py
    COMMENT "Spelling word list from wamerican" VERBATIM)
  add_custom_target(manuscript_word_list ALL DEPENDS ${_words_outputs})
  add_dependencies(tessarine_feature_manuscript manuscript_word_list)
  include(GNUInstallDirs)
  install(FILES ${CMAKE_BINARY_DIR}/dictionaries/en_words.txt
          DESTINATION ${CMAKE_INSTALL_DATADIR}/tessarine-studio/assets/dictionaries)
else()
  message(STATUS "No ${_words_source} (Debian wamerican): the studio is built without a spelling word list")
endif()
