#include "shell/navigation/navigation_rail.h"

#include "ui/components/inner_shadow.h"
#include "core/providers/core_providers.h"
#include "core/providers/navigation_provider.h"
#include "core/registry/studio_commands.h"
#include "shell/profile/profile_card.h"
#include "core/state/guarded.h"
#include "core/state/widget_binding.h"
#include "core/preferences/display_preferences.h"
#include "core/preferences/preference_store.h"
#include "ui/theme/tessarine_colors.h"
#include "ui/theme/tessarine_theme.h"
#include "core/preferences/ui_scale.h"

#include "protocol/definitions/author_profile.h"

#include <QEnterEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace tessarine_studio {

namespace {

int scaled(double v) { return static_cast<int>(std::lround(v * globalUiScaleFactor())); }

QColor primary() { return currentTheme().colorScheme.primary; }

void paintRailBackground(QPainter& p, const QRect& r) {
    QLinearGradient gradient(r.topLeft(), r.bottomLeft());
    gradient.setColorAt(0, TessarineColors::interfaceBlue);
    gradient.setColorAt(1, TessarineColors::storm);
    p.fillRect(r, gradient);
}

struct RailFlags {
    bool quests = true;
    bool ai = false;
    bool moderator = false;
    SocialSubSection sub = SocialSubSection::authors;
    std::optional<QString> version;
};

RailFlags readFlags(ConsumerRef& ref) {
    RailFlags flags;
    flags.quests = ref.watch(questsEnabledProvider);
    flags.ai = ref.watch(aiEnabledProvider);
    const auto profile = ref.watch(authorProfileProvider);
    if (const auto* p = profile.valueOrNull(); p && !profile.hasError()) flags.moderator = p->isModerator;
    flags.sub = ref.watch(socialSubSectionProvider);
    const auto version = ref.watch(appVersionProvider);
    if (const QString* text = version.valueOrNull(); text && !text->isEmpty()) flags.version = *text;
    return flags;
}

void setSocialSub(ProviderContainer& container, SocialSubSection entry) {
    container.read(socialSubSectionProvider.notifier()).set(entry);
}

void clearLayout(QVBoxLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
}

QString versionLabel(const std::optional<QString>& version, bool collapsed) {
    if (!version) return QString();
    return collapsed ? *version : QStringLiteral("Version ") + *version;
}

// The strip beside the rail with the chevron tab that collapses and expands it.
class CollapseToggle : public QAbstractButton {
public:
    explicit CollapseToggle(QWidget* parent) : QAbstractButton(parent) {
        setCursor(Qt::PointingHandCursor);
        // A button has no size of its own: without this the row gives the tab no height.
        setFixedSize(scaled(12), scaled(36));
        setFocusPolicy(Qt::NoFocus);
    }
    void setCollapsedLook(bool collapsed) {
        collapsed_ = collapsed;
        setToolTip(collapsed ? QStringLiteral("Expand sidebar") : QStringLiteral("Collapse sidebar"));
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF tab(0, height() / 2.0 - scaled(18), width(), scaled(36));
        p.setPen(Qt::NoPen);
        p.setBrush(withOpacity(TessarineColors::mist, 0.18));
        p.drawRoundedRect(tab, 4, 4);
        p.translate(tab.center());
        if (!collapsed_) p.rotate(180);
        const double s = width() * 0.8;
        paintShellIcon(p, ShellIcon::chevronRight, QRectF(-s / 2, -s / 2, s, s), TessarineColors::mist);
    }

private:
    bool collapsed_ = false;
};

}  // namespace

LogoMark::LogoMark(QWidget* parent) : QWidget(parent) {}

void LogoMark::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintLogo(p, QRectF(rect()));
}

std::vector<NavigationEntry> navigationEntries(bool questsEnabled, bool aiEnabled) {
    std::vector<NavigationEntry> entries = {
        {TessarineSection::dashboard, QStringLiteral("Dashboard"), ShellIcon::dashboard},
        {TessarineSection::projects, QStringLiteral("Projects"), ShellIcon::leaf},
        {TessarineSection::workspace, QStringLiteral("Workspace"), ShellIcon::workspaces},
        {TessarineSection::tasks, QStringLiteral("Tasks"), ShellIcon::checklist},
        {TessarineSection::collaboration, QStringLiteral("Collaboration"), ShellIcon::handshake},
        {TessarineSection::social, QStringLiteral("Social"), ShellIcon::hub},
    };
    if (questsEnabled) entries.push_back({TessarineSection::quests, QStringLiteral("Quests"), ShellIcon::trophy});
    if (aiEnabled) entries.push_back({TessarineSection::tools, QStringLiteral("Tools"), ShellIcon::handyman});
    entries.push_back({TessarineSection::importExport, QStringLiteral("Import / Export"), ShellIcon::importExport});
    entries.push_back({TessarineSection::settings, QStringLiteral("Settings"), ShellIcon::settings});
    return entries;
}

std::vector<SocialSubEntry> socialSubEntries(bool isModerator) {
    std::vector<SocialSubEntry> entries = {
        {SocialSubSection::authors, QStringLiteral("Authors"), ShellIcon::person},
        {SocialSubSection::discussions, QStringLiteral("Discussions"), ShellIcon::forum},
        {SocialSubSection::myBlog, QStringLiteral("My Blog"), ShellIcon::rssFeed},
    };
    if (isModerator)
        entries.push_back({SocialSubSection::moderation, QStringLiteral("Moderation"), ShellIcon::adminPanel});
    return entries;
}

// ---- RailItem ----

RailItem::RailItem(const QString& label, ShellIcon icon, bool sub, QWidget* parent)
    : QAbstractButton(parent), label_(label), icon_(icon), sub_(sub) {
    setText(label);
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void RailItem::setSelectedLook(bool selected) {
    selected_ = selected;
    update();
}

void RailItem::setCollapsedLook(bool collapsed) {
    collapsed_ = collapsed;
    setToolTip(collapsed ? label_ : QString());
    update();
}

QSize RailItem::sizeHint() const { return QSize(scaled(sub_ ? 160 : 180), scaled(sub_ ? 32 : 40)); }

void RailItem::enterEvent(QEnterEvent*) {
    hovered_ = true;
    update();
}
void RailItem::leaveEvent(QEvent*) {
    hovered_ = false;
    update();
}

void RailItem::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(2, 2, -2, -2);
    const bool narrow = collapsed_ || width() < 60;
    const QColor accent = primary();
    if (selected_) {
        p.setBrush(QColor(255, 255, 255, sub_ ? 14 : 22));
        p.setPen(QPen(withOpacity(accent, 0.18), 1));
        p.drawRoundedRect(r, 10, 10);
    } else if (hovered_) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 10));
        p.drawRoundedRect(r, 10, 10);
    }
    const double iconSize = scaled(sub_ ? 16 : 20);
    const QColor iconColor = selected_ ? accent : TessarineColors::mist;
    if (narrow) {
        paintShellIcon(p, icon_,
                       QRectF(r.center().x() - iconSize / 2, r.center().y() - iconSize / 2, iconSize, iconSize),
                       iconColor);
        return;
    }
    double x = r.left() + (sub_ ? scaled(22) : 0);
    if (selected_) {
        p.setPen(Qt::NoPen);
        p.setBrush(accent);
        p.drawRoundedRect(QRectF(x + 3, r.top() + r.height() * 0.25, 3, r.height() * 0.5), 1.5, 1.5);
    }
    x += scaled(14);
    paintShellIcon(p, icon_, QRectF(x, r.center().y() - iconSize / 2, iconSize, iconSize), iconColor);
    x += iconSize + scaled(12);
    QFont f = font();
    f.setPixelSize(scaled(sub_ ? 12.5 : 14));
    f.setWeight(selected_ ? QFont::DemiBold : QFont::Normal);
    p.setFont(f);
    p.setPen(selected_ ? QColor(0xFFF7F7FC) : TessarineColors::mist);
    const QRectF textBox(x, r.top(), r.right() - x - 6, r.height());
    p.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft,
               p.fontMetrics().elidedText(label_, Qt::ElideRight, int(textBox.width())));
}

// ---- the rail ----

int TessarineNavigationRail::widthFor(bool collapsed) { return scaled(collapsed ? 58 : 200); }

TessarineNavigationRail::TessarineNavigationRail(ProviderContainer& container, TessarineSection selected,
                                                 SectionCallback onSelect, QWidget* parent)
    : QWidget(parent), container_(container), onSelect_(std::move(onSelect)), highlighted_(selected) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    bar_ = new QWidget(this);
    auto* column = new QVBoxLayout(bar_);
    column->setContentsMargins(scaled(8), scaled(12), scaled(8), scaled(12));
    column->setSpacing(scaled(4));
    auto* entriesHost = new QWidget(bar_);
    entries_ = new QVBoxLayout(entriesHost);
    entries_->setContentsMargins(0, 0, 0, 0);
    entries_->setSpacing(scaled(4));
    column->addWidget(entriesHost);
    column->addStretch(1);
    chats_ = new QVBoxLayout;
    chats_->setContentsMargins(0, 0, 0, 0);
    column->addLayout(chats_);
    card_ = new QVBoxLayout;
    card_->setContentsMargins(0, scaled(4), 0, 0);
    column->addLayout(card_);
    version_ = new QLabel(bar_);
    version_->setAlignment(Qt::AlignCenter);
    version_->setStyleSheet(QStringLiteral("color: rgba(200,202,230,120); font-size: %1px;").arg(scaled(11)));
    column->addWidget(version_);
    auto* shadow = new InnerShadow(bar_, CornerRadii{}, QColor(0, 0, 0, 60), 12, QPointF(-2, 0), this);
    row->addWidget(shadow);

    auto* toggle = new CollapseToggle(this);
    toggle_ = toggle;
    row->addWidget(toggle);
    QObject::connect(toggle, &QAbstractButton::clicked, this, [this] { toggleCollapsed(); });

    widthAnimation_ = new QVariantAnimation(this);
    widthAnimation_->setDuration(220);
    widthAnimation_->setEasingCurve(QEasingCurve::OutCubic);
    QObject::connect(widthAnimation_, &QVariantAnimation::valueChanged, this,
                     [this](const QVariant& v) { bar_->parentWidget()->setFixedWidth(v.toInt()); });

    static_cast<CollapseToggle*>(toggle_)->setCollapsedLook(false);
    applyWidth(false);
    binding_ = new WidgetBinding(this, container_, [this](ConsumerRef& ref) { render(ref); });

    // The stored flag arrives after the first frame; until then the rail is expanded.
    QPointer<TessarineNavigationRail> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self) return;
        runGuarded(QStringLiteral("TessarineNavigationRail"), [&] {
            PreferenceStore* store = self->container_.read(preferenceStoreProvider);
            const bool stored =
                store ? store->getBool(QString::fromLatin1(kNavRailCollapsedKey)).value_or(false) : false;
            if (stored != self->collapsed_) {
                self->collapsed_ = stored;
                self->binding_->render();
                self->applyWidth(false);
            }
        });
    });
}

TessarineNavigationRail::~TessarineNavigationRail() = default;

void TessarineNavigationRail::applyWidth(bool animate) {
    QWidget* host = bar_->parentWidget();
    const int target = widthFor(collapsed_);
    widthAnimation_->stop();
    if (animate && isVisible()) {
        widthAnimation_->setStartValue(host->width() > 0 ? host->width() : target);
        widthAnimation_->setEndValue(target);
        widthAnimation_->start();
    } else {
        host->setFixedWidth(target);
    }
    static_cast<CollapseToggle*>(toggle_)->setCollapsedLook(collapsed_);
}

void TessarineNavigationRail::toggleCollapsed() {
    collapsed_ = !collapsed_;
    binding_->render();
    applyWidth(true);
    const bool value = collapsed_;
    runGuarded(QStringLiteral("TessarineNavigationRail"), [&] {
        if (PreferenceStore* store = container_.read(preferenceStoreProvider))
            store->setBool(QString::fromLatin1(kNavRailCollapsedKey), value);
    });
}

void TessarineNavigationRail::setSelected(TessarineSection section) {
    highlighted_ = section;
    binding_->render();
}

void TessarineNavigationRail::choose(TessarineSection section) {
    highlighted_ = section;
    if (section == TessarineSection::social) setSocialSub(container_, SocialSubSection::authors);
    binding_->render();
    if (onSelect_) onSelect_(section);
}

void TessarineNavigationRail::render(ConsumerRef& ref) {
    const RailFlags flags = readFlags(ref);
    clearLayout(entries_);
    items_.clear();
    subItems_.clear();
    for (const NavigationEntry& e : navigationEntries(flags.quests, flags.ai)) {
        auto* item = new RailItem(e.label, e.icon, false);
        item->setSelectedLook(e.section == highlighted_);
        item->setCollapsedLook(collapsed_);
        const TessarineSection s = e.section;
        QObject::connect(item, &QAbstractButton::clicked, this, [this, s] { choose(s); });
        entries_->addWidget(item);
        items_.emplace_back(e.section, item);
        if (e.section == TessarineSection::social && highlighted_ == TessarineSection::social) {
            for (const SocialSubEntry& sub : socialSubEntries(flags.moderator)) {
                auto* subItem = new RailItem(sub.label, sub.icon, true);
                subItem->setSelectedLook(sub.entry == flags.sub);
                subItem->setCollapsedLook(collapsed_);
                const SocialSubSection which = sub.entry;
                QObject::connect(subItem, &QAbstractButton::clicked, this,
                                 [this, which] { setSocialSub(container_, which); });
                entries_->addWidget(subItem);
                subItems_.emplace_back(sub.entry, subItem);
            }
        }
    }
    version_->setText(versionLabel(flags.version, collapsed_));
    version_->setVisible(flags.version.has_value());
    if (chatsCollapsed_ != collapsed_) {
        chatsCollapsed_ = collapsed_;
        clearLayout(chats_);
        if (const auto* make = registries(container_).command(commands::teamChatButtons))
            chats_->addWidget((*make)(container_, collapsed_, bar_));
        clearLayout(card_);
        card_->addWidget(new ProfileCard(container_, collapsed_, bar_));
    }
}

RailItem* TessarineNavigationRail::entryFor(TessarineSection section) const {
    for (const auto& [s, item] : items_)
        if (s == section) return item;
    return nullptr;
}

QWidget* TessarineNavigationRail::profileCard() const {
    return card_->count() > 0 ? card_->itemAt(0)->widget() : nullptr;
}

RailItem* TessarineNavigationRail::subEntryFor(SocialSubSection entry) const {
    for (const auto& [e, item] : subItems_)
        if (e == entry) return item;
    return nullptr;
}

QStringList TessarineNavigationRail::entryLabels() const {
    QStringList labels;
    for (const auto& [s, item] : items_) labels << item->text();
    return labels;
}

QString TessarineNavigationRail::versionText() const { return version_->isHidden() ? QString() : version_->text(); }

void TessarineNavigationRail::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintRailBackground(p, rect());
}

// ---- the drawer ----

TessarineNavigationDrawer::TessarineNavigationDrawer(ProviderContainer& container, TessarineSection selected,
                                                     SectionCallback onSelect, QWidget* parent)
    : QWidget(parent), container_(container), onSelect_(std::move(onSelect)), highlighted_(selected) {
    if (parent) setGeometry(parent->rect());
    panel_ = new QWidget(this);
    panel_->setGeometry(0, 0, scaled(280), height());
    panel_->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(panel_);
    column->setContentsMargins(scaled(12), scaled(16), scaled(12), scaled(12));
    column->setSpacing(scaled(8));

    auto* brand = new QWidget(panel_);
    auto* brandRow = new QHBoxLayout(brand);
    brandRow->setContentsMargins(0, 0, 0, 0);
    auto* logo = new LogoMark(brand);
    logo->setFixedSize(scaled(28), scaled(28));
    auto* name = new QLabel(QStringLiteral("Tessarine"), brand);
    QFont nameFont(displayFontFamily());
    nameFont.setBold(true);
    nameFont.setPixelSize(scaled(18));
    name->setFont(nameFont);
    name->setStyleSheet(QStringLiteral("color: #F7F7FC;"));
    auto* badge = new QLabel(QStringLiteral("STUDIO"), brand);
    badge->setStyleSheet(QStringLiteral("color: #C8CAE6; border: 1px solid rgba(200,202,230,90); border-radius: 4px; "
                                        "padding: 1px 4px; font-size: %1px;")
                             .arg(scaled(9)));
    brandRow->addWidget(logo);
    brandRow->addWidget(name);
    brandRow->addWidget(badge);
    brandRow->addStretch(1);
    column->addWidget(brand);
    auto* divider = new QFrame(panel_);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: rgba(200,202,230,40);"));
    column->addWidget(divider);

    auto* scroll = new QScrollArea(panel_);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setStyleSheet(QStringLiteral("background: transparent;"));
    auto* list = new QWidget(scroll);
    entries_ = new QVBoxLayout(list);
    entries_->setContentsMargins(0, 0, 0, 0);
    entries_->setSpacing(scaled(4));
    scroll->setWidget(list);
    column->addWidget(scroll, 1);
    if (const auto* make = registries(container_).command(commands::teamChatButtons))
        column->addWidget((*make)(container_, false, panel_));
    column->addWidget(new ProfileCard(container_, false, panel_));
    version_ = new QLabel(panel_);
    version_->setAlignment(Qt::AlignCenter);
    version_->setStyleSheet(QStringLiteral("color: rgba(200,202,230,120);"));
    column->addWidget(version_);

    new WidgetBinding(this, container_, [this](ConsumerRef& ref) { render(ref); });
}

void TessarineNavigationDrawer::render(ConsumerRef& ref) {
    const RailFlags flags = readFlags(ref);
    clearLayout(entries_);
    items_.clear();
    for (const NavigationEntry& e : navigationEntries(flags.quests, flags.ai)) {
        auto* item = new RailItem(e.label, e.icon, false);
        item->setSelectedLook(e.section == highlighted_);
        const TessarineSection s = e.section;
        QObject::connect(item, &QAbstractButton::clicked, this, [this, s] { select(s); });
        entries_->addWidget(item);
        items_.emplace_back(e.section, item);
        if (e.section == TessarineSection::social && highlighted_ == TessarineSection::social) {
            for (const SocialSubEntry& sub : socialSubEntries(flags.moderator)) {
                auto* subItem = new RailItem(sub.label, sub.icon, true);
                subItem->setSelectedLook(sub.entry == flags.sub);
                const SocialSubSection which = sub.entry;
                QObject::connect(subItem, &QAbstractButton::clicked, this,
                                 [this, which] { setSocialSub(container_, which); });
                entries_->addWidget(subItem);
            }
        }
    }
    entries_->addStretch(1);
    version_->setText(versionLabel(flags.version, false));
    version_->setVisible(flags.version.has_value());
}

void TessarineNavigationDrawer::select(TessarineSection section) {
    if (section == TessarineSection::social) setSocialSub(container_, SocialSubSection::authors);
    auto onSelect = onSelect_;
    close();
    highlighted_ = section;
    if (onSelect) onSelect(section);
}

void TessarineNavigationDrawer::close() {
    if (closed_) return;
    closed_ = true;
    hide();
    if (onClosed_) onClosed_();
    deleteLater();
}

RailItem* TessarineNavigationDrawer::entryFor(TessarineSection section) const {
    for (const auto& [s, item] : items_)
        if (s == section) return item;
    return nullptr;
}

void TessarineNavigationDrawer::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, 90));
    panel_->setGeometry(0, 0, panel_->width(), height());
    paintRailBackground(p, panel_->geometry());
}

void TessarineNavigationDrawer::mousePressEvent(QMouseEvent* event) {
    if (!panel_->geometry().contains(event->position().toPoint())) close();
}

}  // namespace tessarine_studio
