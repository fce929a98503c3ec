/*
 * Covers the message shown over a window, driven through free functions that take the window and
 * look up its current message, and the icon lookup by name. The message tests run on real timers,
 * so they wait on the event loop.
 */
#include "ui/components/material_icon.h"
#include "ui/components/shell_message.h"

#include <gtest/gtest.h>
#include <test_wait.h>

#include <QWidget>

namespace tessarine_studio {
namespace {

using namespace std::chrono_literals;

TEST(ShellMessage, APlainMessageGoesAwayAfterItsDuration) {
    QWidget window;
    window.resize(800, 600);
    showShellMessage(&window, QStringLiteral("Saved"), ShellMessageOptions{50ms});
    EXPECT_EQ(currentShellMessage(&window), QStringLiteral("Saved"));
    // A message without an action has nothing to trigger, so the call reports false.
    EXPECT_FALSE(triggerShellMessageAction(&window));
    EXPECT_TRUE(tessarine_testing::waitUntil([&] { return currentShellMessage(&window).isEmpty(); }));
}

TEST(ShellMessage, AMessageWithAnActionStaysUntilActedOnAndANewOneReplacesTheOld) {
    QWidget window;
    window.resize(800, 600);
    int reloads = 0;
    ShellMessageOptions options;
    // The duration is kept tiny on purpose: if stayUntilDismissed were ignored, the message would
    // be gone well within the 30 ms wait below.
    options.duration = 1ms;
    options.action = ShellMessageAction{QStringLiteral("Reload"), [&] { ++reloads; }};
    options.stayUntilDismissed = true;
    showShellMessage(&window, QStringLiteral("first"), options);
    showShellMessage(&window, QStringLiteral("second"), options);
    EXPECT_EQ(currentShellMessage(&window), QStringLiteral("second"));
    tessarine_testing::runFor(30ms);  // past the duration: still there
    EXPECT_EQ(currentShellMessage(&window), QStringLiteral("second"));
    // Triggering runs the callback once and also takes the message down.
    EXPECT_TRUE(triggerShellMessageAction(&window));
    EXPECT_EQ(reloads, 1);
    EXPECT_TRUE(currentShellMessage(&window).isEmpty());
    showShellMessage(&window, QStringLiteral("third"), options);
    hideShellMessage(&window);
    EXPECT_TRUE(currentShellMessage(&window).isEmpty());
    // Hiding a message is not acting on it: the count stays at 1 from the earlier trigger.
    EXPECT_EQ(reloads, 1);
}

TEST(MaterialIcon, StyledNamesFallBackToTheBaseGlyph) {
    const auto base = materialIconCodePoint(QStringLiteral("description"));
    // Stops here if the base name is unknown, as two empty results would compare equal below.
    ASSERT_TRUE(base);
    EXPECT_EQ(materialIconCodePoint(QStringLiteral("description_outlined")), base);
    EXPECT_EQ(materialIconCodePoint(QStringLiteral("menu_book_rounded")),
              materialIconCodePoint(QStringLiteral("menu_book")));
    EXPECT_FALSE(materialIconCodePoint(QStringLiteral("no_such_icon_outlined")));
    EXPECT_FALSE(materialIcon(QStringLiteral("public_rounded"), 15, Qt::black).isNull());
    EXPECT_TRUE(materialIcon(QStringLiteral("no_such_icon"), 15, Qt::black).isNull());
}

}  // namespace
}  // namespace tessarine_studio
