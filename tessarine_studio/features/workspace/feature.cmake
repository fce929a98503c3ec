# The docking workspace: open tabs of the current project in groups and splits, their stored
# layout, their contents and the section that shows them.
tessarine_studio_feature(workspace)
