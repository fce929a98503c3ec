# Mind maps: the content model and its JSON, the tree functions, the radial auto-layout, overlap
# separation, the Mermaid text, the canvas, the editor and the dialogs.
tessarine_studio_feature(mind_map DEPENDS world boards)
