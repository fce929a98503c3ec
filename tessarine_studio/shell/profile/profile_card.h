#pragma once

// The card at the foot of the navigation rail and drawer: who the studio acts for (the signed-in
// author, or the one an administrator views as), their presence, and the profile menu with "Edit
// Profile", "Impersonate Author" (administrators) and "Log Out".

#include "core/state/consumer.h"

#include <QCoro/QCoroTask>
#include <QMenu>
#include <QString>
#include <QWidget>

#include <optional>

class QStyleOptionMenuItem;
class QVariantAnimation;

namespace tessarine_studio {

class WidgetBinding;

// The profile menu: an entry marked destructive ("Log Out") has its label drawn in the warning
// red as well as its icon.
class ProfileMenu : public QMenu {
    Q_OBJECT
public:
    explicit ProfileMenu(QWidget* parent = nullptr) : QMenu(parent) {}
    static void markDestructive(QAction* action);
    // How the entry is drawn, for tests.
    QStyleOptionMenuItem styleOptionOf(const QAction* action) const;

protected:
    void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override;
};

class ProfileCard : public QWidget {
    Q_OBJECT
public:
    ProfileCard(ProviderContainer& container, bool collapsed, QWidget* parent = nullptr);

    QString name() const { return name_; }
    QString ownStatus() const { return ownStatus_; }
    bool menuOpen() const { return menuOpen_; }
    bool collapsed() const { return collapsed_; }
    QSize sizeHint() const override;

    // Shows the menu against the card and carries out the choice; a failure reaches the caller.
    QCoro::Task<void> openMenu();

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void render(ConsumerRef& ref);
    QCoro::Task<void> showEditProfileDialog();
    QCoro::Task<void> showImpersonateAuthorDialog();
    void setMenuOpen(bool open);

    ProviderContainer& container_;
    bool collapsed_;
    bool menuOpen_ = false;
    QString name_;
    std::optional<QString> avatarUrl_;
    QString ownStatus_;
    bool listensToPictures_ = false;
    qreal chevronTurn_ = 0;  // 0 closed, 1 open: half a turn
    QVariantAnimation* chevron_ = nullptr;
    WidgetBinding* binding_ = nullptr;
};

}  // namespace tessarine_studio
