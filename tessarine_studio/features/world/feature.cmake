# World building, planning notes and planning folders: their write facades and providers, the
# world-node and note editors, templates, tags and the dialogs that name these items.
tessarine_studio_feature(world DEPENDS workspace manuscript structure)
target_link_libraries(tessarine_feature_world PUBLIC rich_text_editor_view)
