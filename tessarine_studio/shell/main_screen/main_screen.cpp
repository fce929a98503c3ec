/*
 * Switches a two-page stack from a splash to the working page, which is built the first time
 * render() gets past its profile check. Section changes from the rail, the drawer and
 * requestedSectionProvider meet in navigateToSection(), which may wait for a dialog before it
 * calls setCurrent(); applyLayout() then brings the widgets in line with the section, the width
 * and distraction-free mode. An application-wide event filter adds the palette shortcut and holds
 * back the window's close until open editors are flushed. The waiting work runs in coroutines,
 * which check a QPointer to the screen before touching it again after a wait.
 */
#include "shell/main_screen/main_screen.h"
#include "core/providers/core_providers.h"
#include "core/providers/impersonation_provider.h"
#include "core/providers/navigation_provider.h"
#include "core/providers/open_editors.h"
#include "core/providers/user_data_refresh.h"
#include "core/registry/registries.h"
#include "core/registry/studio_commands.h"
#include "ui/utils/responsive.h"

#include "ui/components/dialogs/tessarine_dialog.h"
#include "shell/main_screen/main_content_frame.h"
#include "shell/main_screen/update_banner.h"
#include "shell/navigation/navigation_rail.h"
#include "shell/offline_banner/offline_banner.h"
#include "shell/profile/impersonation_banner.h"
#include "shell/top_bar/top_window_bar.h"
#include "core/state/guarded.h"
#include "core/state/widget_binding.h"
#include "ui/theme/tessarine_colors.h"
#include "ui/theme/tessarine_theme.h"

#include "protocol/definitions/author_profile.h"

#include <QApplication>
#include <QCoro/QCoroTimer>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace tessarine_studio {

namespace {

// What shows until the author's profile first arrives.
class ShellSplash : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // The logo is placed from the current size at each paint, so it stays centred: at 800 by 600
    // its 56-pixel square starts at x 372, y 272.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), TessarineColors::midnight);
        const double side = 56;
        paintLogo(p, QRectF(width() / 2.0 - side / 2, height() / 2.0 - side / 2, side, side));
    }
};

// The number a button passes to closeWith() comes back from showTessarineDialog(). A dialog that
// ends without a number is treated like kCancel.
enum NavChoice { kCancel = 0, kDiscard = 1, kSave = 2 };

// Saves that end sooner than this show no note, because the timer then finds savingBeforeClose_
// cleared.
constexpr int kClosingNoteDelayMs = 400;

}  // namespace

// Leaves only the splash and an empty page behind; bars and sections wait for buildContent(). The
// splash is added first, which makes it the stack's current page until render() chooses.
MainScreen::MainScreen(ProviderContainer& container, QWidget* parent) : QWidget(parent), container_(container) {
    pages_ = new QStackedLayout(this);
    pages_->setContentsMargins(0, 0, 0, 0);
    // The window may be narrower than the wide layout's bars: it switches to the narrow one.
    pages_->setSizeConstraint(QLayout::SetNoConstraint);
    splash_ = new ShellSplash(this);
    pages_->addWidget(splash_);
    page_ = new QWidget(this);
    pages_->addWidget(page_);

    binding_ = new WidgetBinding(this, container_, [this](ConsumerRef& ref) { render(ref); });
    // Every request is acted on once: cleared first, then followed.
    binding_->listen(requestedSectionProvider,
                     [this](const std::optional<TessarineSection>*, const std::optional<TessarineSection>& next) {
                         // Clearing a request can bring the listener back with an empty value,
                         // which has nothing to follow.
                         if (!next) return;
                         // Copied out first, since next is only a reference and the provider
                         // behind it is about to change.
                         const TessarineSection section = *next;
                         container_.read(requestedSectionProvider.notifier()).clear();
                         launch(QStringLiteral("MainScreen"), navigateToSection(section));
                     });
    // Installed on the application, so that the shortcut is seen whichever widget has the focus,
    // and the top-level window's close as well.
    qApp->installEventFilter(this);
}

MainScreen::~MainScreen() {
    if (qApp) qApp->removeEventFilter(this);
}

bool MainScreen::isNarrow() const { return isMobileScreen(width()); }

TessarineNavigationDrawer* MainScreen::drawer() const { return drawer_; }

bool MainScreen::showsSplash() const { return pages_->currentWidget() == splash_; }

// A profile value shows the content, even if a reload is under way, because the value is tested
// before isLoading(). Loading without a value shows the splash, except while impersonating. A
// failed load without a value also goes on to the content, so an error does not hold the author on
// the splash.
void MainScreen::render(ConsumerRef& ref) {
    const bool impersonating = ref.watch(impersonatedProfileProvider).has_value();
    bool loadingWithoutValue = false;
    const auto profile = ref.watch(authorProfileProvider);
    if (const auto* p = profile.valueOrNull()) {
        // Skipped while impersonating without marking the wizard as checked, so it can still come
        // up afterwards.
        if (!impersonating) maybeShowSetupWizard(static_cast<int>(p->setupStep));
    } else if (profile.isLoading()) {
        loadingWithoutValue = true;
    }
    if (!impersonating && loadingWithoutValue) {
        pages_->setCurrentWidget(splash_);
        return;
    }
    // Nothing of the author's long-lived streams starts before the profile is known.
    keepAuthorStreamsAlive(ref);
    if (const auto* keep = registries(container_).command(commands::authorStreams)) (*keep)(ref);
    distractionFree_ = ref.watch(distractionFreeModeProvider);
    // distractionFree_ is already up to date here, as applyLayout() reads the stored copy and not
    // the provider.
    if (!contentBuilt_) buildContent();
    pages_->setCurrentWidget(page_);
    applyLayout();
}

// Must run only once, since page_ can hold just one layout. Both top bars are created here and
// later only shown or hidden, so a change of width rebuilds nothing. The rail and the frame start
// from current_, which keeps a section chosen while the splash was still up.
void MainScreen::buildContent() {
    contentBuilt_ = true;
    auto* column = new QVBoxLayout(page_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    topBar_ = new TopWindowBar(container_, page_);
    mobileBar_ = new MobileTopBar(
        container_, [this] { openDrawer(); }, page_);
    updateBanner_ = new UpdateBanner(container_, page_);
    offlineBanner_ = new OfflineBanner(container_, page_);
    column->addWidget(topBar_);
    column->addWidget(mobileBar_);
    column->addWidget(updateBanner_);
    column->addWidget(offlineBanner_);
    // Over every section, distraction-free too: who changes are saved for is never in doubt.
    impersonationBanner_ = new ImpersonationBanner(container_, page_);
    column->addWidget(impersonationBanner_);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    rail_ = new TessarineNavigationRail(
        container_, current_,
        [this](TessarineSection s) { launch(QStringLiteral("MainScreen"), navigateToSection(s)); }, page_);
    railDivider_ = new QWidget(page_);
    railDivider_->setFixedWidth(1);
    // Without this a plain child widget does not fill itself, and the palette colour set below
    // would not show.
    railDivider_->setAutoFillBackground(true);
    QPalette pal = railDivider_->palette();
    pal.setColor(QPalette::Window, withOpacity(TessarineColors::mist, 0.25));
    railDivider_->setPalette(pal);
    content_ = new MainContentFrame(container_, contentPosition(current_), page_);
    row->addWidget(rail_);
    row->addWidget(railDivider_);
    // The stretch of 1 gives the content all spare width; the rail and the divider keep their own.
    row->addWidget(content_, 1);
    column->addLayout(row, 1);
}

// Can be called at any time and repeatedly, as it derives everything from current state. Wide and
// normal shows the top bar, rail and divider; narrow and normal shows only the mobile bar;
// distraction-free hides all four. The banners are not touched here.
void MainScreen::applyLayout() {
    // A resize or a section change can come before the page is built, when the pointers below are
    // still null.
    if (!contentBuilt_) return;
    const bool narrow = isNarrow();
    topBar_->setVisible(!distractionFree_ && !narrow);
    mobileBar_->setVisible(!distractionFree_ && narrow);
    rail_->setVisible(!distractionFree_ && !narrow);
    railDivider_->setVisible(!distractionFree_ && !narrow);
    if ((narrow == false || distractionFree_) && drawer_) drawer_->close();
    rail_->setSelected(current_);
    content_->setPosition(contentPosition(current_));
}

void MainScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    applyLayout();
    // The drawer lies over the page outside any layout, so its size has to follow by hand.
    if (drawer_) drawer_->setGeometry(rect());
}

// The only place that changes current_. Before the content exists it just records the section for
// buildContent().
void MainScreen::setCurrent(TessarineSection section) {
    current_ = section;
    applyLayout();
}

// Does nothing while a drawer still exists. drawer_ is a QPointer and turns null when the drawer
// is destroyed, which lets the next call open a new one.
void MainScreen::openDrawer() {
    if (!contentBuilt_ || !isNarrow() || distractionFree_ || drawer_) return;
    drawer_ = new TessarineNavigationDrawer(
        container_, current_,
        [this](TessarineSection s) { launch(QStringLiteral("MainScreen"), navigateToSection(s)); }, this);
    drawer_->setGeometry(rect());
    drawer_->show();
    drawer_->raise();
}

// Settles unsaved world-building edits first, then ends distraction-free mode, then switches.
// Asking for the current section returns at once and leaves that mode as it is.
QCoro::Task<void> MainScreen::navigateToSection(TessarineSection section) {
    QPointer<MainScreen> self(this);
    if (section == current_) co_return;
    ProviderContainer& container = container_;
    if (current_ == TessarineSection::workspace && container.read(worldBuildingGuardProvider)) {
        auto* message =
            new QLabel(QStringLiteral("You have unsaved changes. Would you like to save them before leaving?"));
        message->setWordWrap(true);
        // Declared before the buttons because their handlers refer to it, while the dialog itself
        // can only be made once the buttons exist. It lives in the coroutine's frame, so the
        // references stay valid during the wait below.
        QPointer<TessarineDialog> dialog;
        auto* cancel = TessarineDialog::actionButton(
            QStringLiteral("Cancel"),
            [&dialog] {
                if (dialog) dialog->closeWith(kCancel);
            },
            false);
        auto* discard = TessarineDialog::actionButton(
            QStringLiteral("Discard"),
            [&dialog] {
                if (dialog) dialog->closeWith(kDiscard);
            },
            false);
        QPalette pal = discard->palette();
        pal.setColor(QPalette::ButtonText, currentTheme().colorScheme.error);
        discard->setPalette(pal);
        discard->setStyleSheet(QStringLiteral("color: %1;").arg(currentTheme().colorScheme.error.name()));
        auto* save = TessarineDialog::actionButton(
            QStringLiteral("Save"),
            [&dialog] {
                if (dialog) dialog->closeWith(kSave);
            },
            true);
        dialog = new TessarineDialog(QStringLiteral("Unsaved Changes"), message, QList<QWidget*>{cancel, discard, save},
                                     420);
        const std::optional<int> choice = co_await showTessarineDialog(this, dialog);
        if (!self) co_return;
        if (!choice || *choice == kCancel) {
            applyLayout();  // the rail's highlight returns to the current section
            co_return;
        }
        // The section changes only after the save has finished; if the save throws, the coroutine
        // ends here and the author stays in the workspace.
        if (*choice == kSave) {
            co_await container.read(worldBuildingGuardProvider.notifier()).saveAndClear();
            if (!self) co_return;
        } else {
            container.read(worldBuildingGuardProvider.notifier()).markClean();
        }
    }
    // Comes after the question, so that Cancel leaves distraction-free mode untouched.
    container.read(distractionFreeModeProvider.notifier()).disable();
    setCurrent(section);
}

// Receives the events of all the application's objects, so the cheap type tests come first.
// Returning true keeps the event from its target.
bool MainScreen::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && onGlobalKey(static_cast<QKeyEvent*>(event))) return true;
    if (event->type() == QEvent::Close && onWindowClose(watched, event)) return true;
    return QWidget::eventFilter(watched, event);
}

// Close events of dialogs and other windows pass through, as does the second close that
// closeAfterSaving() makes with closeAllowed_ set. When holding the window, both steps are needed:
// true stops delivery, and ignore() tells Qt not to close, since a close event starts out
// accepted.
bool MainScreen::onWindowClose(QObject* watched, QEvent* event) {
    if (closeAllowed_ || watched != window() || !window()->isWindow()) return false;
    const auto editors = container_.read(openEditorsProvider);
    if (!editors || editors->size() == 0) return false;
    // The window stays until the editors' saves have ended or gone to the offline queue.
    event->ignore();
    // Further closes during the save are held back too, but do not start a second flush.
    if (!savingBeforeClose_) {
        savingBeforeClose_ = true;
        launch(QStringLiteral("MainScreen"), closeAfterSaving());
    }
    return true;
}

QCoro::Task<void> MainScreen::closeAfterSaving() {
    QPointer<MainScreen> self(this);
    const auto editors = container_.read(openEditorsProvider);
    // A save that takes a while gets a note, so that the window does not seem to ignore the author.
    auto note = std::make_shared<QPointer<QLabel>>();
    // The timer and the coroutine share the note's holder, as either may finish first.
    QTimer::singleShot(kClosingNoteDelayMs, this, [this, note] {
        if (!savingBeforeClose_) return;
        *note = new QLabel(QStringLiteral("Saving your work before closing…"), this);
        QLabel* label = *note;
        label->setObjectName(QStringLiteral("closingNote"));
        label->setStyleSheet(QStringLiteral("QLabel { background: #1A4A6E; color: white; padding: 8px 16px; "
                                            "border-radius: 6px; font-size: 13px; }"));
        label->adjustSize();
        // Centred, 48 pixels above the bottom edge: a 240 by 32 label in a 1000 by 700 screen
        // lands at x 380, y 620.
        label->move((width() - label->width()) / 2, height() - label->height() - 48);
        label->show();
        label->raise();
    });
    // Keys handled just before the close may still be on their way to the editors' state.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    if (!self) co_return;
    co_await editors->flushAll();
    if (!self) co_return;
    // Deletes nothing if no note was shown. Clearing the flag next keeps a timer that is still
    // pending from showing one late.
    delete note->data();
    savingBeforeClose_ = false;
    // Closed from the next turn of the event loop: when the saves ended at once, this still runs
    // inside the close that started it, and Qt drops a close from within a close as recursive,
    // which left the window open for good.
    QTimer::singleShot(0, this, [self] {
        if (!self) return;
        // Raised only around this one close, so that a later close is checked against the open
        // editors again.
        self->closeAllowed_ = true;
        if (QWidget* w = self->window()) w->close();
        // Checked again because handling the close may have destroyed the screen.
        if (self) self->closeAllowed_ = false;
    });
}

// True means the key is used up. Held-down repeats, and the shortcut while the palette is open or
// the screen is hidden, go on to the focused widget.
bool MainScreen::onGlobalKey(QKeyEvent* event) {
    if (event->isAutoRepeat()) return false;
    const Qt::KeyboardModifiers mods = event->modifiers();
    // Input methods often take Ctrl+Space for themselves, so Ctrl+Shift+P opens the palette too.
    const bool space = event->key() == Qt::Key_Space && (mods & (Qt::ControlModifier | Qt::MetaModifier));
    // Ctrl+Shift+P matches; Ctrl+P and Ctrl+Alt+Shift+P do not.
    const bool shiftP = event->key() == Qt::Key_P && (mods & Qt::ShiftModifier) &&
                        (mods & (Qt::ControlModifier | Qt::MetaModifier)) && !(mods & Qt::AltModifier);
    if (!space && !shiftP) return false;
    if (powerBarOpen_) return false;
    if (!isVisible()) return false;
    powerBarOpen_ = true;
    launch(QStringLiteral("MainScreen"), runPowerBar());
    return true;
}

// powerBarOpen_ has to fall on every way out, a throw included, or onGlobalKey() would refuse the
// shortcut from then on.
QCoro::Task<void> MainScreen::runPowerBar() {
    QPointer<MainScreen> self(this);
    // The palette's feature may be missing: then the power bar opens nothing.
    const auto* open = registries(container_).command(commands::openCommandPalette);
    try {
        if (open) co_await (*open)(this, container_);
    } catch (...) {
        if (self) self->powerBarOpen_ = false;
        throw;
    }
    if (self) self->powerBarOpen_ = false;
}

// Offers the wizard at most once per screen, for steps below 4: step 2 opens it at 2, step 4 does
// nothing and leaves the flag unset.
void MainScreen::maybeShowSetupWizard(int setupStep) {
    if (setupWizardChecked_) return;
    if (setupStep >= 4) return;
    setupWizardChecked_ = true;
    QPointer<MainScreen> self(this);
    // render() calls this before it has built or shown the page, so the wizard waits for the next
    // turn of the event loop.
    QTimer::singleShot(0, this, [self, setupStep] {
        if (self && self->isVisible()) launch(QStringLiteral("MainScreen"), self->runSetupWizard(setupStep));
    });
}

// Only a completed wizard moves the author to the workspace; otherwise the section stays as it
// was.
QCoro::Task<void> MainScreen::runSetupWizard(int step) {
    QPointer<MainScreen> self(this);
    const auto* wizard = registries(container_).command(commands::showSetupWizard);
    if (!wizard) co_return;
    const bool completed = co_await (*wizard)(this, container_, step);
    if (completed && self && self->isVisible()) self->setCurrent(TessarineSection::workspace);
}

}  // namespace tessarine_studio
