/*
 * Builds the view of a book shared by another author: a binder on the left, an editor area in the
 * middle and a rail on the right. The constructor lays out the fixed parts, and renderBinder()
 * then refills the binder's rows from the draft and chapter providers it watches. A click on a
 * scene row runs selectScene(), which retires the old editor, makes a new one and calls
 * placeRail() so that the rail is tied to it. Both ways of giving up an editor, another scene or
 * leave(), wait for flushDirtyScenes() first. Since the view can be destroyed during such a wait,
 * code that may run later holds QPointers.
 */
#include "features/writing_rail/shared_book_view.h"

#include "features/writing_rail/document_editor_ref.h"
#include "features/writing_rail/writing_rail.h"

#include "features/manuscript/document_editor.h"

#include "core/providers/navigation_provider.h"
#include "core/providers/project_providers.h"
#include "core/state/guarded.h"
#include "core/state/widget_binding.h"
#include "ui/components/material_icon.h"
#include "ui/theme/tessarine_colors.h"

#include "l10n/rich_localizations.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace tessarine_studio {

namespace tc = tessarine_client;

// The braces fill readOnly first, then trackChanges: a viewer gets {true, false}, an editor
// {false, true}. Owner and co-author leave the switch for the last return, so they write without
// tracking.
SharedRoleFlags sharedRoleFlags(tc::BookCollaboratorRole role) {
    switch (role) {
        case tc::BookCollaboratorRole::editor:
            return {false, true};
        case tc::BookCollaboratorRole::viewer:
            return {true, false};
        case tc::BookCollaboratorRole::owner:
        case tc::BookCollaboratorRole::coAuthor:
            break;
    }
    return {false, false};
}

// The pointers refer to elements of the caller's vector and hold only while it lives unchanged.
// With A inactive and B and C active the result is B, C; with A and B both inactive it is A alone;
// an empty list gives an empty result.
std::vector<const tc::Draft*> visibleSharedDrafts(const std::vector<tc::Draft>& drafts) {
    std::vector<const tc::Draft*> out;
    for (const tc::Draft& d : drafts)
        if (d.isActive) out.push_back(&d);
    if (out.empty() && !drafts.empty()) out.push_back(&drafts.front());
    return out;
}

namespace {

QLabel* centred(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(kLightInk.name()));
    return label;
}

QPushButton* binderRow(const QString& text, const QString& icon, int indent, bool selected, QWidget* parent) {
    auto* row = new QPushButton(materialIcon(icon, 16, kLightInk), text, parent);
    row->setFlat(true);
    row->setCursor(Qt::PointingHandCursor);
    QFont f = row->font();
    f.setBold(selected);
    row->setFont(f);
    // The left padding is 8 plus the indent: a draft row with indent 0 starts at 8px, a scene row
    // with indent 24 at 32px.
    row->setStyleSheet(QStringLiteral("QPushButton { text-align: left; color: %1; padding: 5px 8px 5px %2px;"
                                      " border: none; border-radius: 6px; background: %3; }"
                                      "QPushButton:hover { background: rgba(255, 255, 255, 18); }")
                           .arg(kLightInk.name())
                           .arg(8 + indent)
                           .arg(selected ? QStringLiteral("rgba(99, 102, 241, 60)") : QStringLiteral("transparent")));
    return row;
}

// takeAt() hands the item over to the caller, and deleting a widget's item does not delete the
// widget, so the two are disposed of separately.
void clearLayout(QVBoxLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        // Rows may be mid-click: they go after this turn.
        if (QWidget* w = item->widget()) {
            // Deletion waits for the event loop, so hiding keeps the old row from showing beside
            // the new ones until then.
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
}

}  // namespace

// flags_ is computed from collaboration_, not from the parameter, which has been moved from by
// then. This relies on collaboration_ being declared before flags_ in the class.
SharedBookView::SharedBookView(ProviderContainer& container, tc::BookCollaborator collaboration, QWidget* parent)
    : QWidget(parent),
      container_(container),
      collaboration_(std::move(collaboration)),
      flags_(sharedRoleFlags(collaboration_.role)) {
    setObjectName(QStringLiteral("sharedBookView"));
    // A plain child widget does not paint its own background, so without this the palette colour
    // set below would not show.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, TessarineColors::interfaceBlue);
    setPalette(p);
    // The editor's toolbar reads its texts from an ancestor while it is built.
    rich_text_editor::installRichLocalizations(
        this, rich_text_editor::RichLocale(QStringLiteral("en"), QStringLiteral("US")));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Without a book the constructor ends here, leaving editorArea_, prompt_ and binding_ null;
    // promptText() and expandDraft() test for that. renderBinder() reads the book's id without a
    // test because its binding is made only past this point.
    if (!collaboration_.book) {
        row->addWidget(centred(QStringLiteral("Book data unavailable."), this));
        return;
    }

    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setObjectName(QStringLiteral("sharedBookSplit"));
    split->setChildrenCollapsible(false);
    split->setHandleWidth(3);
    split->setStyleSheet(QStringLiteral("QSplitter::handle { background: %1; }").arg(TessarineColors::surface2.name()));

    // The binder: header, then the drafts with the expanded one's chapters and scenes.
    auto* binder = new QWidget(split);
    binder->setObjectName(QStringLiteral("sharedBinder"));
    binder->setMinimumWidth(200);
    binder->setMaximumWidth(420);
    auto* binderColumn = new QVBoxLayout(binder);
    binderColumn->setContentsMargins(12, 12, 8, 8);
    binderColumn->setSpacing(8);
    auto* header = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    auto* small = new QLabel(QStringLiteral("Shared Book"), binder);
    small->setStyleSheet(QStringLiteral("color: %1; font-size: 11px;").arg(TessarineColors::mist.name()));
    titles->addWidget(small);
    auto* title = new QLabel(binder);
    title->setObjectName(QStringLiteral("sharedBookTitle"));
    title->setWordWrap(true);
    title->setStyleSheet(QStringLiteral("color: %1; font-weight: 700; font-size: 15px;").arg(kLightInk.name()));
    const QString fullTitle = QString::fromStdString(collaboration_.book->title);
    // At most two lines, cut with an ellipsis.
    const QFontMetrics fm(title->font());
    // A title measuring 600px is cut to fit 480px, while one of 400px stays whole; the tooltip
    // carries the full title in both cases.
    QString shown = fullTitle;
    if (fm.horizontalAdvance(fullTitle) > 2 * 240) shown = fm.elidedText(fullTitle, Qt::ElideRight, 2 * 240);
    title->setText(shown);
    title->setToolTip(fullTitle);
    titles->addWidget(title);
    header->addLayout(titles, 1);
    close_ = new QToolButton(binder);
    close_->setObjectName(QStringLiteral("backToMyBooks"));
    close_->setAutoRaise(true);
    close_->setIcon(materialIcon(QStringLiteral("close"), 18, kLightInk));
    close_->setToolTip(QStringLiteral("Back to my books"));
    header->addWidget(close_, 0, Qt::AlignTop);
    binderColumn->addLayout(header);
    auto* scroll = new QScrollArea(binder);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    // Made without a parent because setWidget() below gives it to the scroll area.
    binderBody_ = new QWidget;
    binderBody_->setObjectName(QStringLiteral("sharedBinderBody"));
    binderBody_->setStyleSheet(QStringLiteral("background: transparent;"));
    auto* bodyColumn = new QVBoxLayout(binderBody_);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    // The rows get a layout of their own inside bodyColumn. clearLayout() can then empty it
    // without taking away the stretch that keeps the rows at the top.
    binderRows_ = new QVBoxLayout;
    binderRows_->setSpacing(2);
    bodyColumn->addLayout(binderRows_);
    bodyColumn->addStretch(1);
    scroll->setWidget(binderBody_);
    binderColumn->addWidget(scroll, 1);
    split->addWidget(binder);

    editorArea_ = new QStackedWidget(split);
    editorArea_->setObjectName(QStringLiteral("sharedEditorArea"));
    prompt_ = centred(QStringLiteral("Select a scene to start reading or editing."), editorArea_);
    editorArea_->addWidget(prompt_);
    split->addWidget(editorArea_);
    // Extra width goes to the editor area when the window grows, while the binder keeps its size.
    split->setStretchFactor(1, 1);
    split->setSizes({300, 900});
    row->addWidget(split, 1);

    // The slot keeps the rail's place in the row, so placeRail() can swap the rail without
    // touching the outer layout.
    railSlot_ = new QWidget(this);
    auto* railRow = new QHBoxLayout(railSlot_);
    railRow->setContentsMargins(0, 0, 0, 0);
    row->addWidget(railSlot_);
    placeRail();

    connect(close_, &QToolButton::clicked, this, [this] { launch(QStringLiteral("SharedBookView"), leave()); });
    // Made last, since its callback needs binderRows_ and binderBody_ to exist.
    binding_ = new WidgetBinding(this, container_, [this](ConsumerRef& ref) { renderBinder(ref); });
}

SharedBookView::~SharedBookView() = default;

// Defined here because QPointer casts from QObject to DocumentEditor, which needs the full type
// that the header only declares. The result is null until a scene has been selected.
DocumentEditor* SharedBookView::editor() const { return editor_.data(); }

QString SharedBookView::promptText() const {
    if (!collaboration_.book) return QStringLiteral("Book data unavailable.");
    return editorArea_ && editorArea_->currentWidget() == prompt_ ? prompt_->text() : QString();
}

// The rail takes its editor at construction, so each new editor needs a new rail. The
// constructor's call passes a null editor, as no scene is chosen yet.
void SharedBookView::placeRail() {
    // The rail follows the one editor of the view; it is made again when that editor first comes.
    if (rail_) {
        // The old rail lives on until the event loop deletes it, and hiding it stops the two from
        // sharing the slot meanwhile.
        rail_->hide();
        rail_->deleteLater();
    }
    RailConfig config;
    config.defaultTool = WritingTool::comments;
    config.initialPanelOpen = true;
    config.initialCollapsed = false;
    rail_ = new WritingRightToolbar(container_, config, DocumentEditorRef(editor_.data()), {}, railSlot_);
    railSlot_->layout()->addWidget(rail_);
    if (selectedScene_ && selectedChapter_) rail_->setScene(selectedScene_, chapterFigures(*selectedChapter_));
}

// A chapter of 1200 words with no stored character count gives {1200, 0}.
RailChapter SharedBookView::chapterFigures(const tc::Chapter& chapter) const {
    return RailChapter{chapter.wordCount, chapter.characterCount.value_or(0)};
}

void SharedBookView::expandDraft(const tc::UuidValue& draftId) {
    // Exactly one draft is open: tapping the open one keeps it open.
    if (expandedDraft_ == draftId) return;
    // Only the binder changes: a scene opened from another draft stays in the editor.
    expandedDraft_ = draftId;
    if (binding_) binding_->markNeedsRender();
}

void SharedBookView::selectScene(const tc::Scene& scene, const tc::Chapter& chapter) {
    // The same scene is built again if its editor no longer exists, because editor_ then reads as
    // null.
    if (selectedScene_ == scene.id && editor_) return;
    // Both values are stored before placeRail() runs below, since it hands them to the new rail.
    selectedScene_ = scene.id;
    selectedChapter_ = chapter;
    // The scene shown before saves what it holds and its editor goes once that has ended, as a
    // closed tab's does; it is nobody's child meanwhile, so that leaving the view cannot end it.
    if (editorHost_) {
        QPointer<QWidget> retired = editorHost_;
        QPointer<DocumentEditor> retiredEditor = editor_;
        // removeWidget() neither deletes the page nor changes its parent, hence the explicit
        // setParent() below.
        editorArea_->removeWidget(retired);
        retired->hide();
        retired->setParent(nullptr);
        // The lambda captures nothing and takes its pointers as parameters. Parameters are copied
        // into the coroutine's frame, whereas captures would sit in the temporary lambda, which is
        // gone once this statement ends, while the flush may still be waiting.
        launch(QStringLiteral("SharedBookView"),
               [](QPointer<QWidget> host, QPointer<DocumentEditor> editor) -> QCoro::Task<void> {
                   if (editor) co_await editor->flushDirtyScenes();
                   // Deleting the host takes the editor inside it along, so this must come after
                   // the flush.
                   if (host) host->deleteLater();
               }(retired, retiredEditor));
        editorHost_ = nullptr;
        editor_ = nullptr;
    }
    DocumentEditorConfig config;
    config.sceneId = scene.id;
    config.chapter = ChapterOutline::of(chapter);
    config.readOnly = flags_.readOnly;
    config.trackChanges = flags_.trackChanges;
    DocumentEditorHooks hooks;
    // A mention opens its node in the rail's world tool; no tab opens here.
    const QPointer<SharedBookView> self(this);
    // A retired editor can outlive the view while it saves, so the hook checks the view first. It
    // reads rail_ at the time of the call, and so reaches the rail that placeRail() makes further
    // down.
    hooks.openWorldNode = [self](const QString& id) {
        if (self && self->rail_) self->rail_->requestWorldNode(id);
    };
    editorHost_ = new QWidget(editorArea_);
    // The host carries its own texts because it leaves the view's widget tree when retired, and
    // with it the ones installed on the view. They must be in place before the editor is built.
    rich_text_editor::installRichLocalizations(
        editorHost_, rich_text_editor::RichLocale(QStringLiteral("en"), QStringLiteral("US")));
    auto* column = new QVBoxLayout(editorHost_);
    column->setContentsMargins(0, 0, 0, 0);
    // release() gives up the smart pointer's ownership; from here the editor belongs to
    // editorHost_ as its child.
    editor_ = makeDocumentEditor(container_, std::move(config), std::move(hooks), editorHost_).release();
    column->addWidget(editor_);
    editorArea_->addWidget(editorHost_);
    editorArea_->setCurrentWidget(editorHost_);
    // Must follow the assignment of editor_, which the new rail is given.
    placeRail();
    // Redraws the rows so that the bold, tinted one is the scene just chosen.
    if (binding_) binding_->markNeedsRender();
}

QCoro::Task<void> SharedBookView::leave() {
    // The flag stays set, so a second click during the save ends at once instead of starting
    // another flush.
    if (leaving_) co_return;
    leaving_ = true;
    QPointer<SharedBookView> self(this);
    // As for a closed tab: what the editor holds is saved, or queued, before the view goes.
    if (QPointer<DocumentEditor> editor = editor_; editor) co_await editor->flushDirtyScenes();
    // The view may have been destroyed during the wait, and no member can be touched before this
    // check.
    if (!self) co_return;
    container_.invalidate(activeSharedCollaborationProvider);
}

// Rebuilds every row from scratch on each run, so the rows hold no state: what is open or selected
// comes from expandedDraft_ and selectedScene_.
void SharedBookView::renderBinder(ConsumerRef& ref) {
    clearLayout(binderRows_);
    const auto drafts = ref.watch(bookDraftsProvider(OptionalId(collaboration_.book->id)));
    const auto busy = [this] {
        auto* ring = new QProgressBar(binderBody_);
        // An equal minimum and maximum of 0 makes Qt show a moving busy bar instead of a
        // percentage.
        ring->setRange(0, 0);
        ring->setTextVisible(false);
        ring->setFixedHeight(4);
        return ring;
    };
    const auto* list = drafts.valueOrNull();
    // A list at hand is shown first; the error or the busy bar appears only when there is none.
    if (!list) {
        if (drafts.hasError()) {
            auto* error = new QLabel(QStringLiteral("Error: ") + drafts.errorMessage(), binderBody_);
            error->setObjectName(QStringLiteral("sharedBinderError"));
            error->setWordWrap(true);
            error->setStyleSheet(QStringLiteral("color: #EF5350;"));
            binderRows_->addWidget(error);
        } else {
            binderRows_->addWidget(busy());
        }
        return;
    }
    const auto visible = visibleSharedDrafts(*list);
    if (visible.empty()) {
        binderRows_->addWidget(centred(QStringLiteral("No drafts found."), binderBody_));
        return;
    }
    // The first visible draft opens by itself.
    if (!expandedDraft_) expandedDraft_ = visible.front()->id;
    // expandedDraft_ was set directly above rather than through expandDraft(), which would request
    // another render from within this one.
    for (const tc::Draft* draft : visible) {
        const bool open = expandedDraft_ == draft->id;
        auto* row =
            binderRow(QString::fromStdString(draft->name), QStringLiteral("description"), 0, false, binderBody_);
        row->setObjectName(QStringLiteral("sharedDraftRow"));
        row->setIcon(
            materialIcon(open ? QStringLiteral("expand_more") : QStringLiteral("chevron_right"), 16, kLightInk));
        const tc::UuidValue id = draft->id;
        connect(row, &QPushButton::clicked, this, [this, id] { expandDraft(id); });
        binderRows_->addWidget(row);
        // Closed drafts stop here, before the watch below, so chapters are requested for the open
        // draft alone.
        if (!open) continue;
        const auto chapters = ref.watch(draftChaptersAndScenesProvider(OptionalId(draft->id)));
        const auto* chapterList = chapters.valueOrNull();
        if (!chapterList) {
            if (chapters.hasError()) {
                auto* error = new QLabel(QStringLiteral("Error loading chapters"), binderBody_);
                error->setStyleSheet(QStringLiteral("color: #EF5350;"));
                binderRows_->addWidget(error);
            } else {
                binderRows_->addWidget(busy());
            }
            // Goes on to the next draft rather than returning, so the drafts below stay listed
            // while these chapters load or fail.
            continue;
        }
        if (chapterList->empty()) {
            auto* none = new QLabel(QStringLiteral("No chapters yet."), binderBody_);
            none->setStyleSheet(QStringLiteral("color: %1; padding-left: 24px;").arg(TessarineColors::mist.name()));
            binderRows_->addWidget(none);
            continue;
        }
        for (const tc::Chapter& chapter : *chapterList) {
            auto* heading = new QLabel(QString::fromStdString(chapter.title), binderBody_);
            heading->setObjectName(QStringLiteral("sharedChapterHeading"));
            heading->setStyleSheet(
                QStringLiteral("color: %1; font-weight: 700; font-size: 12px; padding: 6px 0 2px 24px;")
                    .arg(kLightInk.name()));
            binderRows_->addWidget(heading);
            // Scenes are optional: a chapter without them shows its heading only.
            if (!chapter.scenes) continue;
            for (const tc::Scene& scene : *chapter.scenes) {
                const bool selected = selectedScene_ == scene.id;
                auto* sceneRow = binderRow(QString::fromStdString(scene.title), QStringLiteral("article"), 24, selected,
                                           binderBody_);
                sceneRow->setObjectName(QStringLiteral("sharedSceneRow"));
                sceneRow->setProperty("sceneId", QString::fromStdString(scene.id.toString()));
                sceneRow->setProperty("selected", selected);
                // Scene and chapter are captured by value, because the loop variables refer to the
                // provider's list, which may be replaced before the click. selectScene() receives
                // references to these copies, which live as long as the row's connection.
                connect(sceneRow, &QPushButton::clicked, this, [this, scene, chapter] { selectScene(scene, chapter); });
                binderRows_->addWidget(sceneRow);
            }
        }
    }
}

}  // namespace tessarine_studio
