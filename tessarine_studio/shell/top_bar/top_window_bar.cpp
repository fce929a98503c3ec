/*
 * Builds the wide window bar, the narrow one and the project selector, and keeps them in step with
 * the providers. The wide bar and the selector each own a binding whose render function watches
 * providers and writes the results into widgets made beforehand in the constructor. Word count and
 * save time are held in the bar's state object, which render itself and other screens both write
 * to; a write asks for another render. The selector separates working out its rows from filling
 * them in, so that an open list is left alone. Entries that belong to features are looked up as
 * commands in the registries and may be absent.
 */
#include "shell/top_bar/top_window_bar.h"

#include "core/providers/save_report_provider.h"
#include "ui/components/themed_label.h"

#include "ui/help/documentation_dialog.h"
#include "core/providers/connectivity_provider.h"
#include "core/registry/registries.h"
#include "core/registry/studio_commands.h"
#include "core/providers/project_providers.h"
#include "core/providers/author_actions.h"
#include "core/providers/cache_warming_provider.h"
#include "core/providers/core_providers.h"
#include "core/providers/user_data_refresh.h"
#include "ui/components/shell_message.h"
#include "shell/navigation/navigation_rail.h"
#include "ui/components/shell_icons.h"
#include "shell/top_bar/refresh_button.h"
#include "shell/top_bar/search_bar.h"
#include "shell/top_bar/top_bar_model.h"
#include "core/state/guarded.h"
#include "core/state/widget_binding.h"
#include "ui/theme/tessarine_colors.h"
#include "ui/theme/tessarine_theme.h"
#include "core/preferences/ui_scale.h"

#include "protocol/definitions/author_profile.h"
#include "protocol/definitions/project_record.h"

#include <QAbstractItemView>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStandardItemModel>
#include <QTimer>
#include <QToolButton>

namespace tessarine_studio {

TopWindowBarKey topWindowBarState;

namespace {

// Rounds to the nearest pixel: 28 at a factor of 1.25 gives 35.
int scaled(double v) { return static_cast<int>(std::lround(v * globalUiScaleFactor())); }

// One clock for the whole process, made on first use. It starts empty, which now() takes to mean
// the real time.
TopWindowBarState::Clock& clockSlot() {
    static TopWindowBarState::Clock clock;
    return clock;
}

// One of the three window dots.
class WindowDot : public QAbstractButton {
public:
    WindowDot(QColor color, const QString& tip, QWidget* parent) : QAbstractButton(parent), color_(color) {
        setToolTip(tip);
        // The dot is painted without text, so the tip also serves as its name for screen readers.
        setAccessibleName(tip);
        setCursor(Qt::PointingHandCursor);
        setFixedSize(12, 12);
        // A click on a dot leaves the keyboard focus where it was.
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(color_);
        p.drawEllipse(rect());
    }

private:
    QColor color_;
};

// A determinate ring, or a turning arc while the value is unknown.
class ProgressRing : public QWidget {
public:
    ProgressRing(int size, QWidget* parent) : QWidget(parent) {
        setFixedSize(size, size);
        timer_ = new QTimer(this);
        timer_->setInterval(50);
        // Each tick turns the arc by 30 degrees, so a full turn takes 12 ticks, or 600 ms.
        QObject::connect(timer_, &QTimer::timeout, this, [this] {
            phase_ = (phase_ + 30) % 360;
            update();
        });
    }
    // No value means unknown and starts the turning arc, but only on a visible ring; for a hidden
    // one showEvent starts the timer later. A known value stops the timer, since nothing moves
    // then.
    void setValue(std::optional<double> value) {
        value_ = value;
        if (value_) timer_->stop();
        else if (isVisible()) timer_->start();
        update();
    }
    void setColors(QColor fg, QColor bg) {
        fg_ = fg;
        bg_ = bg;
    }
    std::optional<double> value() const { return value_; }

protected:
    void showEvent(QShowEvent*) override {
        if (!value_) timer_->start();
    }
    void hideEvent(QHideEvent*) override { timer_->stop(); }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The line is an eighth of the width but at least 2 pixels: a 12-pixel ring gets 2, an
        // 18-pixel ring 2.25. The circle is drawn inset by that width so the pen is not cut off at
        // the edge.
        const double w = std::max(2.0, width() / 8.0);
        const QRectF r = QRectF(rect()).adjusted(w, w, -w, -w);
        p.setPen(QPen(bg_, w));
        p.drawEllipse(r);
        p.setPen(QPen(fg_, w, Qt::SolidLine, Qt::RoundCap));
        // Qt counts angles in sixteenths of a degree, counter-clockwise from three o'clock. The
        // arc therefore starts at the top (90 * 16) and a negative span runs it clockwise: 0.25
        // gives -1440, a quarter turn.
        if (value_) p.drawArc(r, 90 * 16, -int(*value_ * 360 * 16));
        else p.drawArc(r, -phase_ * 16, 100 * 16);
    }

private:
    std::optional<double> value_ = 0.0;
    QColor fg_ = QColor(0xFF86B78B);
    QColor bg_ = QColor(255, 255, 255, 40);
    QTimer* timer_;
    int phase_ = 0;
};

QLabel* lightLabel(const QString& text, int px, QWidget* parent, bool bold = false) {
    return themedLabel(text, {scaled(px), bold, false, QString(), kLightInk}, parent);
}

// A menu entry for a command a feature provides; while none does, the entry is shown disabled
// with "Not available yet." instead of doing nothing.
QAction* addCommandAction(QMenu* menu, const QIcon& icon, const QString& text, QWidget* context,
                          ProviderContainer& container, Command<void(QWidget*, ProviderContainer&)> command) {
    QAction* action = menu->addAction(icon, text);
    if (const auto* run = registries(container).command(command)) {
        // The function is copied into the connection, so a later click does not depend on the
        // pointer the lookup returned. The container is held by reference and must outlive the
        // context widget, whose end also ends the connection.
        const auto call = *run;
        QObject::connect(action, &QAction::triggered, context, [call, context, &container] {
            runGuarded(QStringLiteral("TopWindowBar"), [&] { call(context, container); });
        });
    } else {
        action->setEnabled(false);
        action->setToolTip(QString::fromUtf8(kNotAvailableYet));
        // QMenu hides the tooltips of its actions unless told otherwise, and the reason for the
        // disabled entry would go unseen.
        menu->setToolTipsVisible(true);
    }
    return action;
}

// Returns null while no feature provides a bell, so callers test the result before adding it to a
// layout.
QWidget* notificationBellFor(ProviderContainer& container, QWidget* parent) {
    const auto* bell = registries(container).command(commands::notificationBell);
    return bell ? (*bell)(container, parent) : nullptr;
}

QToolButton* iconButton(ShellIcon icon, const QString& tip, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setIcon(shellIcon(icon, kLightInk, 18));
    b->setToolTip(tip);
    b->setAccessibleName(tip);
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    // The style also removes Qt's own menu arrow; a button that wants one sets it as text.
    b->setStyleSheet(
        QStringLiteral("QToolButton { border: none; padding: 4px; } QToolButton::menu-indicator { image: none; }"));
    return b;
}

void styleMenu(QMenu* menu, const QColor& background) {
    menu->setStyleSheet(
        QStringLiteral("QMenu { background: %1; color: #F7F7FC; border-radius: 8px; padding: 4px; }"
                       " QMenu::item { padding: 6px 18px; } QMenu::item:selected { background: rgba(255,255,255,24); }")
            .arg(background.name()));
}

void showDocs(QWidget* context, ProviderContainer& container) {
    const bool ai = container.read(aiEnabledProvider);
    // The callback given to the documentation holds this reference, so the registries must stay
    // alive for as long as it may be called.
    const Registries& known = registries(container);
    launch(QStringLiteral("TopWindowBar"), showDocumentation(context, ai, [&known](TessarineSection section) {
               return known.isPlaceholder(section);
           }));
}

}  // namespace

// ---- state ----

void TopWindowBarState::setWordCount(qint64 count) {
    wordCount_ = count;
    if (onChange_) onChange_();
}

void TopWindowBarState::setLastSaved(const QDateTime& time) {
    lastSaved_ = time;
    if (onChange_) onChange_();
}

// The qualified name is needed because this member hides the free function of the same name.
QString TopWindowBarState::saveAgeLabel() const { return tessarine_studio::saveAgeLabel(lastSaved_, now()); }

// Applies to every bar at once; an empty clock brings the real time back.
void TopWindowBarState::setClock(Clock clock) { clockSlot() = std::move(clock); }

QDateTime TopWindowBarState::now() { return clockSlot() ? clockSlot()() : QDateTime::currentDateTime(); }

// The result belongs to the bar and goes with it, so callers should ask again each time rather
// than keep it.
TopWindowBarState* TopWindowBarKey::currentState() const { return bar_ ? &bar_->state() : nullptr; }

// ---- project selector ----

ProjectSelector::ProjectSelector(ProviderContainer& container, QWidget* parent)
    : QComboBox(parent), container_(container) {
    setFixedHeight(scaled(28));
    setMinimumWidth(scaled(180));
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    setStyleSheet(QStringLiteral("QComboBox { color: #F7F7FC; background: transparent; border: none; padding: 0 8px; }"
                                 " QComboBox QAbstractItemView { background: %1; color: #F7F7FC; }")
                      .arg(TessarineColors::interfaceBlue.name()));
    // activated reports the user's choices, not index changes made by code. Header rows carry no
    // id and are ignored here.
    QObject::connect(this, &QComboBox::activated, this, [this](int index) {
        if (filling_) return;
        const QString id = itemData(index).toString();
        if (!id.isEmpty()) choose(id);
    });
    binding_ = new WidgetBinding(this, container_, [this](ConsumerRef& ref) { render(ref); });
}

void ProjectSelector::render(ConsumerRef& ref) {
    // Starts from the last lists received, so the rows stay while a provider is loading or has
    // failed. These are copies: a project added below must not get into the kept lists, since
    // findProject would then take it for one the server listed.
    std::vector<tessarine_client::Project> own = ownKept_;
    std::vector<tessarine_client::Project> team = teamKept_;
    {
        const auto value = ref.watch(projectListProvider);
        if (const auto* v = value.valueOrNull()) own = ownKept_ = *v;
    }
    {
        const auto value = ref.watch(teamSharedProjectsProvider);
        if (const auto* v = value.valueOrNull()) team = teamKept_ = *v;
    }
    std::optional<QString> currentId;
    {
        const auto profile = ref.watch(authorProfileProvider);
        if (const auto* p = profile.valueOrNull()) {
            // New profile data replaces a choice made since the last one.
            if (p != profileIdentity_) {
                profileIdentity_ = p;
                profileHold_ = profile;
                selectedId_.reset();
            }
            if (p->currentProjectId) currentId = QString::fromStdString(p->currentProjectId->toString());
        }
    }
    // The project the studio has open, as the server last named it, is fresher than the profile's
    // copy; one made current elsewhere (another window, another device) may be missing from a
    // list loaded before: it is shown from the open project meanwhile, and the list fetched again.
    {
        const auto loaded = ref.watch(initialLoadProvider);
        const auto* current = loaded.isLoading() ? nullptr : loaded.valueOrNull();
        if (current && *current) {
            currentId = QString::fromStdString((*current)->id.toString());
            // The kept lists are searched, not the local copies, so the project is added again on
            // each render until a fetched list holds it.
            if (!findProject(*currentId)) {
                own.push_back(**current);
                // One fetch for each newly opened project. Without this check a list that still
                // lacks the project would cause a render, another fetch, and so on without end.
                if (refreshedFor_ != *currentId) {
                    refreshedFor_ = *currentId;
                    QPointer<ProjectSelector> self(this);
                    // Put off to the next turn of the event loop so that a provider being watched
                    // is not invalidated in the middle of this render.
                    QTimer::singleShot(0, this, [self] {
                        if (self) self->container_.invalidate(projectListProvider);
                    });
                }
            }
        }
    }
    // The user's own choice comes first, then the open project, then the profile's. With A in the
    // profile, B open and C chosen, C is shown; once new profile data clears the choice, B is.
    const std::optional<QString> shown = selectedId_ ? selectedId_ : currentId;

    // Rows rebuilt under an open list would shift under the pointer: it is refilled once closed.
    pendingFill_ = PendingFill{projectSelectorEntries(own, team), shown};
    if (!popupOpen_) fillPending();
}

void ProjectSelector::showPopup() {
    // Set before the list opens, so a render during the opening already leaves the rows alone.
    popupOpen_ = true;
    QComboBox::showPopup();
    // However the list closes (a choice, Escape, a press outside), its hiding says so.
    if (QWidget* list = view()->window(); list && list != window()) list->installEventFilter(this);
}

bool ProjectSelector::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Hide && popupOpen_ && watched == view()->window()) {
        popupOpen_ = false;
        // After the choice that closed it has been read against the rows it was made on.
        QTimer::singleShot(0, this, [this] {
            if (!popupOpen_) fillPending();
        });
    }
    return QComboBox::eventFilter(watched, event);
}

// Puts the waiting rows into the combo and does nothing when none wait, so both render and the
// closing of the list may call it.
void ProjectSelector::fillPending() {
    if (!pendingFill_) return;
    const PendingFill fill = std::move(*pendingFill_);
    pendingFill_.reset();
    // clear() and addItem() move the current index; the flag keeps the activation handler from
    // acting while the rows are being replaced.
    filling_ = true;
    clear();
    auto* model = qobject_cast<QStandardItemModel*>(this->model());
    for (const ProjectSelectorEntry& e : fill.entries) {
        if (e.header) {
            addItem(e.text);
            if (model) {
                QStandardItem* item = model->item(count() - 1);
                // A disabled row can be neither clicked nor reached with the arrow keys, so
                // headers cannot be chosen.
                item->setFlags(item->flags() & ~(Qt::ItemIsEnabled | Qt::ItemIsSelectable));
                QFont f = item->font();
                f.setPixelSize(scaled(10));
                item->setFont(f);
            }
        } else {
            addItem(shellIcon(e.team ? ShellIcon::group : ShellIcon::book, kLightInk, 14), e.text, e.projectId);
        }
    }
    // Needed even when nothing is to be shown: a combo that gets its first rows selects one by
    // itself. An id that is not among the rows gives -1 as well, which leaves the selector blank.
    setCurrentIndex(fill.shown ? findData(*fill.shown) : -1);
    filling_ = false;
}

QString ProjectSelector::shownProjectId() const { return currentIndex() >= 0 ? currentData().toString() : QString(); }

// The pointer leads into the kept lists and is valid only until a render replaces them.
const tessarine_client::Project* ProjectSelector::findProject(const QString& id) const {
    for (const auto* list : {&ownKept_, &teamKept_})
        for (const auto& p : *list)
            if (QString::fromStdString(p.id.toString()) == id) return &p;
    return nullptr;
}

void ProjectSelector::choose(const QString& projectId) {
    QPointer<ProjectSelector> self(this);
    const tessarine_client::Project* found = findProject(projectId);
    std::optional<tessarine_client::Project> project;
    // Copied because the lists may be replaced while the task below waits for the server.
    if (found) project = *found;
    // The lambda captures nothing and takes its data as parameters: a coroutine keeps its
    // parameters, while captures would be gone once this function returns and the lambda with it.
    // The container is passed by reference and has to outlive the task.
    auto run = [](QPointer<ProjectSelector> self, ProviderContainer& container, QString id,
                  std::optional<tessarine_client::Project> project) -> QCoro::Task<void> {
        // A project not in the kept lists, such as an open one still missing from them, is not
        // sent to the server; its row is only marked as chosen.
        if (project) {
            try {
                co_await AuthorActions::setActiveProject(container, *project);
            } catch (...) {
                if (self)
                    showShellMessage(self, QStringLiteral("Failed to update active project: ") +
                                               errorText(std::current_exception()));
            }
        }
        // The selector may have been destroyed during the wait, so it is tested again before its
        // members are used.
        if (!self) co_return;
        self->selectedId_ = id;
        self->binding_->render();
    };
    launch(QStringLiteral("ProjectSelector"), run(self, container_, projectId, project));
}

// ---- the bar ----

TopWindowBar::TopWindowBar(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container), state_([this] {
          if (binding_) binding_->markNeedsRender();
      }) {
    setFixedHeight(scaled(44));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(scaled(14), 0, scaled(10), 0);
    row->setSpacing(scaled(8));

    auto* close = new WindowDot(QColor(0xFFFF6B5F), QStringLiteral("Close"), this);
    auto* minimize = new WindowDot(QColor(0xFFFEBE2E), QStringLiteral("Minimize"), this);
    auto* maximize = new WindowDot(QColor(0xFF2ACA44), QStringLiteral("Maximize / Restore"), this);
    QObject::connect(close, &QAbstractButton::clicked, this, [this] { window()->close(); });
    QObject::connect(minimize, &QAbstractButton::clicked, this, [this] { window()->showMinimized(); });
    QObject::connect(maximize, &QAbstractButton::clicked, this, [this] {
        if (window()->isMaximized()) window()->showNormal();
        else window()->showMaximized();
    });
    row->addWidget(close);
    row->addWidget(minimize);
    row->addWidget(maximize);
    row->addSpacing(scaled(10));

    auto* logo = new LogoMark(this);
    logo->setFixedSize(scaled(38), scaled(24));
    row->addWidget(logo);
    row->addWidget(lightLabel(QStringLiteral("Tessarine"), 15, this, true));
    auto* divider = new QWidget(this);
    divider->setFixedSize(1, scaled(16));
    divider->setStyleSheet(QStringLiteral("background: rgba(247,247,252,80);"));
    row->addWidget(divider);
    auto* studio = lightLabel(QStringLiteral("STUDIO"), 10, this);
    row->addWidget(studio);

    // Equal stretches on both sides of the selector, and one more before the word count, share out
    // the spare width.
    row->addStretch(1);
    selector_ = new ProjectSelector(container_, this);
    row->addWidget(selector_);
    row->addStretch(1);

    indicatorIcon_ = new ShellIconView(ShellIcon::checkCircle, QColor(0xFF9698B4), scaled(16), this);
    row->addWidget(indicatorIcon_);
    saveLabel_ = lightLabel(QString(), 12, this);
    row->addWidget(saveLabel_);
    caching_ = new QWidget(this);
    auto* cachingRow = new QHBoxLayout(caching_);
    cachingRow->setContentsMargins(scaled(6), 0, 0, 0);
    cachingRow->setSpacing(scaled(4));
    auto* cachingRing = new ProgressRing(scaled(12), caching_);
    // The ring is not kept as a member; render finds it by this name, and the two strings must
    // match.
    cachingRing->setObjectName(QStringLiteral("cachingRing"));
    cachingRow->addWidget(cachingRing);
    cachingRow->addWidget(lightLabel(QStringLiteral("Caching"), 11, caching_));
    row->addWidget(caching_);
    row->addStretch(1);

    wordCount_ = lightLabel(QString(), 13, this);
    row->addWidget(wordCount_);
    auto* ring = new ProgressRing(scaled(18), this);
    // Kept as a plain QWidget because ProgressRing is known only in this source; render casts it
    // back.
    ring_ = ring;
    row->addWidget(ring_);

    search_ = new SearchBar(container_, this);
    row->addWidget(search_);
    if (QWidget* bell = notificationBellFor(container_, this)) row->addWidget(bell);
    refresh_ = new RefreshButton(container_, this);
    row->addWidget(refresh_);

    help_ = iconButton(ShellIcon::help, QStringLiteral("Help"), this);
    // Stands in for the menu arrow that iconButton's style takes away.
    help_->setText(QStringLiteral("▾"));
    help_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    help_->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(help_);
    styleMenu(menu, TessarineColors::interfaceSecondary);
    menu->addAction(shellIcon(ShellIcon::openBook, kLightInk), QStringLiteral("Documentation"), this,
                    [this] { showDocs(this, container_); });
    addCommandAction(menu, shellIcon(ShellIcon::headset, kLightInk), QStringLiteral("Support"), this, container_,
                     commands::showSupport);
    addCommandAction(menu, shellIcon(ShellIcon::feedback, kLightInk), QStringLiteral("Send Feedback"), this, container_,
                     commands::showFeedback);
    help_->setMenu(menu);
    row->addWidget(help_);

    timer_ = new QTimer(this);
    // The label counts in whole minutes at its finest, so a tick every 30 seconds keeps it at most
    // about half a minute behind.
    timer_->setInterval(30000);
    QObject::connect(timer_, &QTimer::timeout, this, [this] { refreshSaveAge(); });
    timer_->start();

    // Comes after the widgets because render uses them without testing for null.
    binding_ = new WidgetBinding(this, container_, [this](ConsumerRef& ref) { render(ref); });
    // The newest bar takes over the shared key from an earlier one.
    topWindowBarState.bar_ = this;
}

TopWindowBar::~TopWindowBar() {
    // When a new bar was made before this one went, the key already names the new one and must be
    // left as it is.
    if (topWindowBarState.bar_ == this) topWindowBarState.bar_ = nullptr;
    announceShown(false);
}

void TopWindowBar::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // After the frame that shows the bar has been drawn.
    QPointer<TopWindowBar> self(this);
    QTimer::singleShot(0, this, [self] {
        // The bar may have been hidden again before this runs; then nothing is announced.
        if (self && self->isVisible()) self->announceShown(true);
    });
}

void TopWindowBar::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    announceShown(false);
}

// Passes on changes only. A bar hidden before its first announcement sends nothing, and hiding
// followed by destruction sends a single false.
void TopWindowBar::announceShown(bool shown) {
    if (shown == announcedShown_) return;
    // Set before the call, so a command that throws is not called again for the same change.
    announcedShown_ = shown;
    runGuarded(QStringLiteral("TopWindowBar"), [&] {
        if (const auto* run = registries(container_).command(commands::desktopBarShown)) (*run)(container_, shown);
    });
}

// Passing time is not something a provider reports, so the render is asked for directly.
void TopWindowBar::refreshSaveAge() { binding_->render(); }

void TopWindowBar::render(ConsumerRef& ref) {
    // An editor's save: its time, and from then on the project's words as the server counts them.
    const SaveReport report = ref.watch(saveReportProvider);
    // Each revision is taken over once. Without the comparison every render would write the save
    // time again and so ask for another render.
    if (report.revision != shownSaveReport_) {
        shownSaveReport_ = report.revision;
        if (report.lastSaved) state_.setLastSaved(*report.lastSaved);
    }
    if (report.revision > 0) {
        const auto counted = ref.watch(projectWordCountProvider);
        // Only a changed server count is taken. If the server said 1200 and an editor has since
        // pushed 1250, a render leaves 1250 in place until the server gives a different number.
        if (const auto* words = counted.valueOrNull(); words && words->first != shownCountedWords_) {
            shownCountedWords_ = words->first;
            state_.setWordCount(words->first);
        }
    }
    offline_ = !isOnline(ref);
    const WarmingState warming = ref.watch(cacheWarmingProvider);

    auto* icon = static_cast<ShellIconView*>(indicatorIcon_);
    // Being offline takes the place of the save state and of the caching notice, even while there
    // are unsaved edits.
    if (offline_) {
        icon->set(ShellIcon::wifiOff, withOpacity(kLightInk, 0.5));
        saveLabel_->setText(QStringLiteral("Offline"));
        saveLabel_->setStyleSheet(QStringLiteral("color: rgba(247,247,252,128);"));
        caching_->setVisible(false);
    } else {
        // While an editor holds edits not saved yet, the bar says so, as the editor's own bar does.
        const bool unsaved = !report.unsaved.empty();
        icon->set(ShellIcon::checkCircle,
                  state_.lastSaved() && !unsaved ? QColor(0xFF86B78B) : QColor(0xFF9698B4));
        saveLabel_->setText(unsaved ? QStringLiteral("Unsaved changes") : state_.saveAgeLabel());
        // Removes the dimmed colour set while offline.
        saveLabel_->setStyleSheet(QString());
        const bool active = warming.active;
        caching_->setVisible(active);
        if (active) {
            auto* ringView = caching_->findChild<QWidget*>(QStringLiteral("cachingRing"));
            std::optional<double> v;
            // With no total yet the value stays empty and the ring turns; 3 of 10 scenes gives
            // 0.3. Testing the total also avoids dividing by zero.
            if (warming.total >= 1) v = std::clamp(double(warming.done) / warming.total, 0.0, 1.0);
            static_cast<ProgressRing*>(ringView)->setValue(v);
            caching_->setToolTip(cachingTooltip(warming.done, warming.total));
        }
    }
    // The current project's words, once known; an open scene may push a fresher count meanwhile.
    if (const auto words = ref.watch(currentProjectWordsProvider); words && *words != shownProjectWords_) {
        shownProjectWords_ = *words;
        state_.setWordCount(*words);
    }
    wordCount_->setText(wordCountText(state_.wordCount()));

    goalValue_ = 0.0;
    {
        const auto profile = ref.watch(authorProfileProvider);
        // The ring is hidden only when the profile failed and is not being loaded again. While it
        // is still loading the ring stays, at 0; with 500 words and a goal of 2000 it shows 0.25.
        if (profile.hasError() && !profile.isLoading()) goalValue_.reset();
        else if (const auto* p = profile.valueOrNull())
            goalValue_ = dailyGoalProgress(state_.wordCount(), p->dailyWordGoal);
    }
    ring_->setVisible(goalValue_.has_value());
    if (goalValue_) static_cast<ProgressRing*>(ring_)->setValue(*goalValue_);
}

QString TopWindowBar::saveLabelText() const { return saveLabel_->text(); }
QString TopWindowBar::wordCountLabelText() const { return wordCount_->text(); }
bool TopWindowBar::showsOffline() const { return offline_; }
// Asks whether the notice itself was hidden, not whether it is on screen, so the answer also holds
// while the bar is not shown.
bool TopWindowBar::showsCaching() const { return !caching_->isHidden(); }
QString TopWindowBar::cachingToolTip() const { return caching_->toolTip(); }
std::optional<double> TopWindowBar::dailyGoalValue() const { return goalValue_; }

void TopWindowBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), TessarineColors::midnight);
}

// Does the same as the maximize dot.
void TopWindowBar::mouseDoubleClickEvent(QMouseEvent*) {
    if (window()->isMaximized()) window()->showNormal();
    else window()->showMaximized();
}

// ---- mobile bar ----

MobileTopBar::MobileTopBar(ProviderContainer& container, std::function<void()> openDrawer, QWidget* parent)
    : QWidget(parent), container_(container) {
    setFixedHeight(52);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 0, 8, 0);
    menu_ = iconButton(ShellIcon::menu, QStringLiteral("Navigation"), this);
    // The callback is copied into the connection and may be empty, in which case the button does
    // nothing.
    QObject::connect(menu_, &QToolButton::clicked, this, [openDrawer] {
        if (openDrawer) openDrawer();
    });
    row->addWidget(menu_);
    row->addWidget(lightLabel(QStringLiteral("Tessarine"), 16, this, true));
    row->addStretch(1);
    // The bell is made separately for each bar, with that bar as its parent.
    if (QWidget* bell = notificationBellFor(container_, this)) row->addWidget(bell);
    more_ = iconButton(ShellIcon::moreVert, QString(), this);
    more_->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(more_);
    styleMenu(menu, TessarineColors::interfaceSecondary);
    menu->addAction(QStringLiteral("Documentation"), this, [this] { showDocs(this, container_); });
    addCommandAction(menu, QIcon(), QStringLiteral("Support"), this, container_, commands::showSupport);
    addCommandAction(menu, QIcon(), QStringLiteral("Feedback"), this, container_, commands::showFeedback);
    // The narrow bar has no refresh button of its own, so the action sits in this menu.
    menu->addAction(QStringLiteral("Refresh"), this, [this] { refreshBasics(container_); });
    more_->setMenu(menu);
    row->addWidget(more_);
}

void MobileTopBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), TessarineColors::midnight);
}

}  // namespace tessarine_studio
