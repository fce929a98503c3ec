/*
 * Checks that a label made from a text and a style takes each value the style gives and keeps Qt's
 * defaults for the rest.
 */
#include "ui/components/themed_label.h"

#include <gtest/gtest.h>

#include <QLabel>

#include <memory>

namespace tessarine_studio {
namespace {

TEST(ThemedLabel, SetsTheFontAndTheColourItIsGiven) {
    // With no parent passed, nothing else deletes the label, so the unique_ptr owns it.
    const std::unique_ptr<QLabel> label(themedLabel(
        QStringLiteral("Projects"), {28, true, true, QStringLiteral("Serif"), QColor(0xFF, 0x00, 0x80)}, nullptr));
    EXPECT_EQ(label->text(), QStringLiteral("Projects"));
    EXPECT_EQ(label->font().pixelSize(), 28);
    EXPECT_TRUE(label->font().bold());
    EXPECT_TRUE(label->font().italic());
    EXPECT_EQ(label->font().family(), QStringLiteral("Serif"));
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(0xFF, 0x00, 0x80));
}

TEST(ThemedLabel, WithoutAColourOrFamilyKeepsTheLabelsOwn) {
    // An untouched label supplies the expected family and colour, which vary with the platform and
    // so can't be written down as constants.
    const std::unique_ptr<QLabel> plain(new QLabel);
    const std::unique_ptr<QLabel> label(themedLabel(QStringLiteral("Caption"), {13}, nullptr));
    EXPECT_EQ(label->font().pixelSize(), 13);
    EXPECT_FALSE(label->font().bold());
    EXPECT_EQ(label->font().family(), plain->font().family());
    EXPECT_EQ(label->palette().color(QPalette::WindowText), plain->palette().color(QPalette::WindowText));
}

}  // namespace
}  // namespace tessarine_studio
