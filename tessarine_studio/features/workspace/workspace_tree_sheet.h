#pragma once

// The project tree on a narrow window: a sheet that rises from the bottom of the window over a
// transparent surround. The author drags its top edge between 40 % and 95 % of the window's
// height; it opens at 85 %. A press on the surround or Escape closes it. The tree widget is lent
// to the sheet while it is open and handed back on close, so its rows, selection and expansion
// stay as they were.

#include <QPointer>
#include <QWidget>

#include <functional>

namespace tessarine_studio {

class TreeBottomSheet : public QWidget {
public:
    static constexpr double kMinFraction = 0.40;
    static constexpr double kMaxFraction = 0.95;
    static constexpr double kOpenFraction = 0.85;
    static constexpr int kCornerRadius = 16;

    // Shows `tree` in a sheet over `window`; `onClosed` gets the tree back (already unparented
    // from the sheet) once the sheet closes.
    TreeBottomSheet(QWidget* window, QWidget* tree, std::function<void(QWidget* tree)> onClosed);
    ~TreeBottomSheet() override;

    double fraction() const { return fraction_; }
    // The sheet's height as a share of the window's, kept within the limits.
    void setFraction(double fraction);
    QWidget* panel() const { return panel_; }
    QWidget* handle() const { return handle_; }
    void dismiss();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void place();

    QWidget* panel_;
    QWidget* handle_;
    QPointer<QWidget> tree_;
    std::function<void(QWidget*)> onClosed_;
    double fraction_ = kOpenFraction;
    int dragStartY_ = -1;
    double dragStartFraction_ = kOpenFraction;
    bool closed_ = false;
};

}  // namespace tessarine_studio
