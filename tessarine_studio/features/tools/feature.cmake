# Tools: the Tools section with its AI tools, on-device text statistics, the prompt builders and
# the AI platform rules and local model client that the writing rail shares. A generated cover is
# set on a book through the manuscript structure's writes, a name added to the world building.
tessarine_studio_feature(tools DEPENDS structure world)
# Chips and cards wrap in the editor library's flow layout.
target_link_libraries(tessarine_feature_tools PRIVATE rich_text_editor_view)
