#pragma once

// Reloads all data at the author's request: drops every data provider's value, rebuilds the
// clean workspace tabs and spins until the profile and the project list are back.

#include <QAbstractButton>
#include <QCoro/QCoroTask>

class QVariantAnimation;

namespace tessarine_studio {

class ProviderContainer;

class RefreshButton : public QAbstractButton {
public:
    explicit RefreshButton(ProviderContainer& container, QWidget* parent = nullptr);
    bool isRefreshing() const { return refreshing_; }
    // One full reload; a click while one runs does nothing.
    QCoro::Task<void> refresh();
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void finishTurn();

    ProviderContainer& container_;
    bool refreshing_ = false;
    double turns_ = 0;
    QVariantAnimation* spin_ = nullptr;
};

}  // namespace tessarine_studio
