#pragma once

// The strip under the top bar that offers a newer release, shows its download and reports a
// failed one. It checks when first shown and every 6 hours.

#include <QWidget>

class QLabel;
class QHBoxLayout;
class QTimer;

namespace tessarine_studio {

class ProviderContainer;
class ConsumerRef;
class WidgetBinding;

class UpdateBanner : public QWidget {
public:
    explicit UpdateBanner(ProviderContainer& container, QWidget* parent = nullptr);

    QString text() const;
    // The buttons' labels, in order.
    QStringList buttonLabels() const;
    bool pressButton(const QString& label);
    QTimer* checkTimer() const { return timer_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void render(ConsumerRef& ref);
    void showReleaseNotes();

    ProviderContainer& container_;
    WidgetBinding* binding_ = nullptr;
    QTimer* timer_ = nullptr;
    QWidget* icon_ = nullptr;
    QLabel* text_ = nullptr;
    QWidget* buttons_ = nullptr;
    QHBoxLayout* buttonRow_ = nullptr;
    QWidget* bar_ = nullptr;
    QColor color_;
};

}  // namespace tessarine_studio
