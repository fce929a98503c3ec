# The plot planner's data and editing: plot providers, write facades, structure commands and dialogs.
tessarine_studio_feature(plot DEPENDS world structure)
