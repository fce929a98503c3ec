#pragma once

// The navigation rail at the left of wide windows (collapsible to icons, remembered between
// runs) and the drawer that holds the same entries on narrow windows. Both only report the
// chosen section; the main screen decides whether to go there.

#include "core/providers/navigation_provider.h"
#include "core/state/consumer.h"
#include "ui/components/shell_icons.h"
#include "core/navigation/tessarine_section.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QVBoxLayout;
class QLabel;
class QVariantAnimation;

namespace tessarine_studio {

class WidgetBinding;

inline constexpr const char* kNavRailCollapsedKey = "nav_rail_collapsed";

struct NavigationEntry {
    TessarineSection section;
    QString label;
    ShellIcon icon;
};
// The entries in order; Quests only with quests on, Tools only with AI on.
std::vector<NavigationEntry> navigationEntries(bool questsEnabled, bool aiEnabled);

struct SocialSubEntry {
    SocialSubSection entry;
    QString label;
    ShellIcon icon;
};
// Authors, Discussions, My Blog, and Moderation for moderators.
std::vector<SocialSubEntry> socialSubEntries(bool isModerator);

// The product mark at the size it is given.
class LogoMark : public QWidget {
public:
    explicit LogoMark(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;
};

// One entry of the rail or drawer: the whole item is one tap target.
class RailItem : public QAbstractButton {
public:
    RailItem(const QString& label, ShellIcon icon, bool sub, QWidget* parent = nullptr);
    void setSelectedLook(bool selected);
    bool selectedLook() const { return selected_; }
    void setCollapsedLook(bool collapsed);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    QString label_;
    ShellIcon icon_;
    bool sub_;
    bool selected_ = false;
    bool collapsed_ = false;
    bool hovered_ = false;
};

using SectionCallback = std::function<void(TessarineSection)>;

class TessarineNavigationRail : public QWidget {
public:
    TessarineNavigationRail(ProviderContainer& container, TessarineSection selected, SectionCallback onSelect,
                            QWidget* parent = nullptr);
    ~TessarineNavigationRail() override;

    // The main screen's current section: becomes the highlight.
    void setSelected(TessarineSection section);
    TessarineSection highlighted() const { return highlighted_; }
    bool isCollapsed() const { return collapsed_; }
    // Flips the collapsed flag at once, then stores it.
    void toggleCollapsed();
    // The entry of a section (nullptr when it is not shown).
    RailItem* entryFor(TessarineSection section) const;
    QWidget* profileCard() const;
    RailItem* subEntryFor(SocialSubSection entry) const;
    QStringList entryLabels() const;
    QAbstractButton* collapseToggle() const { return toggle_; }
    QString versionText() const;

    static int widthFor(bool collapsed);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void render(ConsumerRef& ref);
    void choose(TessarineSection section);
    void applyWidth(bool animate);

    ProviderContainer& container_;
    SectionCallback onSelect_;
    TessarineSection highlighted_;
    bool collapsed_ = false;
    QWidget* bar_ = nullptr;
    QVBoxLayout* entries_ = nullptr;
    QLabel* version_ = nullptr;
    // The team chat buttons above the foot, made again when the rail collapses or expands.
    QVBoxLayout* chats_ = nullptr;
    std::optional<bool> chatsCollapsed_;
    // The profile card at the foot, made again with the chat buttons.
    QVBoxLayout* card_ = nullptr;
    QAbstractButton* toggle_ = nullptr;
    QVariantAnimation* widthAnimation_ = nullptr;
    std::vector<std::pair<TessarineSection, RailItem*>> items_;
    std::vector<std::pair<SocialSubSection, RailItem*>> subItems_;
    WidgetBinding* binding_ = nullptr;
};

// The panel that slides in from the left on narrow windows; it closes itself on a choice.
class TessarineNavigationDrawer : public QWidget {
public:
    TessarineNavigationDrawer(ProviderContainer& container, TessarineSection selected, SectionCallback onSelect,
                              QWidget* parent = nullptr);

    TessarineSection highlighted() const { return highlighted_; }
    RailItem* entryFor(TessarineSection section) const;
    // Called once the drawer has closed (by a choice or a click beside it).
    void onClosed(std::function<void()> listener) { onClosed_ = std::move(listener); }
    void close();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;

private:
    void render(ConsumerRef& ref);
    void select(TessarineSection section);

    ProviderContainer& container_;
    SectionCallback onSelect_;
    TessarineSection highlighted_;
    QWidget* panel_ = nullptr;
    QVBoxLayout* entries_ = nullptr;
    QLabel* version_ = nullptr;
    std::vector<std::pair<TessarineSection, RailItem*>> items_;
    std::function<void()> onClosed_;
    bool closed_ = false;
};

}  // namespace tessarine_studio
