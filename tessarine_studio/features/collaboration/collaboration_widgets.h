#pragma once

// The building blocks the collaboration section, its cards and its sheets share: the section
// header, the empty, error and loading states, the card look, badges, pills and buttons.

#include <QColor>
#include <QFrame>
#include <QString>

class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace tessarine_studio {

QString tintOf(const QColor& colour, double alpha);

// Icon, upper-case title and a rule filling the row; the subtitle below in a paler style.
QWidget* collaborationSectionHeader(const QString& title, const QString& subtitle, const QString& icon,
                                    QWidget* parent);
// Icon, upper-case title and a rule; no subtitle (the teams and team tasks headings).
QWidget* collaborationHeading(const QString& title, const QString& icon, QWidget* parent,
                              QWidget* trailing = nullptr);
QWidget* collaborationEmptyState(const QString& icon, const QString& message, QWidget* parent);
QLabel* collaborationErrorState(const QString& message, QWidget* parent);
QWidget* collaborationLoadingState(QWidget* parent);
// A small bold letter-spaced label ("PENDING INVITES", "MY TEAMS").
QLabel* collaborationLabel(const QString& text, QWidget* parent);

// The white card with rounded corners, a faint border and a soft shadow.
class CollaborationCard : public QFrame {
public:
    explicit CollaborationCard(QWidget* parent = nullptr, const QColor& border = QColor());
};

// A small tinted label: text in the colour, on 8 % of it with a border at 20 %.
QLabel* collaborationBadge(const QString& text, const QColor& colour, QWidget* parent);
// A pill with an icon and a label in the colour, on a tint of it.
QWidget* collaborationIconPill(const QString& icon, const QString& text, const QColor& colour, QWidget* parent);

QPushButton* outlinedButton(const QString& text, QWidget* parent, const QString& icon = {},
                            const QColor& colour = QColor());
QPushButton* filledButton(const QString& text, QWidget* parent, const QString& icon = {});

void clearBox(QVBoxLayout* layout);

}  // namespace tessarine_studio
