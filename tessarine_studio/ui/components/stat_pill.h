#pragma once

// A small rounded pill with an icon and a short bold text, in gold: how the quests header shows
// the author's level, points and balance.

#include <QString>
#include <QWidget>

class QLabel;

namespace tessarine_studio {

class StatPill : public QWidget {
    Q_OBJECT
public:
    StatPill(const QString& icon, const QString& text, QWidget* parent = nullptr);
    QString text() const;
    void setText(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* text_;
};

}  // namespace tessarine_studio
