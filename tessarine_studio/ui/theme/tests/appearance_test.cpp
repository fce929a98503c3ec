#include "ui/theme/appearance.h"

#include <QCoreApplication>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace tessarine_studio;

void sendAppearanceChange(QWidget* w) {
    QEvent event(appearanceChangedEventType());
    QCoreApplication::sendEvent(w, &event);
}

TEST(FollowAppearance, RestylesAtOnceAndAtEachChangeOfItsOwnWidgetOnly) {
    auto outer = std::make_unique<QWidget>();
    auto* inner = new QWidget(outer.get());
    int outerStyled = 0;
    int innerStyled = 0;
    followAppearance(outer.get(), [&] { ++outerStyled; });
    followAppearance(inner, [&] { ++innerStyled; });
    EXPECT_EQ(outerStyled, 1);
    EXPECT_EQ(innerStyled, 1);

    // The root sends the change to each widget in turn.
    sendAppearanceChange(outer.get());
    sendAppearanceChange(inner);
    EXPECT_EQ(outerStyled, 2);
    EXPECT_EQ(innerStyled, 2);

    // Other events restyle nothing; a widget gone takes its follower with it.
    QEvent other(QEvent::PaletteChange);
    QCoreApplication::sendEvent(outer.get(), &other);
    delete inner;
    sendAppearanceChange(outer.get());
    EXPECT_EQ(outerStyled, 3);
    EXPECT_EQ(innerStyled, 2);
}

}  // namespace
