# The plot planner's data and editing: plot providers, write facades, structure commands and dialogs,
# and the plot grid tab (threads against a draft's scenes).
tessarine_studio_feature(plot DEPENDS world structure workspace)
