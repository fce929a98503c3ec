# Onboarding: the first-run setup wizard that walks a new author to a first project and book.
tessarine_studio_feature(onboarding DEPENDS settings structure)
