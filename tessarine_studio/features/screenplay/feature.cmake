# The script editor: the screenplay write facade and providers, the element view, the editor with
# its toolbar and dialogs, the inspector, the outline and the title page dialog.
tessarine_studio_feature(screenplay)
target_link_libraries(tessarine_feature_screenplay PUBLIC tessarine_export)
