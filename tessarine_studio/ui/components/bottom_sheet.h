#pragma once

// A sheet that rises from the bottom of the window over a surround: the team sheets, the project
// tree on a narrow window and the team chat there. The author drags the handle at its top between
// the smallest and largest share of the window's height; a press on the surround or Escape closes
// it. A modal sheet dims the surround; otherwise it stays see-through.

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

class QVBoxLayout;

namespace tessarine_studio {

struct BottomSheetStyle {
    double initialFraction = 0.75;
    double minFraction = 0.4;
    double maxFraction = 0.95;
    int cornerRadius = 20;
    QColor background = Qt::white;
    QColor grip = QColor(0, 0, 0, 40);
    bool dimmed = true;
};

class BottomSheet : public QWidget {
public:
    BottomSheet(QWidget* window, BottomSheetStyle style);
    ~BottomSheet() override;

    double fraction() const { return fraction_; }
    // The sheet's height as a share of the window's, kept within the limits.
    void setFraction(double fraction);
    const BottomSheetStyle& style() const { return style_; }
    QWidget* panel() const { return panel_; }
    QWidget* handle() const { return handle_; }
    // Where the sheet's content goes, below the handle.
    QVBoxLayout* body() const { return body_; }
    // Hides the sheet, tells the listeners and deletes it later; once only.
    void dismiss();
    bool isDismissed() const { return closed_; }
    // Called once when the sheet closes (also when it is destroyed while open).
    void onClosed(std::function<void()> listener);

    // The sheet open over the widget's window, or null.
    template <typename Sheet>
    static Sheet* openOver(QWidget* context) {
        if (!context || !context->window()) return nullptr;
        // By the C++ type: sheets declare no meta-object of their own.
        for (QWidget* child : context->window()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (auto* typed = dynamic_cast<Sheet*>(child); typed && !typed->isDismissed()) return typed;
        return nullptr;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    // Runs once on close, before the listeners (a sheet that lent a widget takes it back here).
    // A subclass that overrides it calls notifyClosed() from its own destructor, since the base
    // destructor no longer reaches it.
    virtual void closing() {}
    void notifyClosed();

private:
    void place();

    BottomSheetStyle style_;
    QWidget* panel_;
    QWidget* handle_;
    QVBoxLayout* body_;
    std::vector<std::function<void()>> listeners_;
    double fraction_;
    int dragStartY_ = -1;
    double dragStartFraction_;
    bool closed_ = false;
    bool notified_ = false;
};

}  // namespace tessarine_studio
