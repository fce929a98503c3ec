/*
 * Checks the two start-up screens through their public accessors and the labels found inside them.
 * The texts() helper gathers what a user could read, so whole screens can be compared as string
 * lists.
 */
#include "shell/startup/splash_screen.h"
#include "shell/startup/startup_error_screen.h"
#include "shell/startup/startup_widgets.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>

namespace tessarine_studio {
namespace {

// Labels without text are skipped, which leaves out the logo label because it holds a pixmap.
QStringList texts(QWidget& root) {
    QStringList out;
    for (auto* label : root.findChildren<QLabel*>())
        if (!label->text().isEmpty()) out << label->text();
    return out;
}

TEST(StartupScreens, TheSplashShowsNoTextAndSpinsWhileShown) {
    SplashScreen splash;
    splash.resize(800, 600);
    EXPECT_TRUE(texts(splash).isEmpty());
    // The ring's timer waits for the first show event, so a splash that was built but not shown
    // must be still.
    EXPECT_FALSE(splash.progress()->isSpinning());
    splash.show();
    EXPECT_TRUE(splash.progress()->isSpinning());
    EXPECT_EQ(splash.progress()->size(), QSize(28, 28));
    splash.hide();
    EXPECT_FALSE(splash.progress()->isSpinning());
}

TEST(StartupScreens, TheErrorScreenSaysWhatHappenedAndRetries) {
    int retries = 0;
    StartupErrorScreen screen([&retries] { ++retries; },
                              QStringLiteral("Restoring the session took longer than 10 seconds."));
    screen.resize(800, 600);
    screen.show();
    EXPECT_EQ(texts(screen), (QStringList{QStringLiteral("Tessarine couldn't start"),
                                          QStringLiteral("Something went wrong while starting up. Check your "
                                                         "connection and try again."),
                                          QStringLiteral("Restoring the session took longer than 10 seconds.")}));
    EXPECT_EQ(screen.retryButton()->text(), QStringLiteral("Retry"));
    // click() emits its signal before returning, so the counter can be read on the next line.
    screen.retryButton()->click();
    EXPECT_EQ(retries, 1);
}

TEST(StartupScreens, AnEmptyMessageLeavesOutTheMessageLine) {
    StartupErrorScreen screen([] {}, QString());
    EXPECT_EQ(screen.messageLabel(), nullptr);
    // Headline and advice remain; the detail label is not even created.
    EXPECT_EQ(texts(screen).size(), 2);
}

TEST(StartupScreens, ALongMessageIsCutToFourLines) {
    const QString longText = QStringLiteral("word ").repeated(400);
    StartupErrorScreen screen([] {}, longText);
    const QString shown = screen.messageLabel()->text();
    // Four lines are joined by at most three line breaks.
    EXPECT_LE(shown.count(u'\n'), 3);
    EXPECT_TRUE(shown.endsWith(QChar(0x2026)));
    EXPECT_EQ(screen.messageLabel()->toolTip(), longText);
    // Text that fits must come back unchanged, without an ellipsis.
    EXPECT_EQ(elideToLines(QStringLiteral("short"), QApplication::font(), 420, 4), QStringLiteral("short"));
}

}  // namespace
}  // namespace tessarine_studio
