#pragma once

// Small parts of the dark start-up and sign-in pages: the logo, a spinning progress ring and a
// filled button that paint their own colours, whatever the application palette is.

#include <QColor>
#include <QPixmap>
#include <QPushButton>
#include <QWidget>

class QTimer;

namespace tessarine_studio {

// The shell colour behind the start-up screens.
inline constexpr QRgb kStartupBackground = 0xFF06060C;

// "assets/images/logo_new.png" scaled to the width (a null pixmap when the file is missing).
QPixmap appLogo(int width);

// A label showing the logo at the width.
QWidget* makeLogoLabel(int width, QWidget* parent = nullptr);

// An indeterminate circular progress indicator.
class ProgressRing : public QWidget {
public:
    ProgressRing(int diameter, double stroke, QColor color, QWidget* parent = nullptr);
    bool isSpinning() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    double stroke_;
    QColor color_;
    int angle_ = 0;
    QTimer* timer_;
};

// A rounded filled button in one colour; while loading it shows a small ring for its label and
// takes no presses. Dimmed while disabled.
class FilledButton : public QPushButton {
public:
    FilledButton(const QString& label, QColor color, QWidget* parent = nullptr);
    void setLoading(bool loading);
    bool isLoading() const { return loading_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor color_;
    bool loading_ = false;
    ProgressRing* ring_;
};

// A borderless text button (links such as "Forgot password?").
class TextButton : public QPushButton {
public:
    TextButton(const QString& label, QColor color, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor color_;
};

// A label's text cut to at most `maxLines` lines of `width` with an ellipsis at the end.
QString elideToLines(const QString& text, const QFont& font, int width, int maxLines);

}  // namespace tessarine_studio
