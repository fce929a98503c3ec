# Tools: on-device text statistics and the prompt builders for local models (pure code).
tessarine_studio_feature(tools)
