/*
 * Builds the form for one front or back matter page and turns its fields into a FrontMatterPage
 * that is created or updated through FrontMatterActions. create lays out the type, title and rich
 * text editor and wires the buttons; a click on save takes a snapshot of the form and starts the
 * write, which puts the resulting page into a shared slot. show reads that slot after the dialog
 * closes with kWritten. The rich text controller is used by the toolbar, the editor and the save
 * step, and is owned by a child object of the content box.
 */
#include "features/structure/dialogs/custom_page_dialog.h"

#include "core/state/guarded.h"
#include "features/structure/parse_rich_document.h"
#include "ui/components/shell_message.h"

#include "controller/rich_controller.h"
#include "delta/delta.h"
#include "document/document.h"
#include "editor/rich_editor.h"
#include "l10n/rich_localizations.h"
#include "toolbar/simple_toolbar.h"

#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QVBoxLayout>

namespace tessarine_studio::structure {

using namespace tessarine_client;
namespace rte = rich_text_editor;

// The caller owns the controller and has to keep it alive for as long as a toolbar or editor
// refers to it. Absent and empty content both give a blank document.
std::unique_ptr<rte::RichController> pageContentController(const std::optional<std::string>& content) {
    // The scene editor's reader: a Delta list, else its inserts, else the stored text itself, so a
    // page written by another client opens with its words and a save cannot blank it.
    if (!content || content->empty()) return rte::RichController::basic();
    std::shared_ptr<rte::Document> document = parseRichDocument(QString::fromStdString(*content));
    return std::make_unique<rte::RichController>(std::move(document));
}

namespace {

// Owns the controller; made after the editor under the same parent, so it goes after it.
class ControllerHolder : public QObject {
public:
    // Takes the controller over for the life of the parent; the raw pointers handed out elsewhere
    // do not own it.
    ControllerHolder(QObject* parent, std::unique_ptr<rte::RichController> controller)
        : QObject(parent), controller_(std::move(controller)) {}

private:
    std::unique_ptr<rte::RichController> controller_;
};

}  // namespace

// Without a page the dialog creates one; with a page it edits a copy of it. That one difference
// decides the heading, the button text, the preselected type and which action saves.
NewCustomPageDialog NewCustomPageDialog::create(ProviderContainer& scope, UuidValue bookId, QString bookTitle,
                                                std::vector<FrontMatterPageType> existingTypes, bool backMatter,
                                                std::int64_t initialSortOrder, std::optional<FrontMatterPage> page) {
    NewCustomPageDialog d;
    // Shared between the save step and show, so the result can still be read when the dialog and
    // its widgets are gone.
    d.saved = std::make_shared<std::optional<FrontMatterPage>>();
    // None for a new page. For an edit, the page's present type goes to offeredPageTypes beside
    // the existing types and is preselected below.
    const std::optional<FrontMatterPageType> editedType = page ? std::optional(page->pageType) : std::nullopt;
    d.offered = offeredPageTypes(existingTypes, backMatter, editedType);

    auto* content = new QWidget;
    rte::installRichLocalizations(content, rte::RichLocale(QStringLiteral("en"), QStringLiteral("US")));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    QStringList labels;
    // Labels are added in the order of the offered types, so an index in the combo box is also an
    // index into that list.
    for (FrontMatterPageType t : d.offered) labels << frontMatterPageTypeLabel(t);
    d.type = new FormChoice(QStringLiteral("Page Type"), labels, {}, content);
    d.type->setObjectName(QStringLiteral("pageType"));
    const FrontMatterPageType selected = editedType.value_or(FrontMatterPageType::custom);
    // The distance from the start of the list is the row to choose: a type in third place gives 2.
    // This counts on the offered types holding the selected one.
    d.type->choose(static_cast<int>(std::find(d.offered.begin(), d.offered.end(), selected) - d.offered.begin()));
    // The hint is the label of the selected type, which is also the title that gets saved when the
    // field is left empty.
    d.title = new FormField(
        TessarineDialog::inputDecoration(QStringLiteral("Page Title (optional)"), frontMatterPageTypeLabel(selected)),
        page && page->title ? QString::fromStdString(*page->title) : QString(), content);
    d.title->setObjectName(QStringLiteral("nameField"));
    auto* row = new QHBoxLayout;
    row->addWidget(d.type, 1);
    row->addWidget(d.title, 2);
    column->addLayout(row);
    // The hint follows the chosen type; the typed title stays.
    FormField* title = d.title;
    const auto offered = d.offered;
    // Connected after the preselection above, so only later changes run it. The list is captured
    // as a copy because the returned struct may be gone by then, and the range test skips the -1
    // that a combo box reports when nothing is selected.
    QObject::connect(d.type->combo(), &QComboBox::currentIndexChanged, title, [title, offered](int index) {
        if (index >= 0 && static_cast<std::size_t>(index) < offered.size())
            title->edit()->setPlaceholderText(frontMatterPageTypeLabel(offered[static_cast<std::size_t>(index)]));
    });

    auto* box = new QFrame(content);
    box->setObjectName(QStringLiteral("pageContentBox"));
    box->setFrameShape(QFrame::StyledPanel);
    box->setFixedHeight(360);
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(1, 1, 1, 1);
    std::unique_ptr<rte::RichController> controller = pageContentController(page ? page->content : std::nullopt);
    // A plain pointer for the save step and for callers; ownership stays in the local variable
    // until the holder below takes it.
    d.controller = controller.get();
    rte::RichSimpleToolbarConfig toolbarConfig;
    toolbarConfig.showInlineCode = false;
    toolbarConfig.showChecklist = false;
    toolbarConfig.showCodeBlock = false;
    toolbarConfig.showUndo = false;
    toolbarConfig.showRedo = false;
    toolbarConfig.showSearch = false;
    toolbarConfig.showSubscript = false;
    toolbarConfig.showSuperscript = false;
    auto* toolbar = new rte::RichSimpleToolbar(*controller, toolbarConfig, box);
    boxLayout->addWidget(toolbar);
    rte::RichEditorConfig editorConfig;
    editorConfig.placeholder = QStringLiteral("Write the page content…");
    editorConfig.padding = rte::EdgeInsets::all(12);
    d.editor = new rte::RichEditor(*controller, editorConfig, box);
    d.editor->setObjectName(QStringLiteral("pageEditor"));
    QFont body(QStringLiteral("Merriweather"));
    body.setPixelSize(16);
    d.editor->setFont(body);
    boxLayout->addWidget(d.editor, 1);
    column->addWidget(box);
    // Moving the unique_ptr leaves the controller at its address, so the references held by the
    // toolbar and the editor stay valid.
    new ControllerHolder(box, std::move(controller));

    // Both buttons are made without a callback, because their actions need the dialog, which in
    // turn is constructed with the buttons.
    d.cancel = TessarineDialog::actionButton(QStringLiteral("Cancel"), {}, false);
    d.cancel->setObjectName(QStringLiteral("cancelButton"));
    d.save = TessarineDialog::actionButton(page ? QStringLiteral("Save") : QStringLiteral("Create"), {}, true);
    d.save->setObjectName(QStringLiteral("primaryButton"));
    const QString heading = (page ? QStringLiteral("Edit ") : QStringLiteral("New ")) +
                            (backMatter ? QStringLiteral("Back Matter") : QStringLiteral("Front Matter")) +
                            QStringLiteral(" Page");
    d.dialog =
        new TessarineDialog(heading, content, QList<QWidget*>{d.cancel, TessarineDialog::actionGap(12), d.save}, 1024);
    TessarineDialog* dialog = d.dialog;
    // Closing with no value makes show return no page.
    QObject::connect(d.cancel, &QPushButton::clicked, dialog, [dialog] { dialog->closeWith(std::nullopt); });
    QObject::connect(d.title->edit(), &QLineEdit::returnPressed, title, [title] { focusNext(title->edit()); });

    // The write can finish after the dialog was destroyed; this pointer turns null in that case,
    // unlike the plain one above.
    const QPointer<TessarineDialog> guard(dialog);
    auto busy = std::make_shared<bool>(false);
    FormChoice* type = d.type;
    DialogActionButton* save = d.save;
    DialogActionButton* cancel = d.cancel;
    // The flag is shared because the click handler keeps its own copy of the pointer and must see
    // the change. The title, type and Cancel are locked during a write, so neither the values nor
    // the dialog can be changed from them.
    const auto setBusy = [busy, type, title, save, cancel](bool on) {
        *busy = on;
        type->setEnabled(!on);
        title->edit()->setEnabled(!on);
        cancel->setEnabled(!on);
        save->setLoading(on);
    };
    rte::RichController* ctl = d.controller;
    auto saved = d.saved;
    QObject::connect(d.save, &QPushButton::clicked, dialog,
                     [&scope, guard, busy, setBusy, type, title, ctl, offered, backMatter, bookId, bookTitle,
                      initialSortOrder, page, saved] {
                         // A click during a write would otherwise start a second one, and for a
                         // new page that would mean a second page with another random id.
                         if (*busy || !guard || guard->isClosed()) return;
                         const int index = type->chosenIndex();
                         const FrontMatterPageType chosen =
                             index >= 0 && static_cast<std::size_t>(index) < offered.size()
                                 ? offered[static_cast<std::size_t>(index)]
                                 : FrontMatterPageType::custom;
                         const QString typed = title->trimmed();
                         // An edit starts from the whole stored page, so the id, book, sort order,
                         // enabled flag, creation time and whatever else the form does not show
                         // are kept. Only a new page has these filled in by the block below.
                         FrontMatterPage next = page.value_or(FrontMatterPage{});
                         if (!page) {
                             next.id = UuidValue::random();
                             next.bookId = bookId;
                             next.sortOrder = initialSortOrder;
                             next.isEnabled = true;
                             next.createdAt = DateTime::now();
                         }
                         // Set for new and edited pages alike, so the dialog's own side decides
                         // the placement, whatever the page had before.
                         next.placement = backMatter ? BookMatterPlacement::back : BookMatterPlacement::front;
                         next.pageType = chosen;
                         // The text is trimmed first, so a title of blanks counts as empty. The
                         // label of the type chosen at the click is then stored as the title.
                         next.title = (typed.isEmpty() ? frontMatterPageTypeLabel(chosen) : typed).toStdString();
                         // Written as Delta JSON, the first form that pageContentController tries
                         // when the page is opened again.
                         next.content = dumpJson(ctl->document().toDelta().toJson());
                         const bool editing = page.has_value();
                         // The click handler returns at once while the task runs on. The page and
                         // the book title are captured as copies for that reason, and the result
                         // is stored before the write counts as done.
                         launch(QStringLiteral("NewCustomPageDialog"),
                                runDialogWrite(
                                    guard, setBusy,
                                    [&scope, next, bookTitle, editing, saved]() -> QCoro::Task<void> {
                                        // Not one conditional expression: the compiler mishandles co_await there.
                                        if (editing)
                                            *saved = co_await FrontMatterActions::updatePage(scope, next, bookTitle);
                                        else *saved = co_await FrontMatterActions::createPage(scope, next, bookTitle);
                                    },
                                    QStringLiteral("Error saving page: ")));
                     });
    // The type stands before the title in the row, so the focus is set explicitly to let the
    // author start typing a title.
    d.title->edit()->setFocus();
    return d;
}

QCoro::Task<std::optional<FrontMatterPage>> NewCustomPageDialog::show(QWidget* context, ProviderContainer& scope,
                                                                      UuidValue bookId, QString bookTitle,
                                                                      std::vector<FrontMatterPageType> existingTypes,
                                                                      bool backMatter, std::int64_t initialSortOrder,
                                                                      std::optional<FrontMatterPage> page) {
    NewCustomPageDialog d = create(scope, bookId, std::move(bookTitle), std::move(existingTypes), backMatter,
                                   initialSortOrder, std::move(page));
    // Copied out before the wait, since the widget pointers in the struct may no longer be valid
    // afterwards.
    const auto saved = d.saved;
    const auto result = co_await showTessarineDialog(context, d.dialog, true);
    // Only kWritten says that a write was completed; a cancelled or otherwise closed dialog gives
    // no page.
    if (result != kWritten) co_return std::nullopt;
    co_return *saved;
}

}  // namespace tessarine_studio::structure
