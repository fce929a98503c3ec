#pragma once

// The small pieces every tool screen is built from: section labels, option chips, the button
// kinds, a button that turns a ring while it works, and the centred message of an empty, busy or
// failed pane.

#include <QColor>
#include <QIcon>
#include <QPushButton>
#include <QWidget>

class QAbstractButton;
class QLabel;
class QPainter;
class QTimer;
class QToolButton;
class QVBoxLayout;

namespace tessarine_studio::tools {

// The width of a generator's controls beside its results on a wide window.
inline constexpr int kControlsPanelWidth = 300;

// The colour between a and b at t (0..1), alpha included.
QColor mixColours(const QColor& a, const QColor& b, double t);
// A rounded panel with a one-pixel border inside `rect`, as an anti-aliased drawRoundedRect
// draws it, put together from a small picture of its corners made once per look: lists of
// tiles repaint often, and anti-aliasing a large translucent shape is the dearest part of it.
void drawRoundedPanel(QPainter& painter, const QRect& rect, int radius, const QColor& fill, const QColor& border);
// A line of secondary text that wraps.
QLabel* mutedText(const QString& text, QWidget* parent);

// Takes the widgets out of a list that ends in a stretch. They go once the event under way is
// over: one of them may hold the button whose click asked for this.
void clearList(QVBoxLayout* list);

// The label over a group of controls, in capitals, small and bold.
QLabel* sectionLabel(const QString& text, QWidget* parent);
// A checkable option chip; the checked one is filled with the accent (the theme's primary
// colour when none is given). Its option is `chipValue`: the text shows an "&" as it is.
QPushButton* optionChip(const QString& option, QWidget* parent, QColor accent = {});
QString chipValue(const QAbstractButton* chip);
// A button of one of the kinds "filled", "outlined" or "text", in the theme's colours.
QPushButton* kindButton(const QString& text, const char* kind, QWidget* parent, const QString& icon = {});
QToolButton* iconButton(const QString& icon, const QString& tooltip, QWidget* parent, QColor colour = {});
// The title of a tool screen's header.
QLabel* screenTitle(const QString& text, QWidget* parent);

// A button that shows a turning ring and another label while busy. Its enabled state is the
// caller's.
class BusyButton final : public QPushButton {
    Q_OBJECT
public:
    BusyButton(const QString& idleText, const QString& busyText, const char* kind, QWidget* parent,
               const QString& icon = {});
    void setBusy(bool busy);
    bool isBusy() const { return busy_; }

private:
    void turn();

    QString idleText_;
    QString busyText_;
    QIcon idleIcon_;
    QColor ink_;
    bool busy_ = false;
    int angle_ = 0;
    QTimer* timer_;
};

// A centred message: an icon, a title and an optional line under it, and room for a button.
class MessageView final : public QWidget {
    Q_OBJECT
public:
    MessageView(const QString& icon, QColor iconColour, int iconSize, const QString& title, QWidget* parent);
    QLabel* titleLabel() const { return title_; }
    QLabel* bodyLabel() const { return body_; }
    // A widget under the text (a button, a progress ring).
    void addBelow(QWidget* widget);
    void addAbove(QWidget* widget);

private:
    QVBoxLayout* column_;
    QLabel* icon_;
    QLabel* title_;
    QLabel* body_;
};

}  // namespace tessarine_studio::tools
