# The writing rail beside the scene and chapter editor, its panels, and the studios' right rail.
tessarine_studio_feature(writing_rail DEPENDS manuscript tools timeline workspace world)
# The blog copy converts Delta with the export library's Markdown and HTML writers.
target_link_libraries(tessarine_feature_writing_rail PUBLIC tessarine_export)
