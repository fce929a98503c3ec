# Quests: the quests section (board, leaderboard, history) and the celebration of completions.
tessarine_studio_feature(quests)
