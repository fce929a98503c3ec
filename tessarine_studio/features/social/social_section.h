#pragma once

// The social section: no screen of its own, it shows the tab of the current social sub-section
// (the author directory, discussions, moderation or the author's blog). A change of sub-section
// closes the tab that was shown, releasing what the author chose in it.

#include <QWidget>

namespace tessarine_studio {

class ProviderContainer;
class WidgetBinding;
enum class SocialSubSection;

class SocialSection final : public QWidget {
    Q_OBJECT
public:
    explicit SocialSection(ProviderContainer& container, QWidget* parent = nullptr);
    // The tab shown now.
    QWidget* currentTab() const { return tab_; }

private:
    void showTab(SocialSubSection subSection);

    ProviderContainer& container_;
    QWidget* tab_ = nullptr;
    int shown_ = -1;
    WidgetBinding* binding_;
};

}  // namespace tessarine_studio
