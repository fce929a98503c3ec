# Notifications: the list, its live stream and hook, the bell and panel of the top bars, the
# delivery preferences tab and the discussion poll.
tessarine_studio_feature(notifications)
