# The timeline planner: coordinates, layout, painter, view, data, write facade, editor, dialogs.
tessarine_studio_feature(timeline)
# Its chips and cards wrap in the editor view's flow layout.
target_link_libraries(tessarine_feature_timeline PUBLIC rich_text_editor_view)
