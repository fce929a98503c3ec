# Manuscript structure: the write facades for projects, books, drafts, parts, chapters, scenes
# and book matter, online and offline, and the dialogs that ask for those changes.
tessarine_studio_feature(structure)
