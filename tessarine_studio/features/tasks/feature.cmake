# Tasks: the author's and teams' task lists, the kanban board and the task dialogs.
tessarine_studio_feature(tasks)
# The description box uses the rich-text editor and its toolbar.
target_link_libraries(tessarine_feature_tasks PUBLIC rich_text_editor_view)
