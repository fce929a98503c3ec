# Mind maps: the content model and its JSON, the tree functions, the radial auto-layout, overlap
# separation and the Mermaid text. No widgets.
tessarine_studio_feature(mind_map DEPENDS world)
