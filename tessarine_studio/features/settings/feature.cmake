# Settings: the preferences page, appearance pickers, custom colour schemes and the AI keys card.
tessarine_studio_feature(settings DEPENDS tools)
