# Collaboration: teams (cards, dialogs, sheets, shared projects), the teams' tasks, the books the
# author shares and those shared with the author.
tessarine_studio_feature(collaboration DEPENDS manuscript tasks structure)
