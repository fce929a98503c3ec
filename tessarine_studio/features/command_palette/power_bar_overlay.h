#pragma once

// The command palette on screen: a scrim over the main screen's window with a card at its top:
// the search field, a thin progress line while the server searches, the hint while the field is
// empty, and the list of results (rows of 52 pixels painted by a delegate). Keyboard first: the
// field keeps the focus, the arrows move the selection, Enter runs it, Escape closes.

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QListView;
class QPropertyAnimation;

namespace tessarine_studio {

class ProviderContainer;

namespace command_palette {

class PowerBarState;
struct PowerBarResult;

class PowerBarOverlay : public QWidget {
    Q_OBJECT

public:
    static constexpr int kRowHeight = 52;
    static constexpr int kMaxCardWidth = 640;

    // Covers the window of `host` (the main screen); commands run with `host` once it has closed.
    PowerBarOverlay(ProviderContainer& container, QWidget* host);
    ~PowerBarOverlay() override;

    PowerBarState& state() { return *state_; }
    QLineEdit* searchField() const { return field_; }
    QListView* list() const { return list_; }
    QLabel* hint() const { return hint_; }
    QWidget* progressLine() const { return progress_; }
    QWidget* card() const { return card_; }
    QWidget* hostContext() const { return host_; }
    bool isClosed() const { return closed_; }

    // Runs the row: closes the palette first, then starts what the row does over the host.
    void execute(int row);
    void closePalette();

Q_SIGNALS:
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void refresh();
    void scrollToSelection(int index);
    void place();

    ProviderContainer& container_;
    QPointer<QWidget> host_;
    PowerBarState* state_ = nullptr;
    QWidget* card_ = nullptr;
    QLineEdit* field_ = nullptr;
    QWidget* progress_ = nullptr;
    QLabel* hint_ = nullptr;
    QWidget* divider_ = nullptr;
    QListView* list_ = nullptr;
    QPropertyAnimation* scroll_ = nullptr;
    bool closed_ = false;
};

// Opens the palette over the context's window and completes once it has closed.
QCoro::Task<void> showPowerBar(QWidget* context, ProviderContainer& container);

}  // namespace command_palette
}  // namespace tessarine_studio
