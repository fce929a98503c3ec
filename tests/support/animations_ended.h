#pragma once

// Waits until every animation under a widget has run its course (endless ones, such as spinners,
// aside): a screenshot or a pixel check then sees what stays, not a panel still fading in.

#include "test_wait.h"

#include <QAbstractAnimation>
#include <QWidget>

namespace tessarine_testing {

inline bool animationsEnded(QWidget* root) {
    return waitUntil([root] {
        for (auto* a : root->findChildren<QAbstractAnimation*>())
            if (a->state() == QAbstractAnimation::Running && a->loopCount() != -1) return false;
        return true;
    });
}

}  // namespace tessarine_testing
