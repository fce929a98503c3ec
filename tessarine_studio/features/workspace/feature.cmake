# The docking workspace: open tabs of the current project in groups and splits, their stored
# layout, their contents and the section that shows them.
# The project tree calls the structure, plot and timeline facades and dialogs.
tessarine_studio_feature(workspace DEPENDS structure plot timeline)
