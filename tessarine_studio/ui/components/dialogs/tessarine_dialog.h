#pragma once

// The one frame of the studio's modal dialogs: a rounded card with a title row and close
// button, a scrolling content area and an optional row of actions. Dialogs choose their content,
// actions and width; the frame gives the shape, sizes, spacing and close behaviour.

#include "ui/components/dialogs/dialog_action_button.h"

#include <QCoro/QCoroTask>
#include <QIcon>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QScrollArea;

namespace tessarine_studio {

// How a text field inside a dialog looks: the theme's input style plus its own texts.
struct InputDecoration {
    QString labelText;
    QString hintText;
    QIcon prefixIcon;
    // Off where the form shows the label above the field itself.
    bool floatsLabel = true;

    // Styles the field: filled, padded, rounded border, focus colour; the hint (or, without
    // one, the label) as placeholder, the label as accessible name, the icon in front. The label
    // floats small above the text whenever the placeholder does not show it.
    void applyTo(QLineEdit* field) const;
};

class TessarineDialog : public QWidget {
    // Without its own meta-object qobject_cast and findChildren would take any widget for a dialog.
    Q_OBJECT
public:
    // actions: none = no action row. width: the preferred card width in logical pixels.
    TessarineDialog(const QString& title, QWidget* content, std::optional<QList<QWidget*>> actions, int width,
                    QWidget* parent = nullptr);
    ~TessarineDialog() override;

    // A dialog action: a filled primary button, or (isPrimary false) a quiet text button.
    static DialogActionButton* actionButton(const QString& label, std::function<void()> onPressed,
                                            bool isPrimary = true, bool isLoading = false);
    static InputDecoration inputDecoration(const QString& labelText, const QString& hintText = {},
                                           const QIcon& prefixIcon = {});
    // A fixed horizontal gap for the action row (the frame adds none of its own).
    static QWidget* actionGap(int width = 12);

    // Sizes the card for a window of the given size.
    void layoutFor(QSize window);
    // Closes the dialog: with a value, or with no result (close button, Escape, click outside).
    void closeWith(std::optional<int> result);
    bool isClosed() const { return closed_; }
    // Inside its destructor: the window it stood in, or its host, is going away.
    bool isBeingDestroyed() const { return destroying_; }
    std::optional<int> result() const { return result_; }

    int preferredWidth() const { return width_; }
    QString title() const;
    QLabel* titleLabel() const { return titleLabel_; }
    QAbstractButton* closeButton() const { return closeButton_; }
    QScrollArea* contentArea() const { return contentArea_; }
    QWidget* actionRow() const { return actionRow_; }
    // The content area's greatest height in a window of this height.
    static int contentMaxHeight(int windowHeight);

    static constexpr int kCornerRadius = 16;
    static constexpr int kGapBelowContent = 16;

    // Paints the card's drop shadow for a card at the given place (the dialog host calls it).
    static void paintCardShadow(QPainter& painter, const QRect& card);

    // Called once when the dialog closes (also when it is destroyed while open).
    void onClosed(std::function<void(std::optional<int>)> listener);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    // Content that grows or shrinks after the card was sized (a message shown under a field)
    // sizes the card again, so nothing below it is squeezed out of sight.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* contentBox_ = nullptr;
    QLabel* titleLabel_ = nullptr;
    QAbstractButton* closeButton_ = nullptr;
    QScrollArea* contentArea_ = nullptr;
    QWidget* titleRow_ = nullptr;
    QWidget* actionRow_ = nullptr;
    int width_;
    QSize window_;         // the window the card was last sized for
    int contentNeeds_ = 0;  // the content's height then
    bool closed_ = false;
    bool destroying_ = false;
    std::optional<int> result_;
    std::vector<std::function<void(std::optional<int>)>> closedListeners_;

    void notifyClosed();
    void applyContentDefaults();
};

// Shows the dialog over the window of the context widget, behind a dimming barrier, and
// completes with its result (none when it was closed without one). With barrierDismissible a
// click outside the card or Escape closes it without a result. The dialog is deleted after it
// closes.
QCoro::Task<std::optional<int>> showTessarineDialog(QWidget* context, TessarineDialog* dialog,
                                                    bool barrierDismissible = true);

}  // namespace tessarine_studio
