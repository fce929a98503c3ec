#pragma once

// The amber strip under the other banners while an administrator views the studio as another
// author: whose account changes go to, and "Exit". Nothing at all otherwise.

#include "core/state/consumer.h"

#include <QWidget>

class QLabel;
class QPushButton;

namespace tessarine_studio {

class ImpersonationBanner : public QWidget {
    Q_OBJECT
public:
    explicit ImpersonationBanner(ProviderContainer& container, QWidget* parent = nullptr);

    // The strip's text as shown (without the markup), empty while hidden.
    QString text() const;
    QPushButton* exitButton() const { return exit_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void render(ConsumerRef& ref);
    void applyText();

    ProviderContainer& container_;
    QLabel* text_ = nullptr;
    QPushButton* exit_ = nullptr;
    QString plain_;
    QString name_;
};

}  // namespace tessarine_studio
