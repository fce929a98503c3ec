# The docking workspace: open tabs of the current project in groups and splits, their stored
# layout, their contents and the section that shows them.
# The project tree shows the project's manuscript through structure; every other kind brings
# its own rows and entries.
tessarine_studio_feature(workspace DEPENDS structure)
