#pragma once

// The buttons of a dialog's action row: a filled primary button, a quiet secondary one, and the
// filled destructive button of the confirm-delete dialog.

#include <QPushButton>

class QTimer;

namespace tessarine_studio {

class DialogActionButton : public QPushButton {
public:
    enum class Kind { primary, secondary, destructive };

    DialogActionButton(const QString& label, Kind kind, QWidget* parent = nullptr);

    Kind kind() const { return kind_; }
    // While loading the button takes no presses; a primary one shows a spinner for its label.
    void setLoading(bool loading);
    bool isLoading() const { return loading_; }
    bool showsSpinner() const { return loading_ && kind_ == Kind::primary; }

    // The colours the button paints with (from the current theme).
    QColor backgroundColor() const;
    QColor labelColor() const;
    int labelWeight() const;

    static constexpr int kHorizontalPadding = 24;
    static constexpr int kVerticalPadding = 14;
    static constexpr int kCornerRadius = 8;
    static constexpr int kSpinnerSize = 18;
    static constexpr int kSpinnerStroke = 2;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QFont labelFont() const;
    void updateSpinnerTimer();

    Kind kind_;
    bool loading_ = false;
    int spinnerAngle_ = 0;
    QTimer* spinnerTimer_;
};

}  // namespace tessarine_studio
