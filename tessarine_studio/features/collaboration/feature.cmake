# Collaboration: the section's "Shared with Me" list, from which a collaborator opens a shared book.
tessarine_studio_feature(collaboration DEPENDS manuscript)
