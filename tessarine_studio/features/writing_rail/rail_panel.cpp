/*
 * Builds the panel for a chosen tool and supplies the services it needs. makeRailPanel copies the
 * context, fills in the services the caller left empty, and then creates the widget under the
 * given parent. Spelling and review panels come from the manuscript feature, so thin adapters wrap
 * them and pass on scene changes. They reach the editor through a reference that is asked for its
 * current state whenever it is needed. The date and target dialogs are coroutines that serve as
 * default services and end with an empty result on cancel.
 */
#include "features/writing_rail/rail_panel.h"

#include "features/writing_rail/ai_assist_panel.h"
#include "features/writing_rail/ai_chat_panel.h"
#include "features/writing_rail/goals_panel.h"
#include "features/writing_rail/info_panels.h"
#include "features/writing_rail/rail_style.h"
#include "features/writing_rail/read_aloud_panel.h"
#include "features/writing_rail/search_panel.h"
#include "features/writing_rail/tags_panel.h"
#include "features/writing_rail/text_panels.h"

#include "features/manuscript/review/comments_panel.h"
#include "features/manuscript/review/revisions_panel.h"
#include "features/manuscript/review/track_changes_panel.h"
#include "features/manuscript/review/tracked_changes.h"
#include "features/manuscript/rich_spell_checker.h"
#include "features/manuscript/spellcheck_panel.h"

#include "core/preferences/display_preferences.h"
#include "core/state/provider_container.h"
#include "ui/components/dialogs/tessarine_dialog.h"
#include "ui/components/shell_message.h"

#include <QCalendarWidget>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace tessarine_studio {

namespace {

// Suspends until the dialog closes. Empty means cancelled; otherwise the result is the day
// selected when OK was pressed, which the calendar keeps within first..last.
QCoro::Task<std::optional<QDate>> pickDateInDialog(QWidget* context, QDate initial, QDate first, QDate last) {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    auto* calendar = new QCalendarWidget(content);
    calendar->setObjectName(QStringLiteral("deadlineCalendar"));
    calendar->setMinimumDate(first);
    calendar->setMaximumDate(last);
    calendar->setSelectedDate(initial);
    calendar->setGridVisible(false);
    column->addWidget(calendar);
    // The OK handler copies the date here before closing, so the result is read without touching
    // the calendar, which belongs to the dialog's content.
    auto picked = std::make_shared<std::optional<QDate>>();
    // Declared before the buttons because their handlers need a dialog that does not exist yet.
    // They capture the variable by reference; it lives in the coroutine's frame, which stays in
    // place while the dialog is awaited.
    TessarineDialog* dialog = nullptr;
    QList<QWidget*> actions{TessarineDialog::actionButton(
                                QStringLiteral("Cancel"), [&dialog] { dialog->closeWith(std::nullopt); }, false),
                            TessarineDialog::actionGap(),
                            TessarineDialog::actionButton(QStringLiteral("OK"), [&dialog, calendar, picked] {
                                *picked = calendar->selectedDate();
                                // The 1 merely marks a confirmed close; the date itself travels
                                // through picked.
                                dialog->closeWith(1);
                            })};
    dialog = new TessarineDialog(QStringLiteral("Target completion date"), content, actions, 420);
    const auto result = co_await showTessarineDialog(context, dialog);
    if (!result) co_return std::nullopt;
    co_return *picked;
}

// Cancelling and entering something that is not a whole number both give an empty result, so the
// caller cannot tell them apart. The prefill is taken by value because a coroutine may outlive its
// caller's string.
QCoro::Task<std::optional<qint64>> askTargetInDialog(QWidget* context, QString prefill) {
    auto* field = new QLineEdit;
    field->setObjectName(QStringLiteral("deadlineTargetField"));
    field->setText(prefill);
    // This is a hint for on-screen keyboards and does not filter typing, so the text still has to
    // be checked after the dialog closes.
    field->setInputMethodHints(Qt::ImhDigitsOnly);
    TessarineDialog::inputDecoration(QString(), QStringLiteral("e.g. 80000")).applyTo(field);
    auto text = std::make_shared<QString>();
    TessarineDialog* dialog = nullptr;
    // Shared by the Save button and the Return key. The text is copied out before closing, so
    // nothing reads the field afterwards.
    const auto save = [&dialog, field, text] {
        *text = field->text().trimmed();
        dialog->closeWith(1);
    };
    QList<QWidget*> actions{TessarineDialog::actionButton(
                                QStringLiteral("Cancel"), [&dialog] { dialog->closeWith(std::nullopt); }, false),
                            TessarineDialog::actionGap(), TessarineDialog::actionButton(QStringLiteral("Save"), save)};
    dialog = new TessarineDialog(QStringLiteral("Target word count"), field, actions, 380);
    QObject::connect(field, &QLineEdit::returnPressed, field, save);
    // Waits for the event loop, since the dialog is not shown until the co_await below. With the
    // field as context object, the call is dropped if the field is gone first.
    QTimer::singleShot(0, field, [field] { field->setFocus(); });
    const auto result = co_await showTessarineDialog(context, dialog);
    if (!result) co_return std::nullopt;
    bool ok = false;
    // "80000" is accepted, while an empty field, "80,000" or "80k" fails. Zero and negative
    // numbers parse too and are returned as typed.
    const qint64 value = text->toLongLong(&ok);
    if (!ok) co_return std::nullopt;
    co_return value;
}

// The panels that other work connects: named, and empty until then.
class PendingPanel final : public RailPanel {
public:
    PendingPanel(WritingTool tool, QWidget* parent) : RailPanel(parent) {
        auto* column = new QVBoxLayout(this);
        auto* label = makeCentredMessage(writingToolLabel(tool), this);
        label->setObjectName(QStringLiteral("railPendingPanel"));
        column->addWidget(label);
    }
};

class SpellcheckRailPanel final : public RailPanel {
public:
    // Keeps its own copy of the editor reference, because setScene has to look up the state again
    // long after the context is gone.
    SpellcheckRailPanel(const RailPanelContext& context, QWidget* parent) : RailPanel(parent), editor_(context.editor) {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        panel_ = new SpellcheckPanel(SpellPanelServices::shared(), this);
        column->addWidget(panel_);
        panel_->attach(editor_.currentState());
    }
    // The scene and chapter are ignored: the spelling panel works on the editor's state, which may
    // be a different one by now, so it is attached anew.
    void setScene(const std::optional<tessarine_client::UuidValue>&, const std::optional<RailChapter>&) override {
        panel_->attach(editor_.currentState());
    }

private:
    DocumentEditorRef editor_;
    SpellcheckPanel* panel_;
};

// A review panel of the manuscript feature, following the rail's scene.
template <typename Panel>
class ReviewRailPanel final : public RailPanel {
public:
    // The panel type is fixed by the class, while its arguments differ, so the caller passes a
    // factory. It runs once, inside this constructor, and is not kept; it may therefore capture
    // the caller's locals by reference.
    template <typename Make>
    ReviewRailPanel(Make make, QWidget* parent) : RailPanel(parent) {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        panel_ = make(this);
        column->addWidget(panel_);
    }
    void setScene(const std::optional<tessarine_client::UuidValue>& sceneId,
                  const std::optional<RailChapter>&) override {
        // The chapter figures are dropped, as review panels take just the scene.
        panel_->setScene(sceneId);
    }
    Panel* panel() const { return panel_; }

private:
    Panel* panel_;
};

// Returns a function rather than a state, so that a panel asks anew on each use and does not hold
// on to a state the editor has left. The reference is captured by copy.
EditorStateSource stateSource(const DocumentEditorRef& editor) {
    return [editor] { return editor.currentState(); };
}

// Adapts the three-argument message service to the two-argument form of the review panels, with a
// fixed 4 seconds. The services must have been through withDefaults, since calling an empty
// function throws.
ReviewMessage reviewMessage(const RailServices& services) {
    auto show = services.showMessage;
    return [show](QWidget* context, const QString& text) { show(context, text, 4000); };
}

}  // namespace

// Fills in just the empty services and leaves the original untouched, so a caller can replace the
// clock or a dialog and keep the other defaults.
RailServices RailServices::withDefaults() const {
    RailServices s = *this;
    if (!s.today) s.today = [] { return QDate::currentDate(); };
    if (!s.now) s.now = [] { return QDateTime::currentDateTime(); };
    if (!s.trackedChangeCount)
        s.trackedChangeCount = [](DocumentEditorState& state, const tessarine_client::UuidValue& sceneId) {
            return int(state.getTrackedChanges(sceneId).size());
        };
    if (!s.pickDate) s.pickDate = pickDateInDialog;
    if (!s.askTarget) s.askTarget = askTargetInDialog;
    if (!s.copyText) s.copyText = [](const QString& text) { QGuiApplication::clipboard()->setText(text); };
    if (!s.showMessage)
        s.showMessage = [](QWidget* context, const QString& text, int ms) {
            ShellMessageOptions options;
            options.duration = std::chrono::milliseconds(ms);
            showShellMessage(context, text, options);
        };
    return s;
}

RailPanel::RailPanel(QWidget* parent) : QWidget(parent) { setMinimumWidth(0); }

RailPanel* makeRailPanel(WritingTool tool, const RailPanelContext& context, QWidget* parent) {
    // A local copy, because the caller's context is const and its services are completed below.
    RailPanelContext c = context;
    // The preferences need the container, which withDefaults does not have, so they are set here.
    // The lambda captures the container pointer, not this local context, and reads the store when
    // called; the container must outlive the panels using it.
    if (!c.services.preferences && c.container) {
        ProviderContainer* container = c.container;
        c.services.preferences = [container] { return container->read(preferenceStoreProvider); };
    }
    // Has to come before the switch: the panels are built from these completed services, and
    // reviewMessage copies one of them.
    c.services = c.services.withDefaults();
    switch (tool) {
        case WritingTool::goals:
            return new GoalsPanel(c, parent);
        case WritingTool::questTracker:
            return new QuestTrackerPanel(c, parent);
        case WritingTool::tags:
            return new TagsPanel(c, parent);
        case WritingTool::world:
            return new WorldNodesPanel(c, parent);
        case WritingTool::timeline:
            return new TimelinePanel(c, parent);
        case WritingTool::search:
            return new SearchPanel(c, parent);
        case WritingTool::spellcheck:
            return new SpellcheckRailPanel(c, parent);
        case WritingTool::settings:
            return new SettingsPanel(c, parent);
        case WritingTool::blogExport:
            return new BlogExportPanel(c, parent);
        case WritingTool::style:
            return new StylePanel(c, parent);
        case WritingTool::aiAssist:
            return new AiAssistPanel(c, parent);
        case WritingTool::aiChat:
            return new AiChatPanel(c, parent);
        case WritingTool::readAloud:
            return new ReadAloudPanel(c, parent);
        case WritingTool::trackChanges:
            // Capturing c by reference works because the factory has finished by the time the
            // constructor returns. The scene given here is the starting one; later ones arrive
            // through setScene.
            return new ReviewRailPanel<TrackChangesPanel>(
                [&c](QWidget* p) { return new TrackChangesPanel(stateSource(c.editor), c.sceneId, p); }, parent);
        case WritingTool::comments:
            return new ReviewRailPanel<CommentsPanel>(
                [&c](QWidget* p) {
                    // Unlike the preference step above, which skips a null container, this
                    // dereferences it: the comments and revisions tools need a context with a
                    // container.
                    return new CommentsPanel(*c.container, stateSource(c.editor), c.sceneId, reviewMessage(c.services),
                                             p);
                },
                parent);
        case WritingTool::revisions:
            return new ReviewRailPanel<RevisionsPanel>(
                [&c](QWidget* p) {
                    return new RevisionsPanel(*c.container, stateSource(c.editor), c.sceneId, reviewMessage(c.services),
                                              {}, p);
                },
                parent);
        // A tool without a case of its own gets a panel showing its name instead of a null
        // pointer, so callers receive a panel for any value.
        default:
            return new PendingPanel(tool, parent);
    }
}

}  // namespace tessarine_studio
