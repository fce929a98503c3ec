# Settings: the preferences page, appearance pickers, custom colour schemes and the AI keys card.
tessarine_studio_feature(settings DEPENDS tools)
# The backups card lays its connect buttons out in the editor library's flow layout.
target_link_libraries(tessarine_feature_settings PRIVATE rich_text_editor_view)
