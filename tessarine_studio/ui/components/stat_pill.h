#pragma once

// Small figures shown as pills and the round avatar of an author. The least the quests section
// needs: the pill is an icon and a text on a tint; the avatar shows a person (or the author's
// initial) in a circle.

#include <QColor>
#include <QString>
#include <QWidget>

namespace tessarine_studio {

class StatPill : public QWidget {
public:
    StatPill(const QString& icon, const QString& text, QColor colour, QWidget* parent = nullptr);
    QString text() const { return text_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString icon_;
    QString text_;
    QColor colour_;
};

class AvatarCircle : public QWidget {
public:
    // An empty initial shows the person icon.
    AvatarCircle(const QString& initial, int size, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString initial_;
};

}  // namespace tessarine_studio
