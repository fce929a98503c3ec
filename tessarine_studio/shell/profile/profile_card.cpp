/*
 * Paints the card for the current author and runs its menu. render copies the name, picture
 * address and presence from the providers into fields, and paintEvent draws from them. A left
 * click goes through openMenu, which shows the menu, awaits the dialog or log out that was chosen
 * and resets the open state at the end, also after a failure. An edited profile is saved to the
 * server first; after that the viewed profile is patched and the author's profile provider
 * invalidated, so that render sees the new values.
 */
#include "shell/profile/profile_card.h"

#include "core/providers/client_provider.h"
#include "core/providers/core_providers.h"
#include "core/providers/impersonation_provider.h"
#include "core/providers/presence_provider.h"
#include "core/state/guarded.h"
#include "core/state/provider_container.h"
#include "core/state/widget_binding.h"
#include "shell/profile/edit_profile_dialog.h"
#include "shell/profile/impersonate_author_dialog.h"
#include "shell/profile/profile_menu.h"
#include "ui/components/avatar_circle.h"
#include "ui/components/material_icon.h"
#include "ui/components/picture_source.h"
#include "ui/components/shell_message.h"
#include "ui/theme/tessarine_colors.h"

#include "protocol/client.h"
#include "protocol/definitions/author_profile.h"
#include "protocol/endpoints/endpoint_author.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStyleOptionMenuItem>
#include <QVariantAnimation>

namespace tessarine_studio {

using tessarine_client::AuthorProfile;

namespace {

constexpr int kAvatarRadius = 20;
constexpr int kPadding = 8;
constexpr int kEntryHeight = 48;
constexpr int kChevronMs = 150;
const QColor kWarningRed{0xF8, 0x71, 0x71};

std::optional<std::string> stdText(const std::optional<QString>& text) {
    if (!text) return std::nullopt;
    return text->toStdString();
}

// Texts are taken by value because the coroutine suspends at the server call and outlives the
// caller's arguments; container is a reference and must outlast the save. A failing call throws
// out of the co_await, so neither provider is touched then.
QCoro::Task<void> saveProfileFields(ProviderContainer& container, tessarine_client::UuidValue authorId, QString penName,
                                    std::optional<QString> avatarUrl, QString bio, QString website, bool isPublic) {
    const auto client = container.read(clientProvider);
    co_await client->author.updateProfile(authorId, penName.toStdString(), stdText(avatarUrl), bio.toStdString(),
                                          website.toStdString(), isPublic);
    // While viewing as this author the profile comes from the impersonation: it takes the new
    // fields too, or every view would go on showing the old ones.
    if (const auto& viewed = container.read(impersonatedProfileProvider); viewed && viewed->id == authorId) {
        // Starts from the viewed profile so that fields the dialog does not edit keep their
        // values. The view is looked up after the server answered, so one that ended or moved to
        // another author meanwhile is left alone.
        AuthorProfile changed = *viewed;
        changed.penName = penName.toStdString();
        changed.avatarUrl = stdText(avatarUrl);
        changed.bio = bio.toStdString();
        changed.websiteUrl = website.toStdString();
        changed.isPublic = isPublic;
        container.read(impersonatedProfileProvider.notifier()).updateViewed(changed);
    }
    container.invalidate(authorProfileProvider);
}

}  // namespace

ProfileCard::ProfileCard(ProviderContainer& container, bool collapsed, QWidget* parent)
    : QWidget(parent), container_(container), collapsed_(collapsed) {
    setObjectName(QStringLiteral("profileCard"));
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    chevron_ = new QVariantAnimation(this);
    chevron_->setDuration(kChevronMs);
    connect(chevron_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        chevronTurn_ = v.toReal();
        update();
    });
    binding_ = new WidgetBinding(this, container_, [this](ConsumerRef& ref) { render(ref); });
}

// The side is 2 * 20 + 2 * 8 = 56, so the card asks for 56 x 56 when collapsed and 184 x 56
// otherwise.
QSize ProfileCard::sizeHint() const {
    const int side = 2 * kAvatarRadius + 2 * kPadding;
    return collapsed_ ? QSize(side, side) : QSize(184, side);
}

void ProfileCard::render(ConsumerRef& ref) {
    const auto profile = ref.watch(authorProfileProvider);
    const AuthorProfile* shown = profile.valueOrNull();
    name_ = profileCardName(shown);
    avatarUrl_ = shown && shown->avatarUrl ? std::optional<QString>(QString::fromStdString(*shown->avatarUrl))
                                           : std::nullopt;
    ownStatus_ = ref.watch(presenceProvider).ownStatus;
    // Asked while the card shows, so that the answer is there when the menu opens.
    (void)ref.watch(isAdminProvider);
    setToolTip(collapsed_ ? name_ : QString());
    // render runs again on each change, so the flag keeps a second connection from being added.
    if (avatarUrl_ && !listensToPictures_) {
        listensToPictures_ = true;
        connect(&avatarPictures(2 * kAvatarRadius, devicePixelRatioF()), &PictureLoader::changed, this,
                [this](const QString&) { update(); });
    }
}

// Turns the chevron from wherever it stands: a menu closed when chevronTurn_ is 0.4 animates from
// 0.4 to 0, without a jump to 1 first.
void ProfileCard::setMenuOpen(bool open) {
    menuOpen_ = open;
    chevron_->stop();
    chevron_->setStartValue(chevronTurn_);
    chevron_->setEndValue(open ? 1.0 : 0.0);
    chevron_->start();
    update();
}

void ProfileCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const bool hovered = underMouse();
    p.setPen(QPen(QColor(200, 202, 230, menuOpen_ ? 90 : 40), 1));
    p.setBrush(QColor(255, 255, 255, menuOpen_ ? 36 : (hovered ? 20 : 10)));
    p.drawRoundedRect(box, 10, 10);

    const qreal diameter = 2 * kAvatarRadius;
    const qreal left = collapsed_ ? (width() - diameter) / 2.0 : kPadding;
    const QRectF avatar(left, (height() - diameter) / 2.0, diameter, diameter);
    if (avatarUrl_ && avatarAddress(avatarUrl_)) {
        paintAvatar(p, avatar, std::nullopt, avatarUrl_, TessarineColors::interfaceBlue, devicePixelRatioF());
    } else {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 30));
        p.drawEllipse(avatar);
        const int glyph = 22;
        p.drawPixmap(QPointF(avatar.center().x() - glyph / 2.0, avatar.center().y() - glyph / 2.0),
                     materialIcon(QStringLiteral("landscape"), glyph, kLightInk).pixmap(glyph, glyph));
    }
    // The author's own presence at the avatar's lower right.
    const qreal dot = 11;
    // With the avatar spanning 8 to 48, the dot spans 38 to 49 and so reaches 1 px past the
    // avatar's box.
    const QRectF dotBox(avatar.right() - dot + 1, avatar.bottom() - dot + 1, dot, dot);
    p.setPen(QPen(TessarineColors::midnight, 2));
    p.setBrush(presenceDotColor(ownStatus_));
    p.drawEllipse(dotBox);
    if (collapsed_) return;

    const int textLeft = static_cast<int>(avatar.right()) + 10;
    const int chevronSide = 18;
    // At a width of 184 the text starts at 58 and gets 184 - 58 - 18 - 16 = 92 px. The lower bound
    // of 0 covers a card narrower than its fixed parts.
    const int textWidth = std::max(0, width() - textLeft - chevronSide - 2 * kPadding);
    QFont nameFont = font();
    nameFont.setBold(true);
    nameFont.setPixelSize(13);
    p.setFont(nameFont);
    p.setPen(kLightInk);
    const QFontMetrics nameMetrics(nameFont);
    const int nameTop = height() / 2 - nameMetrics.height();
    p.drawText(QRect(textLeft, nameTop, textWidth, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
               nameMetrics.elidedText(name_, Qt::ElideRight, textWidth));
    QFont roleFont = font();
    roleFont.setPixelSize(11);
    p.setFont(roleFont);
    p.setPen(QColor(200, 202, 230, 170));
    p.drawText(QRect(textLeft, height() / 2 + 1, textWidth, QFontMetrics(roleFont).height()),
               Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Author"));

    p.save();
    p.translate(width() - kPadding - chevronSide / 2.0, height() / 2.0);
    p.rotate(180.0 * chevronTurn_);
    p.drawPixmap(QPointF(-chevronSide / 2.0, -chevronSide / 2.0),
                 materialIcon(QStringLiteral("expand_more"), chevronSide, QColor(200, 202, 230)).pixmap(chevronSide, chevronSide));
    p.restore();
}

void ProfileCard::mouseReleaseEvent(QMouseEvent* event) {
    QWidget::mouseReleaseEvent(event);
    // A press that is dragged off the card and released outside opens nothing.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
    // A failing choice is said over the window, not only printed.
    launch(QStringLiteral("ProfileCard"), openMenu(), shellMessageOnError(this));
}

// The object name is the mark that initStyleOption looks for, so nothing else may give a menu
// entry this name.
void ProfileMenu::markDestructive(QAction* action) { action->setObjectName(QStringLiteral("destructive")); }

QStyleOptionMenuItem ProfileMenu::styleOptionOf(const QAction* action) const {
    QStyleOptionMenuItem option;
    initStyleOption(&option, action);
    return option;
}

void ProfileMenu::initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const {
    // The base call comes first because it fills the palette that is then recoloured.
    QMenu::initStyleOption(option, action);
    if (!action || action->objectName() != QLatin1String("destructive")) return;
    // The hovered entry keeps the highlight's own text colour, which reads on the highlight.
    for (auto role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
        option->palette.setColor(role, kWarningRed);
}

// menuOpen_ stays true until the chosen dialog or log out has finished, so further clicks
// meanwhile return at the first check.
QCoro::Task<void> ProfileCard::openMenu() {
    // Not laid out: nowhere to place the menu.
    if (!isVisible() || width() <= 0 || height() <= 0 || menuOpen_) co_return;
    // The menu and the dialogs let other events run, during which the card may be destroyed; self
    // then turns null and no member may be used.
    QPointer<ProfileCard> self(this);
    setMenuOpen(true);
    // Stays empty when the menu is dismissed; an empty optional equals no action, so all branches
    // below are passed over.
    std::optional<ProfileMenuAction> chosen;
    {
        ProfileMenu menu(this);
        menu.setObjectName(QStringLiteral("profileMenu"));
        // The expanded card's 184 px are kept, while the collapsed card's 56 px are raised to 180
        // to give the labels room.
        menu.setFixedWidth(std::max(width(), 180));
        menu.setStyleSheet(QStringLiteral("QMenu { padding: 4px; } QMenu::item { min-height: %1px; padding: 0 14px; }")
                               .arg(kEntryHeight - 8));
        // The administrator answer is read once per opening; one that arrives while the menu
        // stands shows at the next opening.
        for (const ProfileMenuEntry& entry : profileMenuEntries(container_.read(isAdminProvider))) {
            const QColor colour = entry.destructive ? kWarningRed : menu.palette().color(QPalette::Text);
            QAction* action = menu.addAction(materialIcon(entry.icon, 20, colour), entry.label);
            action->setData(static_cast<int>(entry.action));
            if (entry.destructive) ProfileMenu::markDestructive(action);
        }
        // Anchored to the card's top edge: the menu stands above it.
        const QPoint at = mapToGlobal(QPoint(0, 0)) - QPoint(0, menu.sizeHint().height());
        // exec blocks in its own event loop and returns null without a choice. The number stored
        // with setData is turned back into the action.
        if (QAction* picked = menu.exec(at)) chosen = static_cast<ProfileMenuAction>(picked->data().toInt());
    }
    if (!self) co_return;
    try {
        if (chosen == ProfileMenuAction::editProfile) {
            co_await showEditProfileDialog();
        } else if (chosen == ProfileMenuAction::impersonateAuthor) {
            co_await showImpersonateAuthorDialog();
        } else if (chosen == ProfileMenuAction::logOut) {
            co_await logOut(container_);
        }
    } catch (...) {
        // Reset here as well, or after one failure the card would count as open and never show its
        // menu again. The rethrow lets the caller report the error.
        if (self) self->setMenuOpen(false);
        throw;
    }
    if (self) self->setMenuOpen(false);
}

QCoro::Task<void> ProfileCard::showEditProfileDialog() {
    const auto value = container_.read(authorProfileProvider);
    const AuthorProfile* profile = value.valueOrNull();
    if (!profile) co_return;
    // The save action captures the container rather than this, so it does not depend on the card.
    ProviderContainer& container = container_;
    const tessarine_client::UuidValue authorId = profile->id;
    // The coroutine takes everything by value: the dialog may go while it runs.
    auto save = [&container, authorId](QString penName, std::optional<QString> avatarUrl, QString bio, QString website,
                                       bool isPublic) {
        return saveProfileFields(container, authorId, std::move(penName), std::move(avatarUrl), std::move(bio),
                                 std::move(website), isPublic);
    };
    co_await tessarine_studio::showEditProfileDialog(this, container_, EditProfileInput::of(*profile), std::move(save));
}

QCoro::Task<void> ProfileCard::showImpersonateAuthorDialog() {
    // Qualified, because inside the class the member of the same name hides the free function.
    co_await tessarine_studio::showImpersonateAuthorDialog(this, container_);
}

}  // namespace tessarine_studio
