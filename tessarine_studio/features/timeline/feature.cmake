# The timeline planner: coordinates, layout, painter, view, data, write facade, editor, dialogs.
tessarine_studio_feature(timeline)
