# The Projects home: the author's projects as cards, the search, pinned projects.
tessarine_studio_feature(projects_home)
