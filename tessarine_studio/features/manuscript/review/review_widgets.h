#pragma once

// Pieces the review panels share: how a panel reaches the scene editor, and the small widgets
// they are drawn with (pill buttons, tinted cards, busy bars, centred messages).

#include <QColor>
#include <QString>

#include <functional>

class QLabel;
class QLayout;
class QProgressBar;
class QPushButton;
class QWidget;

namespace tessarine_studio {

class DocumentEditorState;

// The live editor state, or none while no editor is mounted.
using EditorStateSource = std::function<DocumentEditorState*()>;
// Shows a short message to the author (a snack bar in the studio).
using ReviewMessage = std::function<void(QWidget* context, const QString& text)>;

// The studio's snack bar.
ReviewMessage defaultReviewMessage();

// Empties a layout that a rebuild filled: its widgets are detached now and deleted later, since
// one of them may be the button whose click is running.
void clearReviewLayout(QLayout* layout);

// A rounded label button in its colour over a 15 % tint of it, with a 35 % border.
QPushButton* makePillButton(const QString& text, const QColor& colour, QWidget* parent);
// A card tinted with a colour: background and border at the given opacities.
QString tintedCardStyle(const QString& objectName, const QColor& colour, double background, double border);
QLabel* makeCentredText(const QString& text, QWidget* parent);
QProgressBar* makeBusyBar(QWidget* parent);
QColor reviewTint(QColor colour, double opacity);
QString cssColour(const QColor& colour);

}  // namespace tessarine_studio
