/*
 * Shows one comic book in an editor tab, from loading it to saving and closing. ComicBookStudio
 * waits until the providers have both the document and its spreads, then makes one
 * ComicStudioState as the working copy and one ComicStudioView over it. Buttons and menus in the
 * view call the state, and its stateChanged signal leads back to render, which sets the widgets
 * from what the state says. Work that has to wait runs as coroutines started with launch, and the
 * questions the state must ask reach the user through dialogs handed to it as services.
 */
#include "features/comics/comic_book_studio.h"

#include "features/comics/comic_canvas.h"
#include "features/comics/comic_illustrations.h"
#include "features/comics/comic_book_outputs.h"
#include "features/comics/comic_reading_order_panel.h"
#include "features/comics/comic_story_assist.h"
#include "features/comics/comic_studio_panels.h"
#include "features/writing_rail/editor_right_toolbar.h"

#include "core/providers/creative_progress.h"
#include "core/state/guarded.h"
#include "ui/components/creative_goals_panel.h"
#include "ui/components/dialogs/confirm_delete_dialog.h"
#include "ui/components/dialogs/tessarine_dialog.h"
#include "ui/components/material_icon.h"
#include "ui/theme/tessarine_theme.h"
#include "ui/utils/image_url.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace tessarine_studio {

using tessarine_client::ComicBookDocument;
using tessarine_client::ComicBookSpread;
using tessarine_client::RecordList;
using tessarine_client::UuidValue;

namespace {

// Results of the two deciding buttons of the conflict dialog. Any other result counts as
// cancelling, so a new choice needs its own value here and its own branch in askConflict.
constexpr int kChoiceReload = 1;
constexpr int kChoiceOverwrite = 2;

// The colour is read from the theme at the time of the call, so an icon made earlier keeps its old
// colour until someone makes it again.
QIcon icon(const QString& name) { return materialIcon(name, 20, currentTheme().colorScheme.onSurface); }

// The object name is more than a label: tool() finds the button by it later. The tooltip doubles
// as the accessible name because the button shows an icon and no text.
QToolButton* toolButton(const QString& name, const QString& iconName, const QString& tooltip) {
    auto* button = new QToolButton;
    button->setObjectName(name);
    button->setIcon(icon(iconName));
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setAutoRaise(true);
    return button;
}

// The scroll area takes ownership of the content and resizes it with its viewport. It has no
// parent yet; the caller places it.
QWidget* scrolled(QWidget* content) {
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    return scroll;
}

QWidget* centred(QLabel* label) {
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

// "Resolve editing conflict": Cancel, "Reload latest" or "Keep my changes".
QCoro::Task<std::optional<ComicConflictChoice>> askConflict(QPointer<QWidget> context, bool recovered) {
    // The tab may have been closed by the time the state asks. No widget means no choice, the same
    // answer as Cancel.
    if (!context) co_return std::nullopt;
    auto* text = new QLabel(recovered ? QStringLiteral("This comic's layout could not be saved when it was last "
                                                       "closed. Reload the saved version, or keep the local layout "
                                                       "and overwrite it.")
                                      : QStringLiteral("Another editor saved this comic. Reload their version, or "
                                                       "keep your local layout and overwrite it."));
    text->setWordWrap(true);
    // The buttons get empty callbacks because the dialog they should close does not exist yet: its
    // constructor needs them first. The connections below do the closing once it is there.
    auto* cancel = TessarineDialog::actionButton(QStringLiteral("Cancel"), [] {}, false);
    auto* reload = TessarineDialog::actionButton(QStringLiteral("Reload latest"), [] {}, false);
    auto* keep = TessarineDialog::actionButton(QStringLiteral("Keep my changes"), [] {});
    auto* dialog = new TessarineDialog(QStringLiteral("Resolve editing conflict"), text,
                                       QList<QWidget*>{cancel, reload, TessarineDialog::actionGap(), keep}, 460);
    QObject::connect(cancel, &QAbstractButton::clicked, dialog, [dialog] { dialog->closeWith(std::nullopt); });
    QObject::connect(reload, &QAbstractButton::clicked, dialog, [dialog] { dialog->closeWith(kChoiceReload); });
    QObject::connect(keep, &QAbstractButton::clicked, dialog, [dialog] { dialog->closeWith(kChoiceOverwrite); });
    auto shown = showTessarineDialog(context, dialog, true);
    const auto result = co_await std::move(shown);
    if (result == kChoiceReload) co_return ComicConflictChoice::reload;
    if (result == kChoiceOverwrite) co_return ComicConflictChoice::overwrite;
    co_return std::nullopt;
}

QCoro::Task<bool> askRemoval(QPointer<QWidget> context, QString title, QString message) {
    // A tab that is gone counts as a refusal, so nothing is removed without an answer from the
    // user.
    if (!context) co_return false;
    auto shown = ConfirmDeleteDialog::show(context, std::move(title), std::move(message));
    co_return co_await std::move(shown);
}

}  // namespace

// ---- the loaded studio ----------------------------------------------------------------------------------

ComicStudioView::ComicStudioView(ProviderContainer& container, ComicStudioState* state, QWidget* parent)
    : QWidget(parent), container_(container), state_(state) {
    setObjectName(QStringLiteral("comicStudio"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* main = new QVBoxLayout;
    main->setSpacing(0);
    main->addWidget(buildTitleBar());

    bannerBox_ = new QWidget;
    bannerBox_->setObjectName(QStringLiteral("comicStatusBanner"));
    bannerBox_->setAutoFillBackground(true);
    // The rule names the banner's object name, so the background does not spread to the label and
    // button inside it.
    bannerBox_->setStyleSheet(QStringLiteral("#comicStatusBanner { background: #FCEEEE; }"));
    auto* bannerRow = new QHBoxLayout(bannerBox_);
    bannerText_ = new QLabel;
    bannerText_->setWordWrap(true);
    bannerAction_ = new QPushButton;
    bannerAction_->setFlat(true);
    bannerAction_->setObjectName(QStringLiteral("comicBannerAction"));
    // One button serves two cases: while a conflict pauses saving it opens the choice between
    // versions, otherwise it saves again. render picks the label with the same test, so both have
    // to change together.
    connect(bannerAction_, &QPushButton::clicked, this, [this] {
        launch(QStringLiteral("ComicStudioView"),
               state_->isPausedByConflict() ? state_->resolveConflict() : state_->save());
    });
    bannerRow->addWidget(bannerText_, 1);
    bannerRow->addWidget(bannerAction_);
    main->addWidget(bannerBox_);

    auto* body = new QHBoxLayout;
    body->setSpacing(0);
    pageRail_ = new ComicPageRail(*state_);
    body->addWidget(pageRail_);
    auto* middleBox = new QWidget;
    // Holds the canvas and the "Add first spread" page in one place; render decides which of them
    // shows.
    middle_ = new QStackedLayout(middleBox);
    canvas_ = new ComicCanvas(*state_);
    emptySpread_ = new QWidget;
    auto* emptyColumn = new QVBoxLayout(emptySpread_);
    auto* first = new QPushButton(icon(QStringLiteral("add")), QStringLiteral("Add first spread"));
    first->setObjectName(QStringLiteral("comic-add-first-spread"));
    connect(first, &QPushButton::clicked, this, [this] { state_->addSpread(); });
    emptyColumn->addStretch(1);
    emptyColumn->addWidget(first, 0, Qt::AlignCenter);
    emptyColumn->addStretch(1);
    middle_->addWidget(canvas_);
    middle_->addWidget(emptySpread_);
    body->addWidget(middleBox, 1);
    main->addLayout(body, 1);
    // Joining this layout to the view's own gives the widgets in it the view as their ancestor.
    // tool() searches descendants, so this has to happen before the first render.
    row->addLayout(main, 1);

    goals_ = new QWidget;
    auto* goalsColumn = new QVBoxLayout(goals_);
    goalsColumn->setContentsMargins(0, 0, 0, 0);
    // A placeholder that updateGoals takes out again when the progress has arrived.
    goalsColumn->addWidget(centred(new QLabel(QStringLiteral("Loading goals\u2026"))));
    auto* panelsBox = new QWidget;
    auto* panelsColumn = new QVBoxLayout(panelsBox);
    panels_ = new ComicPanelsView(*state_);
    panelsColumn->addWidget(panels_);
    auto* orderBox = new QWidget;
    auto* orderColumn = new QVBoxLayout(orderBox);
    // Starts with an empty page, because render supplies the real one. The callback carries an
    // edited order back to the state, which keeps the page.
    order_ = new ComicReadingOrderPanel(ComicPageData{}, [this](const ComicPageData& page) {
        state_->updateReadingOrder(page);
    });
    noOrderPage_ = new QLabel(QStringLiteral("Select a page."));
    orderColumn->addWidget(order_);
    orderColumn->addWidget(centred(noOrderPage_));
    inspector_ = new ComicElementInspector(*state_);
    // Made before the toolbar, which takes its browser as the first panel, and before the asset
    // listener and render, which both call it.
    illustrations_ = new ComicIllustrations(container_, *state_, this);
    rail_ = new EditorRightToolbar({
        {QStringLiteral("art"), QStringLiteral("Art"), icon(QStringLiteral("collections")), illustrations_->browser()},
        {QStringLiteral("goals"), QStringLiteral("Goals & Insights"), icon(QStringLiteral("insights")), goals_},
        {QStringLiteral("panels"), QStringLiteral("Panels"), icon(QStringLiteral("view_quilt")), scrolled(panelsBox)},
        {QStringLiteral("lettering"), QStringLiteral("Lettering"), icon(QStringLiteral("chat_bubble_outline")),
         scrolled(new ComicLetteringTools(*state_))},
        {QStringLiteral("order"), QStringLiteral("Order"), icon(QStringLiteral("format_list_numbered")), orderBox},
        {QStringLiteral("selection"), QStringLiteral("Selection"), icon(QStringLiteral("tune")), scrolled(inspector_)},
    });
    row->addWidget(rail_);

    const CreativeProgressTarget target{tessarine_client::CreativeDocumentType::comicBook, state_->document().id};
    // updateGoals works on the layout of goals_, so the listener is set up after that widget is
    // built.
    progress_ = container_.listen(
        creativeProgressProvider(target), [this](const auto*, const auto&) { updateGoals(); }, true);
    // Artwork comes from the project's illustrations, by their stored names' addresses.
    assets_ = container_.listen(
        comicBookAssetsProvider(ComicOptionalId(state_->document().projectId)),
        [this](const auto*, const auto& value) {
            // Maps asset ids to image addresses and is built anew for each value. An asset whose
            // stored path gives no address is left out. Without a value the canvas gets an empty
            // map, while the illustrations keep the list they had.
            QHash<QString, QString> addresses;
            if (const auto* assets = value.valueOrNull())
                for (const auto& asset : *assets)
                    if (const auto url = coverImageUrl(QString::fromStdString(asset.storagePath)))
                        addresses.insert(QString::fromStdString(asset.id.toString()), *url);
            canvas_->setAssetAddresses(std::move(addresses));
            if (const auto* assets = value.valueOrNull())
                illustrations_->setAssets({assets->begin(), assets->end()});
        },
        true);
    // Connected last, since render uses nearly all the widgets made above. The direct call that
    // follows draws the opening state, for which no signal has come.
    connect(state_, &ComicStudioState::stateChanged, this, &ComicStudioView::render);
    render();
}

// Gives null for a name that no tool button has, and render uses the result unchecked. The names
// here, in buildTitleBar and in render must therefore stay the same.
QToolButton* ComicStudioView::tool(const QString& name) const { return findChild<QToolButton*>(name); }

QWidget* ComicStudioView::buildTitleBar() {
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("comicTitleBar"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(2);
    auto* templates = toolButton(QStringLiteral("comic-templates"), QStringLiteral("grid_view"),
                                 QStringLiteral("Apply panel template"));
    templates->setPopupMode(QToolButton::InstantPopup);
    auto* templateMenu = new QMenu(templates);
    for (ComicPanelTemplate t : ComicPanelTemplates::all()) {
        const auto name = ComicPanelTemplates::name(t);
        // The name's length is passed along with its data, so the text need not end in a zero.
        templateMenu->addAction(QString::fromLatin1(name.data(), qsizetype(name.size())), this,
                                [this, t] { state_->applyTemplate(t); });
    }
    templates->setMenu(templateMenu);
    auto* draw = toolButton(QStringLiteral("comic-draw-panel"), QStringLiteral("draw"), QStringLiteral("Draw panel"));
    draw->setCheckable(true);
    // The new mode is worked out from the state and not from the button, which Qt has already
    // toggled by the time this runs. render then sets the check mark from the state.
    connect(draw, &QToolButton::clicked, this, [this] { state_->setDrawingMode(!state_->drawingMode()); });
    auto* addSpread = toolButton(QStringLiteral("comic-add-spread"), QStringLiteral("library_add"),
                                 QStringLiteral("Add spread"));
    connect(addSpread, &QToolButton::clicked, this, [this] { state_->addSpread(); });
    auto* addPage = toolButton(QStringLiteral("comic-add-page"), QStringLiteral("note_add"), QStringLiteral("Add page"));
    connect(addPage, &QToolButton::clicked, this, [this] { state_->addPage(); });
    auto* pageActions = toolButton(QStringLiteral("comic-page-actions"), QStringLiteral("more_vert"),
                                   QStringLiteral("Page actions"));
    pageActions->setPopupMode(QToolButton::InstantPopup);
    auto* pageMenu = new QMenu(pageActions);
    const std::pair<const char*, ComicPageAction> actions[] = {{"Duplicate page", ComicPageAction::duplicate},
                                                               {"Move page earlier", ComicPageAction::moveEarlier},
                                                               {"Move page later", ComicPageAction::moveLater}};
    // The capture names action again because a structured binding cannot be captured directly in
    // C++17; the copy also outlives the loop, which the menu entry needs.
    for (const auto& [label, action] : actions)
        pageMenu->addAction(QString::fromLatin1(label), this, [this, action = action] {
            launch(QStringLiteral("ComicStudioView"), state_->handlePageAction(action));
        });
    pageMenu->addSeparator();
    pageMenu->addAction(QStringLiteral("Delete page"), this, [this] {
        launch(QStringLiteral("ComicStudioView"), state_->handlePageAction(ComicPageAction::remove));
    });
    pageActions->setMenu(pageMenu);
    auto* deleteSpread = toolButton(QStringLiteral("comic-delete-spread"), QStringLiteral("delete_outline"),
                                    QStringLiteral("Delete selected spread"));
    connect(deleteSpread, &QToolButton::clicked, this,
            [this] { launch(QStringLiteral("ComicStudioView"), state_->deleteSelectedSpread()); });
    auto* guides = toolButton(QStringLiteral("comic-guides"), QStringLiteral("grid_on"), QStringLiteral("Guides"));
    // This button is not checkable: the icon chosen in render is what tells whether the guides are
    // on.
    connect(guides, &QToolButton::clicked, this, [this] { state_->setShowGuides(!state_->showGuides()); });
    for (QWidget* w : std::initializer_list<QWidget*>{templates, draw}) row->addWidget(w);
    row->addSpacing(10);
    for (QWidget* w : std::initializer_list<QWidget*>{addSpread, addPage, pageActions, deleteSpread}) row->addWidget(w);
    row->addSpacing(10);
    row->addWidget(guides);
    auto* storyAssist = toolButton(QStringLiteral("comic-story-assist"), QStringLiteral("auto_awesome"),
                                   QStringLiteral("Story assist"));
    connect(storyAssist, &QToolButton::clicked, this,
            [this] { launch(QStringLiteral("ComicStudioView"), openComicStoryAssist(this, &container_)); });
    row->addWidget(storyAssist);
    row->addSpacing(10);
    // Creates outputs_ as well as its buttons, at a moment when the constructor has not yet made
    // the illustrations.
    addOutputs(row);
    // The stretch pushes undo, redo and save to the right end of the bar.
    row->addStretch(1);
    auto* undo = toolButton(QStringLiteral("comic-undo"), QStringLiteral("undo"), QStringLiteral("Undo"));
    connect(undo, &QToolButton::clicked, this, [this] { state_->undo(); });
    auto* redo = toolButton(QStringLiteral("comic-redo"), QStringLiteral("redo"), QStringLiteral("Redo"));
    connect(redo, &QToolButton::clicked, this, [this] { state_->redo(); });
    row->addWidget(undo);
    row->addWidget(redo);
    row->addSpacing(10);
    // Kept in a member because it is a QPushButton, which tool() would not find.
    save_ = new QPushButton(icon(QStringLiteral("save")), QStringLiteral("Save"));
    save_->setObjectName(QStringLiteral("comic-save"));
    // During a conflict Save leads to the same question as the banner, so the user cannot
    // overwrite the other version without having chosen to.
    connect(save_, &QPushButton::clicked, this, [this] {
        launch(QStringLiteral("ComicStudioView"),
               state_->isPausedByConflict() ? state_->resolveConflict() : state_->save());
    });
    row->addWidget(save_);
    return bar;
}

// Runs on every stateChanged, also while something is dragged, so it should stay cheap. It reads
// the state and does not change it; what it remembers between calls is the icon last drawn for two
// buttons.
void ComicStudioView::render() {
    illustrations_->render();
    // A spread can be selected while there is no page, so the two are tested apart: adding a page
    // or deleting the spread needs a spread, drawing and page actions need a page.
    const bool hasSpread = state_->spreadIndex().has_value();
    const bool hasPage = state_->page() != nullptr;
    tool(QStringLiteral("comic-draw-panel"))->setEnabled(hasPage);
    tool(QStringLiteral("comic-draw-panel"))->setChecked(state_->drawingMode());
    // Icons are drawn anew only when they change, not on every move of a drag.
    const QRgb ink = currentTheme().colorScheme.onSurface.rgba();
    // Mode and colour together are the key. Turning drawing on changes the pair and draws
    // "edit_off" once; the following calls find the pair equal and skip it. A new theme colour
    // changes the pair too.
    if (drawIcon_ != std::pair(state_->drawingMode(), ink)) {
        drawIcon_ = std::pair(state_->drawingMode(), ink);
        tool(QStringLiteral("comic-draw-panel"))->setIcon(icon(state_->drawingMode() ? QStringLiteral("edit_off")
                                                                                     : QStringLiteral("draw")));
    }
    tool(QStringLiteral("comic-add-page"))->setEnabled(hasSpread);
    tool(QStringLiteral("comic-page-actions"))->setEnabled(hasPage);
    tool(QStringLiteral("comic-delete-spread"))->setEnabled(hasSpread);
    if (guidesIcon_ != std::pair(state_->showGuides(), ink)) {
        guidesIcon_ = std::pair(state_->showGuides(), ink);
        tool(QStringLiteral("comic-guides"))->setIcon(icon(state_->showGuides() ? QStringLiteral("grid_on")
                                                                                : QStringLiteral("grid_off")));
    }
    tool(QStringLiteral("comic-undo"))->setEnabled(state_->canUndo());
    tool(QStringLiteral("comic-redo"))->setEnabled(state_->canRedo());
    // Off while a save is running, so a second one cannot be started from here, and off when there
    // is nothing to save.
    save_->setEnabled(!state_->isSaving() && state_->isDirty());
    save_->setText(state_->isSaving() ? QStringLiteral("Saving\u2026") : QStringLiteral("Save"));
    const auto& message = state_->statusMessage();
    bannerBox_->setVisible(message.has_value());
    if (message) {
        bannerText_->setText(*message);
        bannerAction_->setText(state_->isPausedByConflict() ? QStringLiteral("Resolve") : QStringLiteral("Retry"));
        // A message may come with no action at all: the button shows for a conflict or when the
        // state offers a retry, and otherwise the text stands alone.
        bannerAction_->setVisible(state_->isPausedByConflict() || state_->offersRetry());
    }
    middle_->setCurrentWidget(hasSpread ? static_cast<QWidget*>(canvas_) : emptySpread_);
    pageRail_->refresh();
    panels_->refresh();
    inspector_->refresh();
    if (auto page = state_->pageData()) {
        // Read afresh for this refresh only: handed over, not copied.
        order_->setPage(std::move(*page));
        order_->show();
        noOrderPage_->hide();
    } else {
        // Without a page the panel would still show the last one and could send its order back, so
        // it gives way to the hint.
        order_->hide();
        noOrderPage_->show();
    }
}

// Called for each change of the progress, yet it does its work once: the first call that finds a
// value builds the panel, and the check on goalsPanel_ ends the later ones.
void ComicStudioView::updateGoals() {
    // "Loading goals…" until the document's progress has a value; then the panel, which follows it.
    if (goalsPanel_) return;
    const CreativeProgressTarget target{tessarine_client::CreativeDocumentType::comicBook, state_->document().id};
    if (!container_.read(creativeProgressProvider(target)).valueOrNull()) return;
    auto* column = static_cast<QVBoxLayout*>(goals_->layout());
    // takeAt hands the item over, so it is deleted here. Its widget is a separate object and goes
    // through deleteLater, which waits until control is back in the event loop.
    while (QLayoutItem* item = column->takeAt(0)) {
        if (item->widget()) item->widget()->deleteLater();
        delete item;
    }
    goalsPanel_ = new CreativeGoalsPanel(container_, target, QStringLiteral("Comic Book"));
    goalsPanel_->setObjectName(QStringLiteral("comic-book-creative-progress"));
    column->addWidget(goalsPanel_);
}

// ---- the tab -------------------------------------------------------------------------------------------

ComicBookStudio::ComicBookStudio(ProviderContainer& container, UuidValue documentId, QWidget* parent)
    : QWidget(parent), container_(container), documentId_(std::move(documentId)), message_(new QLabel(this)) {
    setObjectName(QStringLiteral("comicBookStudio"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    message_->setAlignment(Qt::AlignCenter);
    message_->setWordWrap(true);
    column->addWidget(message_);
    const ComicOptionalId id(documentId_);
    // The two loads can finish in either order. Both listeners call show, which gets past its
    // checks only when both values are ready.
    document_ = container_.listen(comicBookDocumentProvider(id), [this](const auto*, const auto&) { show(); });
    spreads_ = container_.listen(comicBookSpreadsProvider(id), [this](const auto*, const auto&) { show(); });
    // Covers values that were loaded before the tab opened, and otherwise puts up the loading
    // text.
    show();
}

ComicBookStudio::~ComicBookStudio() = default;

// Qt counts a label as hidden while one of its parents is, so this is empty too as long as the tab
// itself is not on screen.
QString ComicBookStudio::message() const { return message_->isVisible() ? message_->text() : QString(); }

void ComicBookStudio::setMessage(const QString& text) {
    message_->setText(text);
    message_->show();
}

// Within this class the name means this method and not QWidget::show. It may be called any number
// of times: it leaves a message and returns, or builds the studio and from then on returns at
// once.
void ComicBookStudio::show() {
    // The working copy is made once; later values of the providers are the server echoing saves.
    if (view_) return;
    const ComicOptionalId id(documentId_);
    const auto document = container_.read(comicBookDocumentProvider(id));
    // An error alone ends the attempt. An error next to an earlier value does not, because there
    // is still a book to show.
    if (document.hasError() && !document.hasValue())
        return setMessage(QStringLiteral("Could not load comic: ") + document.errorMessage());
    // Absence has two levels here: a null pointer means nothing has been loaded yet, and a pointer
    // to an empty optional means the server answered that there is no such book.
    const auto* record = document.valueOrNull();
    // A copy being read again (after this book's last save) is older than the server's: the
    // working copy starts from the fresh one, or its first save would conflict with itself.
    if (!record || document.isLoading()) return setMessage(QStringLiteral("Loading\u2026"));
    if (!*record) return setMessage(QStringLiteral("Comic not found."));
    // Follows the same rules as the document. The spreads are looked at after the book is known to
    // exist, so a missing book is reported as such and not as a failure to load pages.
    const auto spreads = container_.read(comicBookSpreadsProvider(id));
    if (spreads.hasError() && !spreads.hasValue())
        return setMessage(QStringLiteral("Could not load pages: ") + spreads.errorMessage());
    const auto* list = spreads.valueOrNull();
    if (!list || spreads.isLoading()) return setMessage(QStringLiteral("Loading\u2026"));

    ComicStudioServices services = comicStudioServices(container_);
    // The services can be called after the tab is destroyed. The guarded pointer is null by then,
    // and both dialogs check it.
    QPointer<QWidget> self(this);
    services.confirm = [self](QString title, QString message) { return askRemoval(self, title, message); };
    services.chooseConflict = [self](bool recovered) { return askConflict(self, recovered); };
    // The state comes before the view, which reads it in its constructor. Both get the tab as
    // parent.
    state_ = new ComicStudioState(**record, *list, std::move(services), this);
    message_->hide();
    // From here on view_ is set, so later provider values no longer reach the working copy through
    // show.
    view_ = new ComicStudioView(container_, state_, this);
    layout()->addWidget(view_);
    // A layout kept on disk when the studio last closed is offered once it shows.
    QMetaObject::invokeMethod(
        this, [this] { launch(QStringLiteral("ComicBookStudio"), state_->offerRecovered()); }, Qt::QueuedConnection);
}

// Before loading has finished there is no working copy, and so nothing to lose.
bool ComicBookStudio::hasUnsavedChanges() const { return state_ && state_->hasUnsavedChanges(); }

QCoro::Task<void> ComicBookStudio::flushForClose() {
    // This is not a coroutine itself: it passes on the state's task. Without a state it returns
    // the task of an empty coroutine, so the caller can await the result either way. The lambda
    // captures nothing, as it is destroyed before that task may be awaited.
    if (!state_) return []() -> QCoro::Task<void> { co_return; }();
    return state_->flushForClose();
}

void ComicBookStudio::keepUnsaved() {
    if (state_) state_->keepUnsaved();
}

TabContent makeComicBookTabContent(ProviderContainer& container, UuidValue documentId) {
    // Loading begins in this constructor, before the tab content is made around the studio.
    auto* studio = new ComicBookStudio(container, std::move(documentId));
    return layoutEditorTabContent(container, studio, studio);
}

}  // namespace tessarine_studio

namespace tessarine_studio {

void ComicStudioView::addOutputs(QHBoxLayout* row) {
    // The list is fetched when it is asked for, so artwork that arrives later is included. The
    // check gives an empty list for the time before the constructor has made the illustrations.
    outputs_ = std::make_unique<ComicBookOutputs>(container_, *state_, this, [this] {
        return illustrations_ ? illustrations_->assets() : std::vector<tessarine_client::IllustrationAsset>();
    });
    // The order of the values is the order on screen: preview for false, then export for true. The
    // object name follows the same flag.
    for (bool exportMenu : {false, true}) {
        auto* menu = outputs_->makeMenu(exportMenu, this);
        menu->setObjectName(exportMenu ? QStringLiteral("comic-export-menu") : QStringLiteral("comic-preview-menu"));
        row->addWidget(menu);
    }
    auto* cover = toolButton(QStringLiteral("comic-print-cover"), QStringLiteral("book"), QStringLiteral("Print cover"));
    connect(cover, &QToolButton::clicked, this,
            [this] { launch(QStringLiteral("ComicStudioView"), outputs_->editPrintCover(std::nullopt)); });
    auto* publication = toolButton(QStringLiteral("comic-publication"), QStringLiteral("badge"),
                                   QStringLiteral("Publication settings"));
    connect(publication, &QToolButton::clicked, this,
            [this] { launch(QStringLiteral("ComicStudioView"), outputs_->editPublicationSettings()); });
    row->addWidget(cover);
    row->addWidget(publication);
}

// Defined here, where comic_book_outputs.h is included, because destroying outputs_ needs the
// complete type behind its pointer.
ComicStudioView::~ComicStudioView() = default;

}  // namespace tessarine_studio
