#pragma once

// The one screen of the signed-in author: the top bar, the banners, the navigation rail (wide
// windows) or drawer (narrow ones) and the content frame with the eleven sections. It owns the
// current section and the one application-wide shortcut, Ctrl+Space (or Ctrl+Shift+P) for the
// command palette.

#include "core/navigation/tessarine_section.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>

class QStackedLayout;

namespace tessarine_studio {

class ProviderContainer;
class WidgetBinding;
class ConsumerRef;
class MainContentFrame;
class TessarineNavigationRail;
class TessarineNavigationDrawer;
class TopWindowBar;
class MobileTopBar;
class UpdateBanner;
class OfflineBanner;
class ImpersonationBanner;

class MainScreen : public QWidget {
public:
    // Below this width (logical pixels) the window counts as narrow.

    explicit MainScreen(ProviderContainer& container, QWidget* parent = nullptr);
    ~MainScreen() override;

    TessarineSection currentSection() const { return current_; }
    // Goes to the section, asking first when unsaved world-building edits would be left behind.
    QCoro::Task<void> navigateToSection(TessarineSection section);

    bool isPowerBarOpen() const { return powerBarOpen_; }
    bool isNarrow() const;
    bool showsSplash() const;
    // Opens the drawer on narrow windows (the mobile bar's menu button).
    void openDrawer();

    MainContentFrame* contentFrame() const { return content_; }
    TessarineNavigationRail* rail() const { return rail_; }
    TessarineNavigationDrawer* drawer() const;
    TopWindowBar* topBar() const { return topBar_; }
    MobileTopBar* mobileTopBar() const { return mobileBar_; }
    OfflineBanner* offlineBanner() const { return offlineBanner_; }
    UpdateBanner* updateBanner() const { return updateBanner_; }
    ImpersonationBanner* impersonationBanner() const { return impersonationBanner_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void render(ConsumerRef& ref);
    void buildContent();
    void applyLayout();
    void setCurrent(TessarineSection section);
    bool onGlobalKey(QKeyEvent* event);
    void maybeShowSetupWizard(int setupStep);
    QCoro::Task<void> runPowerBar();
    QCoro::Task<void> runSetupWizard(int step);
    // Closing the window first saves every open editor (about 10 s at most).
    bool onWindowClose(QObject* watched, QEvent* event);
    QCoro::Task<void> closeAfterSaving();

    ProviderContainer& container_;
    TessarineSection current_ = TessarineSection::dashboard;
    bool powerBarOpen_ = false;
    bool setupWizardChecked_ = false;
    bool distractionFree_ = false;
    bool contentBuilt_ = false;
    bool savingBeforeClose_ = false;
    bool closeAllowed_ = false;

    QStackedLayout* pages_ = nullptr;
    QWidget* splash_ = nullptr;
    QWidget* page_ = nullptr;
    TopWindowBar* topBar_ = nullptr;
    MobileTopBar* mobileBar_ = nullptr;
    UpdateBanner* updateBanner_ = nullptr;
    OfflineBanner* offlineBanner_ = nullptr;
    ImpersonationBanner* impersonationBanner_ = nullptr;
    TessarineNavigationRail* rail_ = nullptr;
    QWidget* railDivider_ = nullptr;
    MainContentFrame* content_ = nullptr;
    QPointer<TessarineNavigationDrawer> drawer_;
    WidgetBinding* binding_ = nullptr;
};

}  // namespace tessarine_studio
