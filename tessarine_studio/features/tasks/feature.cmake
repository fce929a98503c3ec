# Tasks: the author's and teams' task lists, the kanban board and the task dialogs.
tessarine_studio_feature(tasks DEPENDS manuscript)
# The description box uses the spell-checked rich-text editor and its toolbar.
target_link_libraries(tessarine_feature_tasks PUBLIC rich_text_editor_view)
