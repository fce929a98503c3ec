/*
 * Builds the scrolling preferences page and keeps it in step with the providers. The constructor
 * creates the pickers, switches and cards, then a WidgetBinding whose callback copies provider
 * values into them. User actions go the other way: they write to a notifier or start a coroutine
 * that sends the value, and the new value comes back through the binding. Requests in flight are
 * tracked by saving flags, and render() turns those flags and the measured cache size into visible
 * state. Code that changes a flag must therefore call render() afterwards.
 */
#include "features/settings/settings_section.h"

#include "features/settings/api_keys_card.h"
#include "features/settings/backup_settings_card.h"
#include "features/settings/appearance_pickers.h"
#include "features/settings/color_scheme_dialogs.h"
#include "features/settings/settings_theme.h"

#include "core/local/cache_store.h"
#include "core/local/cache_store_provider.h"
#include "core/preferences/display_preferences.h"
#include "core/preferences/display_option.h"
#include "core/preferences/editor_display_options.h"
#include "core/providers/client_provider.h"
#include "core/providers/core_providers.h"
#include "core/providers/current_author.h"
#include "core/providers/impersonation_provider.h"
#include "core/registry/registries.h"
#include "core/registry/studio_commands.h"
#include "core/state/guarded.h"
#include "core/state/provider_container.h"
#include "core/state/widget_binding.h"
#include "ui/components/controls/progress_circle.h"
#include "ui/components/controls/segmented_control.h"
#include "ui/components/controls/toggle_switch.h"
#include "ui/components/dialogs/tessarine_dialog.h"
#include "ui/components/material_icon.h"
#include "ui/components/shell_message.h"
#include "ui/help/documentation_dialog.h"
#include "ui/utils/responsive.h"

#include "protocol/client.h"
#include "protocol/definitions/author_profile.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace tessarine_studio {

namespace {

// A small busy circle in place of a control while its value is being sent.
QWidget* busyCircle(QWidget* parent) {
    // Starts hidden; render() shows it while the matching saving flag is set. All circles share
    // one object name, so a lookup by name has to start from the row that holds the one wanted.
    auto* circle = new ProgressCircle(18, parent);
    circle->setObjectName(QStringLiteral("busyIndicator"));
    circle->hide();
    return circle;
}

// A status text with a switch at the end of the row (and, optionally, a busy circle).
QWidget* switchRow(QLabel*& text, ToggleSwitch*& toggle, QWidget** busy, const char* name) {
    // The box has no parent yet; the caller passes it on as the body of a SectionCard. The text
    // and toggle pointers are handed back through the reference parameters so that the binding can
    // update them later.
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    text = new QLabel(box);
    // The name becomes a prefix: "quests" gives "questsText" and "questsSwitch".
    text->setObjectName(QStringLiteral("%1Text").arg(QLatin1String(name)));
    toggle = new ToggleSwitch(box);
    toggle->setObjectName(QStringLiteral("%1Switch").arg(QLatin1String(name)));
    // The stretch of 1 gives the text all spare width, which pushes the circle and the switch to
    // the end of the row.
    row->addWidget(text, 1);
    // Rows whose setting is written without a busy flag, such as the spelling row, pass null and
    // get no circle.
    if (busy) {
        *busy = busyCircle(box);
        row->addWidget(*busy);
    }
    row->addWidget(toggle);
    return box;
}

}  // namespace

SettingsSection::SettingsSection(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName(QStringLiteral("settingsSection"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    // The page takes the width of the viewport. With the horizontal bar switched off as well,
    // content that needs more width can't be scrolled to, so the cards have to fit.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);
    page_ = new QWidget;
    page_->setObjectName(QStringLiteral("settingsPage"));
    scroll->setWidget(page_);
    auto* column = new QVBoxLayout(page_);
    // Starting values only: updateSideMargins() later sets left and right to 16 or 40, while top
    // and bottom stay at 40.
    column->setContentsMargins(40, 40, 40, 40);
    column->setSpacing(0);

    auto* overline = new QLabel(QStringLiteral("SETTINGS"), page_);
    overline->setStyleSheet(QStringLiteral("color:#9698B4;font-size:11px;font-weight:700;letter-spacing:2px;"));
    column->addWidget(overline);
    auto* titleRow = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("Preferences"), page_);
    title->setObjectName(QStringLiteral("settingsTitle"));
    title->setStyleSheet(QStringLiteral("font-size:28px;font-weight:700;"));
    titleRow->addWidget(title, 1);
    titleRow->addWidget(new HelpIconButton(QStringLiteral("settings"), container_, page_));
    column->addLayout(titleRow);
    column->addSpacing(40);

    // Lets the click handlers below capture the container's address by value without capturing the
    // section. The container has to outlive the page for these handlers to work.
    ProviderContainer* c = &container_;
    // Theme.
    auto* themeBody = new QWidget;
    auto* themeColumn = new QVBoxLayout(themeBody);
    themeColumn->setContentsMargins(0, 0, 0, 0);
    themeColumn->setSpacing(12);
    themePicker_ = new ThemePicker(container_, themeBody);
    themeColumn->addWidget(themePicker_);
    auto* browse = new QPushButton(materialIcon(QStringLiteral("public"), 16, QColor(0x6B, 0x6E, 0x85)),
                                   QStringLiteral("Browse shared schemes"), themeBody);
    browse->setObjectName(QStringLiteral("browseSharedSchemes"));
    browse->setProperty("variant", QStringLiteral("outlined"));
    connect(browse, &QPushButton::clicked, this, [this] { SharedSchemesGallery::show(this, container_); });
    themeColumn->addWidget(browse, 0, Qt::AlignLeft);

    accentPicker_ = new AccentColorPicker(container_);
    scalePicker_ = new UiScalePicker(container_);

    QWidget* questsRow = switchRow(questsText_, questsSwitch_, &questsBusy_, "quests");
    // Turning quests on arrives here as true: the switch goes back to off, is hidden behind the
    // busy circle, and turns on once the binding reads the new value. After a failed request it
    // already shows the old value, so no rollback is needed.
    connect(questsSwitch_, &ToggleSwitch::clicked, this, [this](bool on) {
        questsSwitch_->setChecked(!on);  // shows the provider's value until the profile says otherwise
        setQuestsEnabled(on);
    });

    auto* delayBody = new QWidget;
    auto* delayRow = new QHBoxLayout(delayBody);
    delayRow->setContentsMargins(0, 0, 0, 0);
    // The picker only reports the chosen seconds. The value it displays is set by the binding from
    // autoSaveDelayProvider.
    delayPicker_ = new AutoSaveDelayPicker([this](int seconds) { setAutoSaveDelay(seconds); }, delayBody);
    delayBusy_ = busyCircle(delayBody);
    delayRow->addWidget(delayPicker_);
    delayRow->addWidget(delayBusy_);
    delayRow->addStretch(1);

    QWidget* spellRow = switchRow(spellText_, spellSwitch_, nullptr, "spellUnderlines");
    // This setting goes straight to its notifier, with no request to wait for here, so the switch
    // isn't put back first as the quests switch is.
    connect(spellSwitch_, &ToggleSwitch::clicked, this,
            [c](bool on) { c->read(spellUnderlinesProvider.notifier()).setEnabled(on); });
    // The features' own display options follow the spelling card, each in a card of its own.
    std::vector<QWidget*> optionCards;
    // Each option becomes one card and one OptionRow. The row stores the option's pointer, and the
    // binding reads it on every run, so the registered options must stay in place as long as this
    // page exists.
    for (const DisplayOption* option : registries(container_).displayOptions()) {
        OptionRow row{option};
        QWidget* body = nullptr;
        const QString key = option->key;
        if (option->isSwitch()) {
            // Holds the Latin-1 bytes in a named variable so that the pointer from constData()
            // stays valid during the call. switchRow() copies the text into its own strings and
            // doesn't keep the pointer.
            const QByteArray name = option->name.toLatin1();
            body = switchRow(row.text, row.toggle, nullptr, name.constData());
            // The key is captured as its own string, because the loop's variables are gone by the
            // time of a click.
            connect(row.toggle, &ToggleSwitch::clicked, this, [c, key](bool on) {
                c->read(displayOptionProvider(key).notifier())
                    .set(QString::fromLatin1(on ? kDisplayOptionOn : kDisplayOptionOff));
            });
        } else {
            std::vector<SegmentedControl::Segment> segments;
            // Segments are added in the order of the choices, so a segment's index is also the
            // index into option->choices. Both the handler below and the selection in the binding
            // rely on this.
            for (const DisplayOptionChoice& choice : option->choices) segments.push_back({choice.label, {}});
            row.picker = new SegmentedControl(std::move(segments));
            row.picker->setObjectName(option->name + QStringLiteral("Picker"));
            row.picker->onChosen = [c, option, key](int index) {
                c->read(displayOptionProvider(key).notifier()).set(option->choices[std::size_t(index)].value);
            };
            body = row.picker;
        }
        optionCards.push_back(new SectionCard(option->title, option->description, body));
        // Stored only after its widgets are filled in, since the vector keeps a copy. A row with
        // choices leaves toggle null, and that is how the binding tells the two kinds apart.
        optionRows_.push_back(row);
    }

    QWidget* aiRow = switchRow(aiText_, aiSwitch_, &aiBusy_, "ai");
    connect(aiSwitch_, &ToggleSwitch::clicked, this, [this](bool on) {
        // Also covers the case without a current author: setAiEnabled() then returns without
        // sending anything, and the switch is left at its old value.
        aiSwitch_->setChecked(!on);
        setAiEnabled(on);
    });

    auto* cacheBody = new QWidget;
    auto* cacheRow = new QHBoxLayout(cacheBody);
    cacheRow->setContentsMargins(0, 0, 0, 0);
    cacheRow->setSpacing(16);
    cacheText_ = new QLabel(cacheBody);
    cacheText_->setObjectName(QStringLiteral("cacheSize"));
    // Stays hidden until loadCacheSize() has stored a first result, so that no size appears before
    // one was measured.
    cacheText_->hide();
    clearCache_ = new QPushButton(QStringLiteral("Clear offline cache"), cacheBody);
    clearCache_->setObjectName(QStringLiteral("clearCache"));
    clearCache_->setProperty("variant", QStringLiteral("outlined"));
    connect(clearCache_, &QPushButton::clicked, this, [this] { clearCache(); });
    cacheRow->addWidget(cacheText_);
    cacheRow->addWidget(clearCache_);
    cacheRow->addStretch(1);

    // How each kind of notification reaches the author, when the notifications feature is there:
    // its tab opens in a dialog of its own and stores every choice at once.
    QPushButton* notifications = nullptr;
    // Checked once, while the page is built: a command registered later doesn't add the card to an
    // existing page. Without the command the pointer stays null and the card is skipped further
    // down.
    if (registries(container_).has(commands::notificationSettingsTab)) {
        notifications = new QPushButton(QStringLiteral("Notification settings"));
        notifications->setObjectName(QStringLiteral("openNotificationSettings"));
        notifications->setProperty("variant", QStringLiteral("outlined"));
        connect(notifications, &QPushButton::clicked, this, [this] { openNotificationSettings(); });
    }

    // The order of this list is the order in which the cards are handed to the layout, so a new
    // card's place is decided here and by the insertions that follow.
    std::vector<QWidget*> primary{
        new SectionCard(QStringLiteral("Theme"),
                        QStringLiteral("Choose the overall color scheme for the application chrome, create your own, "
                                       "or browse schemes shared by other authors."),
                        themeBody),
        new SectionCard(QStringLiteral("Accent Color"),
                        QStringLiteral("Choose the accent color used throughout the application."), accentPicker_),
        new SectionCard(QStringLiteral("Display Scale"),
                        QStringLiteral("Make text and interface elements smaller or larger. Normal keeps the standard "
                                       "sizing."),
                        scalePicker_),
        new SectionCard(QStringLiteral("Quests & Gamification"),
                        QStringLiteral("Enable or disable the quests system. When disabled, the Quests section, editor "
                                       "Quest Tracker panel, and completion celebrations are hidden. Your existing "
                                       "points and level are preserved."),
                        questsRow),
        new SectionCard(QStringLiteral("Auto-save Delay"),
                        QStringLiteral("How long to wait after you stop typing before your scene content is "
                                       "automatically saved."),
                        delayBody),
        new SectionCard(QStringLiteral("Spelling Underlines"),
                        QStringLiteral("Show wavy red underlines under misspelled words in the manuscript editor. When "
                                       "off, misspellings are still detected and listed in the editor's Spellcheck "
                                       "panel — only the in-editor underline is hidden."),
                        spellRow),
    };
    // Must come between the list above and the next insertion, which places the options after
    // Spelling Underlines and before Artificial Intelligence.
    primary.insert(primary.end(), optionCards.begin(), optionCards.end());
    primary.insert(primary.end(), {
        new SectionCard(QStringLiteral("Artificial Intelligence"),
                        QStringLiteral("Enable or disable the AI features. When disabled, the Tools section, the "
                                       "editor's AI Assist and AI Chat panels and your AI API keys are hidden, AI "
                                       "quests are removed, and no text is ever sent to an AI provider. Style Check "
                                       "and spellcheck run on your device and stay available either way."),
                        aiRow),
        new SectionCard(QStringLiteral("Offline Cache"),
                        QStringLiteral("Scene content is cached locally so you can read and write without an internet "
                                       "connection."),
                        cacheBody),
    });
    // The button was created without a parent; adding it to this layout gives it to the body. The
    // stretch after it keeps it at its natural width instead of filling the row.
    if (notifications) {
        auto* body = new QWidget;
        auto* row = new QHBoxLayout(body);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(notifications);
        row->addStretch(1);
        primary.push_back(new SectionCard(
            QStringLiteral("Notifications"),
            QStringLiteral("Choose where each kind of notification reaches you: in the app, by email, both, or not "
                           "at all."),
            body));
    }
    // The keys card shows while AI is on, below the backups card.
    backupsCard_ = new SectionCard(
        QStringLiteral("Automatic Backups"),
        QStringLiteral("Connect a cloud storage account (Google Drive, Dropbox, or OneDrive) and schedule automatic "
                       "project backups to a folder inside it. Backups run on the server, so they happen even when the "
                       "app is closed."),
        new BackupSettingsCard(container_));
    backupsCard_->setObjectName(QStringLiteral("settingsCard"));
    keysCard_ = new SectionCard(
        QStringLiteral("AI API Keys"),
        QStringLiteral("Add your own keys for the AI platforms to power the generator tools with your account. Keys "
                       "are stored encrypted, can be turned on or off, and you choose which platform each tool uses "
                       "below. When no key is enabled, the built-in keys are used."),
        new ApiKeysSettingsCard(container_));
    keysCard_->setObjectName(QStringLiteral("settingsCard"));
    // Hidden until the binding has read whether AI is on, so the card doesn't show up first for an
    // author who has it off.
    keysCard_->hide();
    // The primary list is moved from here and must not be used afterwards. The backups and keys
    // cards are passed as a separate group, and their pointers are also kept as members for the
    // binding.
    layout_ = new SettingsResponsiveLayout(std::move(primary), {backupsCard_, keysCard_}, page_);
    column->addWidget(layout_);
    column->addStretch(1);

    // Created after all the widgets, because the callback uses the pickers, switches and cards
    // without null checks. Each ref.watch ties the callback to that provider, so a value shown on
    // this page should be read with watch and not with read.
    binding_ = new WidgetBinding(this, container_, [this](ConsumerRef& ref) {
        const QColor accent = ref.watch(accentColorProvider);
        // The callback runs for changes of many providers, so the page is restyled only if the
        // accent itself differs from the one last applied.
        if (accent != themedAccent_) {
            themedAccent_ = accent;
            applySettingsAccentTheme(page_, accent);
        }
        themePicker_->setState(ref.watch(themePaletteProvider), ref.watch(customColorSchemesProvider));
        accentPicker_->setColor(accent);
        scalePicker_->setScale(ref.watch(uiScaleProvider));
        delayPicker_->setDelay(ref.watch(autoSaveDelayProvider));
        const bool quests = ref.watch(questsEnabledProvider);
        const bool ai = ref.watch(aiEnabledProvider);
        const bool spell = ref.watch(spellUnderlinesProvider);
        questsText_->setText(quests ? QStringLiteral("Quests are enabled") : QStringLiteral("Quests are disabled"));
        aiText_->setText(ai ? QStringLiteral("AI is enabled") : QStringLiteral("AI is disabled"));
        spellText_->setText(spell ? QStringLiteral("Underlines are shown") : QStringLiteral("Underlines are hidden"));
        questsSwitch_->setChecked(quests);
        aiSwitch_->setChecked(ai);
        spellSwitch_->setChecked(spell);
        // The watch is made per option, so a change to one option's stored value is enough to
        // refresh its row.
        for (const OptionRow& row : optionRows_) {
            const QString value = ref.watch(displayOptionProvider(row.option->key));
            if (row.toggle) {
                // Any stored value other than the "on" constant counts as off, including an
                // unknown one.
                const bool on = value == QLatin1String(kDisplayOptionOn);
                row.text->setText(on ? row.option->onText : row.option->offText);
                row.toggle->setChecked(on);
                continue;
            }
            // Stays empty if the stored value matches none of the choices, and the picker then
            // gets no selected index. With choices "a", "b", "c" and the value "b", the loop sets
            // it to 1.
            std::optional<int> selected;
            for (std::size_t i = 0; i < row.option->choices.size(); ++i)
                if (row.option->choices[i].value == value) selected = int(i);
            row.picker->setSelectedIndex(selected);
        }
        keysCard_->setVisible(ai);
        // Calls without an author act for the administrator: these cards would show and change
        // the administrator's own accounts and keys, not the viewed author's.
        const bool viewingAs = ref.watch(impersonatedProfileProvider).has_value();
        // Empty when the author views their own account. The cards are called on every run, with
        // the notice or without, so that they learn of the end of impersonation as well as its
        // start.
        const std::optional<QString> notice =
            viewingAs ? std::optional(QStringLiteral("Not available while viewing as another author.")) : std::nullopt;
        for (SectionCard* card : {backupsCard_, keysCard_}) card->standIn(notice);
        render();
    });
    // Sets the margins before the first resize or show event, which repeat the check.
    updateSideMargins();
    // Runs from the event loop after the constructor has returned, so measuring the cache doesn't
    // hold up building the page. With this as context, the call is dropped if the section is
    // destroyed first.
    QTimer::singleShot(0, this, [this] { loadCacheSize(); });
}

void SettingsSection::openNotificationSettings() {
    const auto* make = registries(container_).command(commands::notificationSettingsTab);
    // The lookup is repeated at click time and may give null, so it is tested before the command
    // is called.
    if (!make) return;
    auto* dialog = new TessarineDialog(QStringLiteral("Notifications"), (*make)(container_, nullptr), std::nullopt, 520);
    // The lambda takes its values as parameters and captures nothing. Parameters are copied into
    // the coroutine's frame, whereas captures would belong to a temporary lambda that is gone once
    // this statement ends, while the dialog may still be open. The other coroutines here follow
    // the same rule.
    launch(QStringLiteral("SettingsSection"), [](QWidget* context, TessarineDialog* d) -> QCoro::Task<void> {
        (void)co_await showTessarineDialog(context, d);
    }(this, dialog));
}

// Reads the left margin only, so updateSideMargins() checks the right one separately.
int SettingsSection::sideMargin() const { return page_->layout()->contentsMargins().left(); }

void SettingsSection::updateSideMargins() {
    // Narrow windows keep more of their width for the cards.
    const int side = isMobileScreen(*this) ? 16 : 40;
    // Touches the layout only when a side differs. When a wide window becomes narrow, 40 differs
    // from 16 and the margins become 16, 40, 16, 40 for left, top, right and bottom.
    if (sideMargin() != side || page_->layout()->contentsMargins().right() != side)
        page_->layout()->setContentsMargins(side, 40, side, 40);
}

void SettingsSection::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    updateSideMargins();
}

// Checks again on show, because the constructor's call can come before the section sits in its
// final window.
void SettingsSection::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    updateSideMargins();
}

// The busy flags and the cache line.
void SettingsSection::render() {
    // Switch and circle are opposites, so exactly one of the two is meant to show in the row at a
    // time.
    questsSwitch_->setVisible(!savingQuests_);
    questsBusy_->setVisible(savingQuests_);
    aiSwitch_->setVisible(!savingAi_);
    aiBusy_->setVisible(savingAi_);
    // The delay picker stays visible while saving and is only disabled; its circle appears beside
    // it.
    delayPicker_->setEnabled(!savingAutoSaveDelay_);
    delayBusy_->setVisible(savingAutoSaveDelay_);
    cacheText_->setVisible(cacheSizeBytes_.has_value());
    // Tests whether a size was measured, not whether it is above zero: an empty cache still gets
    // its text.
    if (cacheSizeBytes_) cacheText_->setText(formatSize(*cacheSizeBytes_) + QStringLiteral(" used"));
    clearCache_->setEnabled(!clearingCache_);
    showProgressInsteadOfLabel(clearCache_, clearingCache_);
}

// A measurement that fails counts as 0 bytes.
void SettingsSection::loadCacheSize() {
    // Also the result when the provider has no store. The size is assigned only after cacheSize()
    // returns, so an exception leaves it at 0.
    std::int64_t size = 0;
    runGuarded(QStringLiteral("SettingsSection"), [&] {
        if (const auto store = container_.read(cacheStoreProvider)) size = store->cacheSize();
    });
    cacheSizeBytes_ = size;
    render();
}

void SettingsSection::setQuestsEnabled(bool enabled) {
    // Set and rendered before the launch, so the switch is already replaced by the circle when the
    // request starts and can't be clicked a second time.
    savingQuests_ = true;
    render();
    launch(QStringLiteral("SettingsSection"),
           [](QPointer<SettingsSection> self, ProviderContainer* c, bool on) -> QCoro::Task<void> {
               // The section may be destroyed during the co_await, which turns the QPointer null,
               // so self is tested before each use afterwards. The container is a plain pointer
               // used without a test and must outlive the request.
               try {
                   const auto client = c->read(clientProvider);
                   co_await client->quest.setQuestsEnabled(on);
                   // Makes the profile load again, which is how the new value reaches the switch.
                   // It doesn't depend on self, so it also happens when the page was closed in the
                   // meantime.
                   c->invalidate(authorProfileProvider);
               } catch (...) {
                   const QString error = errorText(std::current_exception());
                   if (self) showShellMessage(self, QStringLiteral("Failed to update quest setting: ") + error);
               }
               // Placed after the catch block so that success and failure both clear the flag;
               // otherwise an error would leave the circle in place of the switch.
               if (!self) co_return;
               self->savingQuests_ = false;
               self->render();
           }(this, &container_, enabled));
}

void SettingsSection::setAiEnabled(bool enabled) {
    // Tested before the flag is set, so returning early can't leave the row busy.
    const auto* profile = currentAuthor();
    if (!profile) return;
    savingAi_ = true;
    render();
    // The author's id is passed by value, so the coroutine doesn't hold the profile pointer, which
    // may not stay valid while the request runs.
    launch(QStringLiteral("SettingsSection"),
           [](QPointer<SettingsSection> self, ProviderContainer* c, tessarine_client::UuidValue authorId,
              bool on) -> QCoro::Task<void> {
               try {
                   const auto client = c->read(clientProvider);
                   co_await client->author.setAiEnabled(authorId, on);
                   c->invalidate(authorProfileProvider);
               } catch (...) {
                   const QString error = errorText(std::current_exception());
                   if (self) showShellMessage(self, QStringLiteral("Failed to update AI setting: ") + error);
               }
               if (!self) co_return;
               self->savingAi_ = false;
               self->render();
           }(this, &container_, profile->id, enabled));
}

// Unlike the quests and AI settings, this value is sent by the provider's own notifier, so no
// profile is invalidated here. The picker follows autoSaveDelayProvider through the binding.
void SettingsSection::setAutoSaveDelay(int seconds) {
    savingAutoSaveDelay_ = true;
    render();
    launch(QStringLiteral("SettingsSection"),
           [](QPointer<SettingsSection> self, ProviderContainer* c, int value) -> QCoro::Task<void> {
               try {
                   co_await c->read(autoSaveDelayProvider.notifier()).setDelay(value);
               } catch (...) {
                   const QString error = errorText(std::current_exception());
                   if (self) showShellMessage(self, QStringLiteral("Failed to update auto-save delay: ") + error);
               }
               if (!self) co_return;
               self->savingAutoSaveDelay_ = false;
               self->render();
           }(this, &container_, seconds));
}

void SettingsSection::clearCache() {
    clearingCache_ = true;
    render();
    QPointer<SettingsSection> self(this);
    // Clearing is synchronous and blocks the interface thread. Deferring it returns control to the
    // event loop first, so the disabled button with its progress can be shown before the work
    // begins.
    QTimer::singleShot(0, this, [self] {
        if (!self) return;
        runGuarded(QStringLiteral("SettingsSection"), [&] {
            if (const auto store = self->container_.read(cacheStoreProvider)) store->clearContentCache();
        });
        // Measures again instead of assuming 0, so the text gives what the store reports after
        // clearing. This call renders while clearingCache_ is still true; the button is released
        // only by the render() that follows the flag's reset.
        self->loadCacheSize();
        self->clearingCache_ = false;
        self->render();
        showShellMessage(self, QStringLiteral("Offline scene cache cleared."));
    });
}

}  // namespace tessarine_studio
