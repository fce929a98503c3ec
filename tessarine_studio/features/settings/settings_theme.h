#pragma once

// How the settings page is drawn: its cards, its two-column layout and the accent colour its
// controls are drawn in. The page alone is re-themed; the rest of the studio keeps its theme.

#include <QColor>
#include <QFrame>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

class QGridLayout;
class QLabel;

namespace tessarine_studio {

// "512 B", "1.0 KB" (1024 bytes), "1024.0 KB" (1,048,575), "1.0 MB" (1,048,576 on).
QString formatSize(std::int64_t bytes);

// White when the accent reads as dark, black otherwise.
QColor onAccentColour(const QColor& accent);
// The style sheet of the page in the accent colour (buttons, segments, chips, cards).
QString settingsAccentStyleSheet(const QColor& accent);
// Sets the page's palette and style sheet for the accent; the switches follow the palette.
void applySettingsAccentTheme(QWidget* page, const QColor& accent);

// A white card with a title, a description and a body, 24 points inside a thin border.
class SectionCard : public QFrame {
    Q_OBJECT
public:
    SectionCard(const QString& title, const QString& description, QWidget* body, QWidget* parent = nullptr);
    QString title() const { return title_; }
    QWidget* body() const { return body_; }
    // A line in place of the body (the body stays where it is, hidden, with all it holds), or the
    // body again; the title and description stay.
    void standIn(const std::optional<QString>& notice);
    QLabel* standInLabel() const { return standIn_; }

private:
    QString title_;
    QWidget* body_;
    QLabel* standIn_ = nullptr;
};

// Primary cards two to a row from 760 points wide (one column below), then the secondary cards
// at full width; 24 points between cards.
class SettingsResponsiveLayout : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTwoColumnWidth = 760;
    SettingsResponsiveLayout(std::vector<QWidget*> primary, std::vector<QWidget*> secondary,
                             QWidget* parent = nullptr);
    static int columnsFor(int width) { return width >= kTwoColumnWidth ? 2 : 1; }
    int columns() const { return columns_; }
    // Takes the width it is given: the columns follow the width, not the other way round.
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place(int columns);

    std::vector<QWidget*> primary_;
    std::vector<QWidget*> secondary_;
    QGridLayout* grid_;
    int columns_ = 0;
};

}  // namespace tessarine_studio
