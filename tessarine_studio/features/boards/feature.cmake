# Research boards: the board model and geometry, the canvas, the editor with autosave, pictures,
# link previews, entity links, templates and the board dialogs.
tessarine_studio_feature(boards)
