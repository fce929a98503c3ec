# Manuscript structure: the write facades for projects, books, drafts, parts, chapters, scenes
# and book matter, online and offline, and the dialogs that ask for those changes.
# The reader of stored scene text lives here, below the scene editor that also uses it.
tessarine_studio_feature(structure)
# The custom page dialog edits its text in the rich-text editor.
target_link_libraries(tessarine_feature_structure PUBLIC rich_text_editor_view)
