/*
 * Runs the editor tab for one picture book, from the first load to a save that may outlast the
 * tab. A provider consumer waits for the book, its spreads and the project's pictures, builds the
 * screen once, and afterwards feeds fresh copies into the model. Canvas, inspector, rail and menus
 * change the model and report to afterChange(), which restarts the autosave timer unless a
 * conflict is open and has refresh() push the model's state back into the widgets. Saving,
 * flushing and resolving a conflict share the model's flags, and saveEnded tells waiters to look
 * again. Where a coroutine touches the studio after a wait, it first checks that the studio still
 * lives. A layout still unsaved at closing is kept on disk and offered at the next opening.
 */
#include "features/picture_books/picture_book_studio.h"

#include "features/fixed_layout/layout_recovery_store.h"
#include "features/picture_books/picture_book_actions.h"
#include "features/picture_books/picture_book_canvas.h"
#include "features/picture_books/picture_book_dialogs.h"
#include "features/picture_books/picture_book_forms.h"
#include "features/illustrations/illustration_asset_browser.h"
#include "features/illustrations/visual_references_panel.h"
#include "features/picture_books/picture_book_illustrations.h"
#include "features/picture_books/picture_book_inspector.h"
#include "features/picture_books/picture_book_outputs.h"
#include "features/picture_books/spread_thumbnail_rail.h"
#include "features/workspace/workspace_controller.h"
#include "features/workspace/workspace_providers.h"
#include "features/writing_rail/editor_right_toolbar.h"

#include "core/providers/client_provider.h"
#include "core/providers/creative_progress.h"
#include "core/state/consumer.h"
#include "core/state/guarded.h"
#include "core/state/provider_container.h"
#include "ui/components/creative_goals_panel.h"
#include "ui/components/dialogs/confirm_delete_dialog.h"
#include "ui/components/dialogs/tessarine_dialog.h"
#include "ui/components/material_icon.h"
#include "ui/components/picture_source.h"
#include "ui/components/shell_message.h"
#include "ui/theme/tessarine_colors.h"

#include "protocol/client.h"

#include "toolbar/flow_layout.h"

#include <QCoro/QCoroSignal>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace tessarine_studio {

using tessarine_client::DateTime;
using tessarine_client::PictureBookDocument;
using tessarine_client::UuidValue;

namespace {

constexpr int kAutosaveMs = 900;

// One lower-case spelling of an id serves as key for the asset map, the recovery store, the tab
// and the workspace's page selection. A lookup with another spelling of the same id could miss, so
// build these keys here and nowhere else.
QString studioIdText(const UuidValue& id) { return QString::fromStdString(id.toString()).toLower(); }

// The tooltip is also the accessible name and the text by which action() finds the button, so
// rewording one means changing its lookups too.
QToolButton* toolButton(const QString& icon, const QString& tooltip, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setIcon(materialIcon(icon, 20, TessarineColors::ink));
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setAutoRaise(true);
    return button;
}

// Made without a parent; the layout it is added to gives it one.
QFrame* divider(Qt::Orientation orientation) {
    auto* line = new QFrame;
    line->setFrameShape(orientation == Qt::Vertical ? QFrame::VLine : QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color:#DDE1E7;"));
    return line;
}

// A group's divider among the title bar's wrapping actions, as tall as a button.
QFrame* barDivider() {
    QFrame* line = divider(Qt::Vertical);
    line->setFixedHeight(24);
    return line;
}

// A line of the title bar: a text wider than the bar leaves room for is cut with an ellipsis
// and shown whole in its tooltip, so a long title never pushes the bar's actions out of sight
// (nor widens the window to hold it).
class CutLine final : public QLabel {
public:
    void setLine(const QString& text) {
        // refresh() calls this after each change to the book, mostly with the same text, so an
        // unchanged line returns before it asks for a new layout.
        if (text == this->text()) return;
        setText(text);
        updateGeometry();
        updateTip();
    }
    // However narrow the bar, the first words still show.
    QSize minimumSizeHint() const override {
        // The narrowest width is that of the first 16 characters plus an ellipsis, or of the whole
        // text where that is less. A 40-character title can shrink to 16 characters and the
        // ellipsis; a 10-character one asks for its full width, since left(16) already returns all
        // of it and the ellipsis would only add to that.
        const QFontMetrics metrics = fontMetrics();
        const int whole = metrics.horizontalAdvance(text());
        const int start = metrics.horizontalAdvance(text().left(kShownAtLeast)) + metrics.horizontalAdvance(QChar(0x2026));
        return {std::min(whole, start) + contentsMargins().left() + contentsMargins().right(),
                QLabel::minimumSizeHint().height()};
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        updateTip();
    }
    void changeEvent(QEvent* event) override {
        QLabel::changeEvent(event);
        // A new font changes the text's width without any resize, so whether the line is cut has
        // to be worked out again.
        if (event->type() == QEvent::FontChange) updateTip();
    }
    void paintEvent(QPaintEvent*) override {
        // Only the painted text is shortened. text() keeps the full string, which is why
        // statusText() and the tooltip can still give the whole line.
        QPainter painter(this);
        const QRect box = contentsRect();
        style()->drawItemText(&painter, box, Qt::AlignLeft | Qt::AlignVCenter, palette(), isEnabled(),
                              fontMetrics().elidedText(text(), Qt::ElideRight, box.width()), foregroundRole());
    }

private:
    static constexpr int kShownAtLeast = 16;  // characters
    void updateTip() {
        // Measured against the same contents width that paintEvent() cuts to, so the tooltip
        // appears when the line is cut; a line that fits gets an empty one, which shows nothing.
        setToolTip(fontMetrics().horizontalAdvance(text()) > contentsRect().width() ? text() : QString());
    }
};

// Together with the book's id this names a kept layout in the recovery store. Keeping, loading and
// discarding must all pass the same kind, and changing it would leave layouts already on disk
// unfound.
constexpr const char* kRecoveryKind = "pictureBook";
// Pictures are kept decoded no larger than this: an 8000 x 8000 scan costs what a page needs.
const QSize kPictureBound(2400, 2400);

}  // namespace

PictureBookStudio::PictureBookStudio(ProviderContainer& container, UuidValue documentId, QWidget* parent,
                                     std::shared_ptr<const LayoutRecoveryStore> recovery)
    : QWidget(parent), container_(container), documentId_(documentId), recovery_(std::move(recovery)) {
    if (!recovery_) recovery_ = std::make_shared<const LayoutRecoveryStore>();
    pictures_ = new PictureLoader(this, kPictureBound);
    // Pictures can arrive before buildLoaded() has made the canvas and the rail, so both are
    // tested. Only a repaint is asked for: painting looks the picture up again through
    // pictureOf().
    connect(pictures_, &PictureLoader::changed, this, [this] {
        if (canvas_) canvas_->update();
        if (rail_) rail_->list()->viewport()->update();
    });
    // The library keeps its tiles' pictures small: hundreds of them fit where a few pages' do.
    thumbnails_ = new PictureLoader(this, illustrationTileBound(devicePixelRatioF()));
    connect(thumbnails_, &PictureLoader::changed, this, [this] {
        if (library_) library_->imagesChanged();
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    stack_ = new QStackedWidget(this);
    layout->addWidget(stack_);
    message_ = new QLabel;
    message_->setAlignment(Qt::AlignCenter);
    message_->setWordWrap(true);
    message_->setContentsMargins(24, 24, 24, 24);
    stack_->addWidget(message_);
    showMessage(QString());
    autosave_ = new QTimer(this);
    // Single shot, so one burst of edits leads to one save; scheduleSave() starts it anew for the
    // next.
    autosave_->setSingleShot(true);
    autosave_->setInterval(kAutosaveMs);
    connect(autosave_, &QTimer::timeout, this, [this] { launch(QStringLiteral("PictureBookStudio"), save()); });
    // Set up last because its callback uses the stack, the message label, the loaders and the
    // timer. The reads are chained: the pages are watched once the book has a value, and the
    // pictures need the book's projectId. Each early return leaves the later steps for another
    // run.
    consumer_ = std::make_unique<ProviderConsumer>(container_, [this](ConsumerRef& ref) {
        const OptionalUuid id(documentId_);
        const auto document = ref.watch(pictureBookDocumentProvider(id));
        // Neither a value nor an error means the read is still under way, and the screen stays as
        // it is.
        if (!document.hasValue()) {
            if (document.hasError()) showMessage(QStringLiteral("Could not load the book: ") + document.errorMessage());
            return;
        }
        // Two layers: the read can succeed and still hold nothing. That is a book that is gone,
        // not one still loading.
        if (!*document.valueOrNull()) {
            showMessage(QStringLiteral("This picture book no longer exists."));
            return;
        }
        const PictureBookDocument& book = **document.valueOrNull();
        const auto spreads = ref.watch(pictureBookSpreadsProvider(id));
        if (!spreads.hasValue()) {
            if (spreads.hasError()) showMessage(QStringLiteral("Could not load the pages: ") + spreads.errorMessage());
            return;
        }
        const auto assets = ref.watch(pictureBookAssetsProvider(OptionalUuid(book.projectId)));
        if (!assets.hasValue()) {
            if (assets.hasError()) showMessage(QStringLiteral("Could not load illustrations: ") + assets.errorMessage());
            return;
        }
        // A tab built anew right after a write of its book waits for the fresh copy: built on the
        // one being replaced, it would hold an old time and its first save would conflict.
        if (!model_ && (document.isLoading() || spreads.isLoading())) return;
        // Refilled in place, because the canvas and the rail are handed the address of this map.
        // It is filled before buildLoaded(), which copies it into the new library.
        assets_.clear();
        for (const auto& asset : *assets.valueOrNull()) assets_.insert(studioIdText(asset.id), asset);
        if (library_) library_->setAssets({assets.valueOrNull()->begin(), assets.valueOrNull()->end()});
        if (!model_) {
            buildLoaded(book, *spreads.valueOrNull());
        } else {
            // Taken over only once both reads ended: the fresh book beside the pages read before
            // the last save would take those pages back until their own read ended.
            if (!document.isLoading() && !spreads.isLoading()) {
                model_->adoptLoaded(book, *spreads.valueOrNull());
                showTitleInTab();  // renamed elsewhere
            }
            // Runs even when the book was not taken over above, since the picture map has just
            // been refilled and the rail and canvas must show it.
            refresh();
        }
        // Watched only once the editor stands, and nothing returns early on it, so slow or failed
        // progress does not hold back the book. The goalsPanel_ test below lets the panel be made
        // once, however often this callback runs.
        const auto progress = ref.watch(
            creativeProgressProvider(CreativeProgressTarget{tessarine_client::CreativeDocumentType::pictureBook, documentId_}));
        // "Loading goals…" until the book's progress has a value; then the panel, which follows it.
        if (goals_ && !goalsPanel_ && progress.valueOrNull()) {
            goalsLoading_->hide();
            goalsPanel_ = new CreativeGoalsPanel(
                container_, CreativeProgressTarget{tessarine_client::CreativeDocumentType::pictureBook, documentId_},
                QStringLiteral("Storybook"));
            goalsPanel_->setObjectName(QStringLiteral("picture-book-creative-progress"));
            goals_->layout()->addWidget(goalsPanel_);
        }
    });
    consumer_->render();
}

PictureBookStudio::~PictureBookStudio() {
    *alive_ = false;
    // The timer must not start another save while the studio is being taken down; what it held
    // goes out through the detached save below.
    autosave_->stop();
    if (!model_ || !model_->dirty()) return;
    // On disk first, as a scene's unsaved text goes to the offline queue: whatever becomes of the
    // save below, the next opening of the book finds the layout.
    const std::string kept = unsavedLayout();
    // Written before the checks that may return early, so a running save, an open conflict or an
    // earlier failure still leaves the layout on disk.
    keepUnsaved();
    // A save still running, a conflict left open, or a save that failed with nothing changed
    // since (a failure waits for the next change): what it holds waits on disk.
    if (model_->saving() || model_->conflict() || model_->statusMessage()) return;
    // Takes the request out of the model as a value, so the save below no longer needs the model
    // once the studio is gone.
    auto request = model_->beginSave();
    if (!request) return;
    // Whatever the timer still held leaves at once. The save outlives the studio and may outlive
    // its container, which it reads only while that lives; once the server has the layout the
    // copy on disk goes, unless a later closing of the book kept another.
    launch(QStringLiteral("PictureBookStudio"),
           [](ProviderContainer& container, PictureBookStudioModel::SaveRequest request,
              std::shared_ptr<const LayoutRecoveryStore> recovery, QString id, std::string kept) -> QCoro::Task<void> {
               // All it needs comes in as parameters, not captures: a coroutine's frame keeps its
               // own parameters, while a lambda's captures go when the temporary lambda does,
               // which is before this save ends.
               co_await PictureBookActions::saveLayout(container, request.document, request.spreads);
               // Compared by full text. If the book was opened again and closed with other unsaved
               // changes meanwhile, the store holds a newer layout, which must stay. A save that
               // throws never gets here, so its copy stays as well.
               if (recovery->load(QLatin1String(kRecoveryKind), id) == kept)
                   recovery->discard(QLatin1String(kRecoveryKind), id);
           }(container_, std::move(*request), recovery_, studioIdText(documentId_), kept));
}

void PictureBookStudio::showMessage(const QString& text) {
    message_->setText(text);
    stack_->setCurrentWidget(message_);
}

// Empty once the editor is on show, so a non-empty answer means that the book's screen is not the
// one displayed.
QString PictureBookStudio::loadMessage() const { return stack_->currentWidget() == message_ ? message_->text() : QString(); }

QString PictureBookStudio::statusText() const { return status_ ? status_->text() : QString(); }

QToolButton* PictureBookStudio::action(const QString& tooltip) const {
    // Matches the tooltip or the label, so the save button, which has no tooltip, is found as
    // "Save" or "Resolve" depending on its state. No match gives null. refresh() uses the result
    // without a test, so the texts it asks for must equal those given in buildLoaded().
    for (auto* button : actions_)
        if (button->toolTip() == tooltip || button->text() == tooltip) return button;
    return nullptr;
}

// Runs once, when the first complete data arrives. The order matters: the model comes first
// because later steps read it, outputs_ must exist before its menus are made, and illustrations_
// before the library that takes its actions. Handlers look members up when clicked, so they may
// name widgets that are made further down.
void PictureBookStudio::buildLoaded(const PictureBookDocument& document, const PictureBookSpreads& spreads) {
    model_ = std::make_unique<PictureBookStudioModel>(document, spreads);
    loaded_ = new QWidget;
    auto* row = new QHBoxLayout(loaded_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* main = new QVBoxLayout;
    main->setSpacing(0);
    row->addLayout(main, 1);

    // Title bar: the title and status lines take what the actions leave; the actions wrap onto
    // further rows where the tab is too narrow for one, so each stays whole and in reach.
    auto* bar = new QWidget;
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(16, 8, 12, 8);
    auto* titles = new QVBoxLayout;
    title_ = new CutLine;
    title_->setObjectName(QStringLiteral("bookTitle"));
    title_->setStyleSheet(QStringLiteral("font-size:15px;font-weight:600;"));
    status_ = new CutLine;
    status_->setObjectName(QStringLiteral("saveStatus"));
    titles->addWidget(title_);
    titles->addWidget(status_);
    barRow->addLayout(titles, 1);
    auto* tools = new QWidget(bar);
    tools->setObjectName(QStringLiteral("titleBarActions"));
    auto* toolFlow = new rich_text_editor::FlowLayout(tools, 2, 2, rich_text_editor::FlowLayout::Runs::centred);
    barRow->addWidget(tools);
    // Each button also goes into actions_, where action() searches. The handler is moved into the
    // connection, so it lives as long as the button can be clicked.
    auto add = [&](const QString& icon, const QString& tooltip, std::function<void()> run) {
        auto* button = toolButton(icon, tooltip, tools);
        connect(button, &QToolButton::clicked, this, [run = std::move(run)] { run(); });
        toolFlow->addWidget(button);
        actions_.push_back(button);
        return button;
    };
    auto gap = [&] { toolFlow->addWidget(barDivider()); };
    // A function rather than a value, so that new text, pages and spreads carry the UTC time of
    // the click and not the time the bar was built.
    auto now = [] { return DateTime::now().toUtc(); };
    // The model's edits answer whether anything changed. An undo with nothing to take back gives
    // false, and afterChange() then neither saves nor redraws.
    add(QStringLiteral("undo"), QStringLiteral("Undo"), [this] { afterChange(model_->undo()); });
    add(QStringLiteral("redo"), QStringLiteral("Redo"), [this] { afterChange(model_->redo()); });
    gap();
    add(QStringLiteral("text_fields"), QStringLiteral("Add text"), [this, now] { afterChange(model_->addText(now())); });
    add(QStringLiteral("auto_awesome"), QStringLiteral("Story assist"), [this] {
        // illustrations_ is made later in this method, so it is looked up at the click.
        if (illustrations_) launch(QStringLiteral("PictureBookStudio"), illustrations_->storyAssist());
    });
    gap();
    // The two zoom factors are reciprocals: 0.8 x 1.25 = 1, so a step out followed by a step in
    // multiplies the scale by 1.
    add(QStringLiteral("zoom_out"), QStringLiteral("Zoom out"), [this] { zoomCanvas(0.8); });
    add(QStringLiteral("center_focus_strong"), QStringLiteral("Reset zoom"), [this] { resetCanvasZoom(); });
    add(QStringLiteral("zoom_in"), QStringLiteral("Zoom in"), [this] { zoomCanvas(1.25); });
    // Kept in a member because its tooltip switches with the guides, and a search by the first
    // text would fail after one click.
    guidesButton_ = add(QStringLiteral("grid_on"), QStringLiteral("Hide safe-area guides"), [this] {
        showGuides_ = !showGuides_;
        refresh();
    });
    gap();
    add(QStringLiteral("settings"), QStringLiteral("Book settings"),
        [this] { launch(QStringLiteral("PictureBookStudio"), editSettings()); });
    // Creates outputs_ as well as its three buttons, so it must stay ahead of the loop below that
    // calls makeMenu().
    buildOutputs(toolFlow, tools);
    gap();
    add(QStringLiteral("note_add"), QStringLiteral("Add page to this spread"),
        [this, now] { afterChange(model_->addPage(now())); });
    add(QStringLiteral("delete_outline"), QStringLiteral("Delete selected page"),
        [this] { launch(QStringLiteral("PictureBookStudio"), deleteSelectedPage()); });
    auto* addSpread = toolButton(QStringLiteral("library_add"), QStringLiteral("Add spread"), tools);
    // This button has no click handler; a press opens the menu of page counts at once.
    addSpread->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(addSpread);
    for (const auto& [label, pages] :
         {std::pair{"One-page spread", 1}, std::pair{"Facing pages", 2}, std::pair{"Three-page spread", 3}}) {
        const int count = pages;
        menu->addAction(QString::fromLatin1(label), this, [this, count, now] {
            // No answer is used here: adding a spread counts as a change, so true is passed on by
            // hand.
            model_->addSpread(count, now());
            afterChange(true);
        });
    }
    addSpread->setMenu(menu);
    toolFlow->addWidget(addSpread);
    actions_.push_back(addSpread);
    gap();
    // The preview menu (false) comes first, then the export menu (true).
    for (bool exportMenu : {false, true}) {
        auto* outputMenu = outputs_->makeMenu(exportMenu, tools);
        toolFlow->addWidget(outputMenu);
        actions_.push_back(outputMenu);
    }
    gap();
    saveButton_ = new QToolButton(tools);
    saveButton_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(saveButton_, &QToolButton::clicked, this, [this] {
        // One button does both jobs. The conflict is read at the click, so it follows the model
        // even though the label was set by the last refresh().
        launch(QStringLiteral("PictureBookStudio"), model_->conflict() ? resolveConflict() : save());
    });
    toolFlow->addWidget(saveButton_);
    actions_.push_back(saveButton_);
    main->addWidget(bar);
    main->addWidget(divider(Qt::Horizontal));

    // Rail and canvas.
    auto* body = new QHBoxLayout;
    body->setSpacing(0);
    rail_ = new SpreadThumbnailRail(
        {.select =
             [this](const UuidValue& spreadId) {
                 // The model is changed first and the page it settles on is published after. When
                 // the workspace's selection reports that page back, the handler further down
                 // finds it already selected and stops.
                 publishPage(model_->selectSpread(spreadId));
                 refresh();
             },
         .add = [this, now] {
             model_->addSpread(1, now());
             afterChange(true);
         }});
    rail_->setFixedWidth(224);
    body->addWidget(rail_);
    body->addWidget(divider(Qt::Vertical));
    // Holds the empty notice and the canvas; refresh() shows the canvas whenever a spread is
    // selected.
    canvasArea_ = new QStackedWidget;
    empty_ = new QWidget;
    auto* emptyColumn = new QVBoxLayout(empty_);
    emptyColumn->addStretch();
    auto* emptyText = new QLabel(QStringLiteral("This book has no pages yet."));
    emptyText->setAlignment(Qt::AlignCenter);
    emptyText->setStyleSheet(QStringLiteral("font-size:18px;"));
    // Wraps in a narrow tab rather than widening the studio beyond it.
    emptyText->setWordWrap(true);
    emptyColumn->addWidget(emptyText);
    auto* first = new QPushButton(QStringLiteral("Add the first spread"));
    connect(first, &QPushButton::clicked, this, [this, now] {
        model_->addSpread(1, now());
        afterChange(true);
    });
    emptyColumn->addWidget(first, 0, Qt::AlignHCenter);
    emptyColumn->addStretch();
    canvasArea_->addWidget(empty_);
    canvas_ = new PictureBookCanvas(
        {.pageSelected = [this](const UuidValue& pageId) { model_->selectPageById(pageId); },
         .elementSelected =
             [this](const std::optional<UuidValue>& elementId) {
                 model_->selectElement(elementId);
                 refresh();
             },
         .elementChanged = [this](const tessarine_client::PictureBookPageElement& e) { afterChange(model_->changeElement(e)); },
         .gestureStarted = [this] { model_->beginGesture(); },
         .gestureEnded = [this] { model_->endGesture(); }});
    canvasArea_->addWidget(canvas_);
    // Without a loader argument pictureOf() uses pictures_, the large bound. Canvas, rail and
    // illustration tools share this lookup, while the library below passes thumbnails_ and gets
    // its own small copies.
    auto lookup = [this](const tessarine_client::IllustrationAsset& asset, bool* failed) { return pictureOf(asset, failed); };
    canvas_->setImageLookup(lookup);
    rail_->setImageLookup(lookup);
    body->addWidget(canvasArea_, 1);
    main->addLayout(body, 1);

    // Right rail.
    goals_ = new QWidget;
    auto* goalsColumn = new QVBoxLayout(goals_);
    goalsColumn->setContentsMargins(0, 0, 0, 0);
    // Stands in until the consumer finds a progress value. That can happen in the very run that
    // called this method, as the check comes right after it.
    goalsLoading_ = new QLabel(QStringLiteral("Loading goals\u2026"));
    goalsLoading_->setAlignment(Qt::AlignCenter);
    goalsColumn->addWidget(goalsLoading_);
    // Edits made here go through the same model calls as those on the canvas, so both end in
    // afterChange(). Deleting goes through a question first.
    inspector_ = new PictureBookInspector(
        {.elementChanged = [this](const tessarine_client::PictureBookPageElement& e) { afterChange(model_->changeElement(e)); },
         .textChanged = [this](const std::string& text) { afterChange(model_->updateText(text)); },
         .forward = [this] { afterChange(model_->moveLayer(+1)); },
         .backward = [this] { afterChange(model_->moveLayer(-1)); },
         .remove = [this] { launch(QStringLiteral("PictureBookStudio"), deleteSelectedElement()); },
         .gestureStarted = [this] { model_->beginGesture(); },
         .gestureEnded = [this] { model_->endGesture(); }});
    std::vector<EditorRightToolbarPanel> panels;
    panels.push_back({QStringLiteral("goals"), QStringLiteral("Goals & Insights"),
                      materialIcon(QStringLiteral("insights"), 20, TessarineColors::ink), goals_});
    panels.push_back({QStringLiteral("selection"), QStringLiteral("Selection"),
                      materialIcon(QStringLiteral("tune"), 20, TessarineColors::ink), inspector_});
    // The project's pictures and visual references.
    illustrations_ = std::make_unique<PictureBookIllustrations>(PictureBookIllustrations::Host{
        .container = container_,
        .widget = this,
        .model = [this] { return model_.get(); },
        .assets = [this] { return libraryAssets(); },
        .afterChange = [this](bool changed) { afterChange(changed); },
        .saveNow = [this] { return save(); },
        .showMessage = [this](const QString& text) { showShellMessage(this, text); },
        .stateChanged = [this] { showLibrary(); },
        .lookup = lookup,
        .pictures = pictures_});
    // Made after illustrations_, whose browserActions() it needs. Until then showLibrary() finds
    // no library and returns.
    library_ = new IllustrationAssetBrowser(
        illustrations_->browserActions(),
        [this](const tessarine_client::IllustrationAsset& asset, bool* failed) { return pictureOf(asset, failed, thumbnails_); });
    {
        // The consumer filled assets_ before this library existed and could not pass the pictures
        // on, so the first list is handed over here; later ones come from the consumer.
        std::vector<tessarine_client::IllustrationAsset> list;
        for (const auto& asset : assets_) list.push_back(asset);
        library_->setAssets(std::move(list));
    }
    references_ = new VisualReferencesPanel(container_, document.projectId);
    panels.push_back({QStringLiteral("illustrations"), QStringLiteral("Illustrations"),
                      materialIcon(QStringLiteral("collections"), 20, TessarineColors::ink), library_});
    panels.push_back({QStringLiteral("references"), QStringLiteral("References"),
                      materialIcon(QStringLiteral("palette"), 20, TessarineColors::ink), references_});
    rightRail_ = new EditorRightToolbar(std::move(panels));
    row->addWidget(rightRail_);

    stack_->addWidget(loaded_);
    stack_->setCurrentWidget(loaded_);

    // The workspace's page selection of this book: the tree writes it, the studio follows.
    if (const auto workspace = container_.read(workspaceControllerProvider)) {
        pageSelection_ = workspace->partSelectionFor(studioIdText(documentId_));
        const QString requested = pageSelection_->partId();
        // A page the tree asked for before the book was open wins. With no request, or one for a
        // page this book does not have, the studio publishes its own: selecting the current spread
        // again yields the page to report. The empty test comes first so that empty text is never
        // parsed as an id. A book without spreads publishes nothing.
        if (requested.isEmpty() || !model_->selectPageById(UuidValue::parse(requested.toStdString()))) {
            if (model_->selectedSpread()) publishPage(model_->selectSpread(model_->selectedSpread()->id));
        }
        connect(pageSelection_, &PartSelection::changed, this, [this](const QString& pageId) {
            // publishPage() writes empty text when no page is selected; that must not be parsed as
            // an id.
            if (pageId.isEmpty()) return;
            const UuidValue id = UuidValue::parse(pageId.toStdString());
            // Stops the echo of the studio's own publishing, which would otherwise select and
            // redraw a second time.
            if (model_->selectedPageId() == id) return;
            if (model_->selectPageById(id)) refresh();
        });
    }
    refresh();
    // Last, since it may open a dialog over the book and put another layout into the model, whose
    // afterChange() needs all the widgets above.
    launch(QStringLiteral("PictureBookStudio"), offerRecovered());
}

void PictureBookStudio::showLibrary() {
    if (!library_ || !illustrations_) return;
    library_->setUploading(illustrations_->busy());
    library_->setErrorText(illustrations_->status());
}

QImage PictureBookStudio::pictureOf(const tessarine_client::IllustrationAsset& asset, bool* failed, PictureLoader* loader) {
    // Panels painted while the studio is torn down find no container to ask.
    if (!*alive_) return {};
    // Stored paths are the server's own ("files/<id>"): read against its address.
    const auto client = container_.read(clientProvider);
    // The slash added to the address matters: resolving drops whatever follows the base's last
    // slash. For a server address ending in "/api", "files/7" becomes "/api/files/7"; without the
    // slash it would become "/files/7". Absolute paths are left alone, and with no client a
    // relative one stays relative.
    QUrl url(QString::fromStdString(asset.storagePath));
    if (url.isRelative() && client) url = QUrl(QString::fromStdString(client->serverAddress()) + QLatin1Char('/')).resolved(url);
    const QString address = url.toString();
    if (!loader) loader = pictures_;
    QImage image = loader->image(address);
    // Only a broken picture counts as failed, so callers can tell it from one still loading.
    // Callers that do not care pass null.
    if (failed) *failed = loader->state(address) == PictureLoader::State::broken;
    return image;
}

// flush() leaves the book unsaved when the save fails or a conflict is open; whatever is still
// dirty then goes to disk. The studio may be destroyed during the wait, hence the guarded pointer.
QCoro::Task<void> PictureBookStudio::flushForClose() {
    QPointer<PictureBookStudio> self(this);
    co_await flush();
    if (self) keepUnsaved();
}

std::string PictureBookStudio::unsavedLayout() const {
    // Book and pages go into one text so that they can only be restored together. offerRecovered()
    // reads the same two keys. Needs a loaded model; both callers check that first.
    tessarine_client::Json kept = tessarine_client::Json::object();
    kept["document"] = model_->document().toJson();
    kept["spreads"] = model_->spreads().toJson();
    return tessarine_client::dumpJson(kept);
}

void PictureBookStudio::keepUnsaved() {
    // A clean book writes nothing, so a normal close leaves no file to ask about. A failed write
    // is only logged and does not stop the closing.
    if (!model_ || !model_->dirty() || !recovery_) return;
    if (!recovery_->keep(QLatin1String(kRecoveryKind), studioIdText(documentId_), unsavedLayout()))
        qWarning("PictureBookStudio: the unsaved layout could not be kept on disk.");
}

// A layout kept on disk when the book last closed unsaved: the author keeps it or the server's.
QCoro::Task<void> PictureBookStudio::offerRecovered() {
    if (!recovery_ || !model_) co_return;
    const QString id = studioIdText(documentId_);
    const auto kept = recovery_->load(QLatin1String(kRecoveryKind), id);
    if (!kept) co_return;
    PictureBookDocument document;
    PictureBookSpreads spreads;
    try {
        const auto json = tessarine_client::parseJson(*kept);
        document = PictureBookDocument::fromJson(json.at("document"));
        spreads = PictureBookSpreads::decode(json.at("spreads"));
    } catch (const std::exception& e) {
        // Left on disk: a file that cannot be read is never replaced by nothing.
        qWarning("PictureBookStudio: a kept layout cannot be read: %s", e.what());
        co_return;
    }
    // A layout whose own id is not this book's is never offered, and it stays in the store.
    if (document.id != documentId_) co_return;
    const auto alive = alive_;
    QPointer<PictureBookStudio> self(this);
    auto* text = new QLabel(QStringLiteral(
        "This picture book closed with changes that were not saved. Keep them, or reload the saved version."));
    text->setWordWrap(true);
    auto* reload = new DialogActionButton(QStringLiteral("Reload latest"), DialogActionButton::Kind::secondary);
    auto* keep = new DialogActionButton(QStringLiteral("Keep my changes"), DialogActionButton::Kind::primary);
    auto* dialog = new TessarineDialog(QStringLiteral("Unsaved changes found"), text,
                                       QList<QWidget*>{reload, TessarineDialog::actionGap(12), keep}, 480);
    // Closing with 1 means reload and 2 means keep; any other way out gives no choice.
    connect(reload, &QPushButton::clicked, dialog, [dialog] { dialog->closeWith(1); });
    connect(keep, &QPushButton::clicked, dialog, [dialog] { dialog->closeWith(2); });
    const auto choice = co_await showTessarineDialog(this, dialog, false);
    // Without a choice the copy stays on disk, so the question comes back at the next opening.
    if (!*alive || !self || !choice) co_return;
    // Answered either way, the question must not return. "Reload latest" needs no more than this,
    // because the model already holds the server's version.
    recovery_->discard(QLatin1String(kRecoveryKind), id);
    if (*choice != 2) co_return;
    // Kept: the local layout goes over what the server holds now (its latest time, as "Keep my
    // changes" in a conflict), as one undo step.
    auto updatedAt = model_->document().updatedAt;
    // A failed fetch does not cost the author the layout: the time the model already has is used,
    // the layout is still restored, and the error is shown as the status.
    std::optional<std::string> failure;
    try {
        PictureBookLatest latest = co_await PictureBookActions::fetchLatest(container_, documentId_);
        updatedAt = latest.document.updatedAt;
    } catch (...) {
        failure = errorText(std::current_exception()).toStdString();
    }
    if (!*alive || !self) co_return;
    // The kept document carries the time of its last load or save, perhaps days old. It takes the
    // server's current time instead, so that the next save is not turned down as a conflict.
    document.updatedAt = updatedAt;
    model_->restoreKept(std::move(document), std::move(spreads));
    if (failure) model_->resolveFailed(*failure);
    afterChange(true);
}

void PictureBookStudio::publishPage(const std::optional<UuidValue>& pageId) {
    // Does nothing when the app has no workspace, as pageSelection_ is then null. No page is
    // published as empty text.
    if (pageSelection_) pageSelection_->set(pageId ? studioIdText(*pageId) : QString());
}

// The one place that copies model state into the widgets. It may run at any time and any number of
// times, so it only reads the model; before the book is loaded it does nothing.
void PictureBookStudio::refresh() {
    if (!model_) return;
    const auto& m = *model_;
    // The casts rely on buildLoaded() having made both labels as CutLine.
    static_cast<CutLine*>(title_)->setLine(QString::fromStdString(m.document().title));
    // Both kinds of trouble share one line, and a message from the model wins: an output's status
    // shows only while the model has none.
    const bool outputFailed = outputs_ && outputs_->status() && !m.statusMessage();
    static_cast<CutLine*>(status_)->setLine(outputFailed ? *outputs_->status() : QString::fromStdString(m.statusLine()));
    status_->setStyleSheet(m.statusMessage() || outputFailed ? QStringLiteral("color:#B3261E;") : QStringLiteral("color:#666B88;"));
    action(QStringLiteral("Undo"))->setEnabled(m.canUndo());
    action(QStringLiteral("Redo"))->setEnabled(m.canRedo());
    action(QStringLiteral("Add text"))->setEnabled(m.selectedPage() != nullptr);
    action(QStringLiteral("Add page to this spread"))->setEnabled(m.selectedSpread() != nullptr);
    action(QStringLiteral("Delete selected page"))->setEnabled(m.selectedPage() != nullptr);
    // Tooltip and icon are remade only when the setting differs from what was last drawn, because
    // this method runs after every small edit. The save icon below works the same way.
    if (auto* guides = guidesButton_; guides && guidesIconOn_ != showGuides_) {
        guidesIconOn_ = showGuides_;
        guides->setToolTip(showGuides_ ? QStringLiteral("Hide safe-area guides") : QStringLiteral("Show guides"));
        guides->setIcon(materialIcon(showGuides_ ? QStringLiteral("grid_on") : QStringLiteral("grid_off"), 20, TessarineColors::ink));
    }
    saveButton_->setText(m.conflict() ? QStringLiteral("Resolve") : QStringLiteral("Save"));
    if (saveIconConflict_ != m.conflict()) {
        saveIconConflict_ = m.conflict();
        saveButton_->setIcon(materialIcon(m.conflict() ? QStringLiteral("sync_problem") : QStringLiteral("cloud_done"), 18,
                                          TessarineColors::ink));
    }
    saveButton_->setAccessibleName(saveButton_->text());
    // Disabled while a save runs and when nothing is unsaved. A conflict with local changes leaves
    // it enabled, now as "Resolve".
    saveButton_->setEnabled(!m.saving() && m.dirty());
    rail_->setSpreads(m.spreads(), m.selectedSpreadId(), &assets_);
    if (const auto* spread = m.selectedSpread()) {
        canvasArea_->setCurrentWidget(canvas_);
        const auto* page = m.selectedPage();
        canvas_->setBook(m.document(), spread, &assets_, page ? std::optional(page->id) : std::nullopt,
                         m.selectedElementId(), showGuides_);
    } else {
        canvasArea_->setCurrentWidget(empty_);
    }
    const auto* element = m.selectedElement();
    // The inspector gets a copy, so it holds no pointer into a model whose elements may move or
    // vanish.
    inspector_->setElement(element ? std::optional(*element) : std::nullopt);
}

void PictureBookStudio::afterChange(bool changed) {
    if (!changed || !model_) return;
    // During a conflict edits are still shown and kept in the model, but no autosave starts: the
    // author has to choose a version first.
    if (!model_->conflict()) scheduleSave();
    refresh();
}

// Starting a running timer begins its wait anew. Edits at 0 and 600 ms lead to a single save at
// 1500 ms, not one at 900.
void PictureBookStudio::scheduleSave() { autosave_->start(); }

QCoro::Task<void> PictureBookStudio::save() {
    if (!model_) co_return;
    // The request is a snapshot. Editing goes on while it travels, and the model later compares
    // its state with what was sent. No request means there is nothing to send now, and then
    // saveEnded is not emitted either.
    auto request = model_->beginSave();
    if (!request) co_return;
    // This save already carries what the timer was waiting to send.
    autosave_->stop();
    refresh();
    // Both guards are needed. alive_ turns false as the studio's destructor begins, while the
    // guarded pointer clears only later, in the base class. The copy of the shared flag can be
    // read even after the studio is gone.
    const auto alive = alive_;
    QPointer<PictureBookStudio> self(this);
    bool again = false;
    try {
        PictureBookDocument saved =
            co_await PictureBookActions::saveLayout(container_, request->document, request->spreads);
        if (!*alive || !self) co_return;
        // True when edits came in during the save. An edit made halfway through is not in the
        // request, so the timer runs once more for it.
        again = model_->saveSucceeded(*request, saved);
    } catch (...) {
        if (!*alive || !self) co_return;
        again = model_->saveFailed(errorText(std::current_exception()).toStdString());
    }
    // Changes made while it ran leave 900 ms after it ended; a failure waits for the next change.
    if (again && !model_->statusMessage()) scheduleSave();
    refresh();
    // Comes after the model and the widgets are up to date, so that a waiting flush() sees the
    // final state.
    Q_EMIT saveEnded();
}

QCoro::Task<void> PictureBookStudio::flush() {
    if (!model_) co_return;
    autosave_->stop();
    const auto alive = alive_;
    // A save under way ends first; then what it did not carry leaves.
    while (*alive && model_->saving()) co_await qCoro(this, &PictureBookStudio::saveEnded);
    if (!*alive) co_return;
    // A conflict is not forced through: overwriting needs the author's choice, so the book stays
    // dirty and flushForClose() keeps it on disk.
    if (model_->dirty() && !model_->conflict()) co_await save();
}

QCoro::Task<void> PictureBookStudio::resolveConflict() {
    // Waits for no one: if a save is running, the press is simply dropped.
    if (!model_ || model_->saving()) co_return;
    model_->beginResolve();
    refresh();
    const auto alive = alive_;
    QPointer<PictureBookStudio> self(this);
    bool overwrite = false;
    try {
        PictureBookLatest latest = co_await PictureBookActions::fetchLatest(container_, documentId_);
        // Checked here and again after the dialog, because the tab can close during either wait.
        if (!*alive || !self) co_return;
        std::optional<int> choice;
        {
            auto* text = new QLabel(QStringLiteral(
                "Another editor saved this picture book. Reload their version, or keep your local layout and overwrite it."));
            text->setWordWrap(true);
            auto* cancel = new DialogActionButton(QStringLiteral("Cancel"), DialogActionButton::Kind::secondary);
            auto* reload = new DialogActionButton(QStringLiteral("Reload latest"), DialogActionButton::Kind::secondary);
            auto* keep = new DialogActionButton(QStringLiteral("Keep my changes"), DialogActionButton::Kind::primary);
            auto* dialog = new TessarineDialog(QStringLiteral("Resolve editing conflict"), text,
                                               QList<QWidget*>{cancel, TessarineDialog::actionGap(12), reload,
                                                               TessarineDialog::actionGap(12), keep},
                                               480);
            // Cancel gives no choice, so neither branch below runs and the local layout stays as
            // it is.
            connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->closeWith(std::nullopt); });
            connect(reload, &QPushButton::clicked, dialog, [dialog] { dialog->closeWith(1); });
            connect(keep, &QPushButton::clicked, dialog, [dialog] { dialog->closeWith(2); });
            choice = co_await showTessarineDialog(this, dialog, true);
        }
        if (!*alive || !self) co_return;
        if (choice == 1) {
            // A pending autosave belongs to the layout that is about to be replaced.
            autosave_->stop();
            model_->reloadLatest(std::move(latest.document), std::move(latest.spreads));
        } else if (choice == 2) {
            // Only the latest document is passed, not its pages: the local layout stays and is
            // then saved over the server's.
            model_->keepMine(latest.document);
            overwrite = true;
        }
    } catch (...) {
        if (!*alive || !self) co_return;
        model_->resolveFailed(errorText(std::current_exception()).toStdString());
    }
    // Reached after a choice, a cancel and a failed fetch alike, so beginResolve() is always
    // paired while the studio lives. The overwriting save comes after it, once the resolving state
    // is closed.
    model_->endResolve();
    refresh();
    Q_EMIT saveEnded();
    if (overwrite) co_await save();
}

QCoro::Task<void> PictureBookStudio::deleteSelectedPage() {
    if (!model_ || !model_->selectedPage()) co_return;
    const auto* page = model_->selectedPage();
    // Pages without a list and pages with an empty one are treated alike. This is worked out
    // before the dialog because the page pointer must not be used after the wait, when the model
    // may have changed.
    const bool hasElements = page->elements && !page->elements->empty();
    const auto alive = alive_;
    QPointer<PictureBookStudio> self(this);
    const QString message = hasElements ? QStringLiteral("Every illustration and text block on it will be removed.")
                                        : QStringLiteral("This page will be removed from the storybook.");
    const bool confirmed =
        co_await ConfirmDeleteDialog::show(this, QStringLiteral("Delete this page?"), message, QStringLiteral("Delete page"));
    if (!confirmed || !*alive || !self) co_return;
    afterChange(model_->deleteSelectedPage());
}

QCoro::Task<void> PictureBookStudio::deleteSelectedElement() {
    if (!model_ || !model_->selectedElement()) co_return;
    const auto alive = alive_;
    QPointer<PictureBookStudio> self(this);
    const bool confirmed = co_await ConfirmDeleteDialog::show(this, QStringLiteral("Delete page element?"),
                                                              QStringLiteral("This element will be removed from the page."));
    if (!confirmed || !*alive || !self) co_return;
    afterChange(model_->deleteSelectedElement());
}

QCoro::Task<void> PictureBookStudio::editSettings() {
    if (!model_) co_return;
    const auto alive = alive_;
    QPointer<PictureBookStudio> self(this);
    auto changed = co_await showPictureBookSettingsDialog(this, model_->document());
    // The dialog works on a document passed to it and gives nothing when it is cancelled, so the
    // model is untouched until here.
    if (!changed || !*alive || !self) co_return;
    model_->replaceDocument(std::move(*changed));
    // The tab gets the new title at once, without waiting for the save.
    showTitleInTab();
    afterChange(true);
}

// The tab shows the title of the book as the studio holds it.
void PictureBookStudio::showTitleInTab() {
    if (!model_) return;
    // The tab is addressed by "pictureBook:" and the lower-case id. Without a workspace there is
    // no tab to rename and nothing happens.
    if (const auto workspace = container_.read(workspaceControllerProvider))
        workspace->updateTabTitle(QStringLiteral("pictureBook:") + studioIdText(documentId_),
                                  QString::fromStdString(model_->document().title));
}

void PictureBookStudio::zoomCanvas(double factor) {
    if (!canvas_) return;
    // Scale and pan are worked out together from the canvas's current view and set in one call, so
    // it is never drawn with one new and one old.
    const CanvasView view = zoomCanvasView({canvas_->scale(), canvas_->translation().x(), canvas_->translation().y()}, factor);
    canvas_->setSceneTransform(view.scale, QPointF(view.panX, view.panY));
}

void PictureBookStudio::resetCanvasZoom() {
    if (!canvas_) return;
    canvas_->resetSceneTransform();
    canvas_->keepView();
}

TabContent makePictureBookTabContent(ProviderContainer& container, const UuidValue& documentId) {
    auto* studio = new PictureBookStudio(container, documentId);
    return layoutEditorTabContent(container, studio, studio);
}

}  // namespace tessarine_studio

namespace tessarine_studio {

std::vector<tessarine_client::IllustrationAsset> PictureBookStudio::libraryAssets() const {
    std::vector<tessarine_client::IllustrationAsset> list;
    // Taken from the library widget and not from assets_, so outputs and illustration tools work
    // with the list the library shows. Before the library exists the list is empty.
    if (library_) list = library_->shownAssets();
    return list;
}

void PictureBookStudio::buildOutputs(QLayout* row, QWidget* bar) {
    // Hands over functions rather than the model or the pictures themselves, so each run reads
    // what is current at that moment. A change of the busy flag or status calls refresh(), which
    // shows the status in the title bar.
    outputs_ = std::make_unique<PictureBookOutputs>(PictureBookOutputs::Host{
        .container = container_,
        .widget = this,
        .model = [this] { return model_.get(); },
        .assets = [this] { return libraryAssets(); },
        .saveNow = [this] { return save(); },
        .afterChange = [this](bool changed) { afterChange(changed); },
        .showMessage = [this](const QString& text) { showShellMessage(this, text); },
        .stateChanged = [this] { refresh(); }});
    // Like the helper in buildLoaded(), but for handlers that return a task. They are plain
    // functions that call a method of outputs_, so the running task does not depend on the lambda.
    const auto add = [&](const QString& icon, const QString& tooltip, std::function<QCoro::Task<void>()> run) {
        auto* button = toolButton(icon, tooltip, bar);
        connect(button, &QToolButton::clicked, this, [run = std::move(run)] { launch(QStringLiteral("PictureBookStudio"), run()); });
        row->addWidget(button);
        actions_.push_back(button);
    };
    add(QStringLiteral("badge"), QStringLiteral("Publication settings"), [this] { return outputs_->editPublicationSettings(); });
    add(QStringLiteral("accessibility_new"), QStringLiteral("Accessibility audit"),
        [this] { return outputs_->showAccessibilityAudit(); });
    // Opened from the bar there is no finding to start from, hence no initial issue.
    add(QStringLiteral("book"), QStringLiteral("Print cover"), [this] { return outputs_->editPrintCover(std::nullopt); });
}

}  // namespace tessarine_studio
