# Export: the prose, project and screenplay export dialogs, the Import / Export section and the
# font loader the generators read through.
tessarine_studio_feature(export)
target_link_libraries(tessarine_feature_export PUBLIC tessarine_export)
