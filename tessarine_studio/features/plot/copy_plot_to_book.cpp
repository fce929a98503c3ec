/*
 * Copies a plot's chapters and scenes into a manuscript draft and asks the author where they
 * should go. A two-step dialog picks a book and then an existing or new draft, and a second dialog
 * asks whether chapters already in the draft are kept or replaced. The writing runs through a set
 * of service functions, so it does not touch the dialogs. Nothing here chains these pieces: a
 * caller carries the chosen draft and the chapters to drop over to the copy. Both dialogs hand
 * back their answer through a shared optional that is filled before the dialog closes.
 */
#include "features/plot/copy_plot_to_book.h"

#include "core/providers/client_provider.h"
#include "core/providers/project_providers.h"
#include "core/state/guarded.h"
#include "features/plot/plot_dialog_parts.h"
#include "features/plot/plot_rows.h"
#include "features/plot/plot_texts.h"
#include "features/structure/project_actions.h"
#include "ui/components/dialogs/tessarine_dialog.h"
#include "ui/components/shell_message.h"

#include "protocol/client.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace tessarine_studio {

using namespace plot_dialog_parts;
using tessarine_client::Book;
using tessarine_client::Chapter;
using tessarine_client::Draft;
using tessarine_client::NewChapterRequest;
using tessarine_client::NewDraftRequest;
using tessarine_client::NewSceneRequest;
using tessarine_client::PlotChapter;
using tessarine_client::PlotScene;
using tessarine_client::UuidValue;

// ---- the copy -------------------------------------------------------------------------------------

CopyToBookServices CopyToBookServices::standard(ProviderContainer& container) {
    CopyToBookServices s;
    // The lambdas capture this pointer, not the container itself, so the container has to outlive
    // the returned services and the tasks started from them.
    ProviderContainer* c = &container;
    s.listChapters = [c](UuidValue draftId) -> QCoro::Task<std::vector<Chapter>> {
        const auto list = co_await c->read(clientProvider)->projects.getChaptersAndScenesForDraft(draftId);
        co_return std::vector<Chapter>(list.begin(), list.end());
    };
    s.createChapter = [c](NewChapterRequest request) -> QCoro::Task<Chapter> {
        co_return co_await c->read(clientProvider)->projects.createChapter(request);
    };
    s.createScene = [c](NewSceneRequest request) -> QCoro::Task<void> {
        co_await c->read(clientProvider)->projects.createScene(request);
    };
    s.deleteChapter = [c](UuidValue chapterId, QString title) -> QCoro::Task<void> {
        // Named first: a temporary handed by value inside co_await is destroyed twice here.
        std::string name = title.toStdString();
        co_await ProjectActions::deleteChapter(*c, chapterId, std::move(name));
    };
    s.createDraft = [c](NewDraftRequest request) -> QCoro::Task<Draft> {
        co_return co_await ProjectActions::createDraft(*c, std::move(request));
    };
    // writePlotCopy does not call this; refreshing the tree after a copy is left to its caller.
    s.refreshTree = [c] { c->invalidate(initialLoadProvider); };
    return s;
}

// Runs one request at a time. The services are held by reference while the other arguments are
// copied into the coroutine, so the caller keeps the services alive until the task ends. If
// creating the second of three chapters throws, the deletion loop is not reached: the draft then
// holds its old chapters plus the first new one.
QCoro::Task<int> writePlotCopy(const CopyToBookServices& services, std::vector<PlotChapter> chapters, UuidValue draftId,
                               std::vector<Chapter> replaced) {
    if (chapters.empty()) co_return 0;  // nothing to copy: the draft stays as it is
    // The requests below set no position, so the order of the calls is what carries the plot's
    // order. Sort orders 2, 0, 1 are written as 0, 1, 2, and the stable sort leaves chapters with
    // equal values in the order they came.
    std::stable_sort(chapters.begin(), chapters.end(),
                     [](const PlotChapter& a, const PlotChapter& b) { return a.sortOrder < b.sortOrder; });
    for (const PlotChapter& plotChapter : chapters) {
        // Requests are named first: a braced temporary in a co_await call is destroyed twice here.
        NewChapterRequest chapterRequest{.draftId = draftId, .title = plotChapter.title, .skipInitialScene = true};
        // Awaited before the scenes because each scene request needs the id given to the new
        // chapter.
        const Chapter made = co_await services.createChapter(std::move(chapterRequest));
        std::vector<PlotScene> scenes;
        // The scene list is optional; without one the vector stays empty and the chapter is
        // created with no scene requests.
        if (plotChapter.scenes) scenes.assign(plotChapter.scenes->begin(), plotChapter.scenes->end());
        std::stable_sort(scenes.begin(), scenes.end(),
                         [](const PlotScene& a, const PlotScene& b) { return a.sortOrder < b.sortOrder; });
        for (const PlotScene& scene : scenes) {
            // Title and notes are all that travels. Summary, goal, conflict and the other planning
            // fields stay with the plot.
            NewSceneRequest sceneRequest{.chapterId = made.id, .name = scene.title, .notes = scene.notes};
            co_await services.createScene(std::move(sceneRequest));
        }
    }
    // Only now that the copy stands do the old chapters go.
    for (const Chapter& old : replaced) {
        const QString title = QString::fromStdString(old.title);
        co_await services.deleteChapter(old.id, title);
    }
    // Counts chapters, not scenes: three chapters with ten scenes between them give 3.
    co_return static_cast<int>(chapters.size());
}

// ---- the dialog -----------------------------------------------------------------------------------

namespace {

// What the dialog's handlers share. They hold it through a shared pointer, because they go on
// running after create has returned. The row handlers keep newDraft and draft exclusive: choosing
// one clears the other.
struct CopyDialogState {
    // Used directly as the page index of the stack: 0 is the book page, 1 the draft page.
    int step = 0;
    std::optional<Book> book;
    std::optional<Draft> draft;
    bool newDraft = false;
    // True while a new draft is being created. Failure resets it; success closes the dialog
    // instead.
    bool busy = false;
    // Kept here so that both subscriptions can be closed when the dialog is destroyed.
    ProviderSubscription books;
    ProviderSubscription drafts;
};

// Returns the scroll area and hands the inner layout back through rowsLayout, since rows are added
// and cleared there later. The scroll area takes ownership of the inner widget.
QWidget* scrollingList(QVBoxLayout*& rowsLayout, int maxHeight) {
    auto* rows = new QWidget;
    // Qt wants the layout in place before setWidget; a layout added afterwards would leave the
    // content invisible.
    rowsLayout = new QVBoxLayout(rows);
    rowsLayout->setContentsMargins(0, 0, 0, 0);
    rowsLayout->setSpacing(4);
    auto* scroll = new QScrollArea;
    scroll->setWidget(rows);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setMaximumHeight(maxHeight);
    return scroll;
}

void clearRows(QVBoxLayout* layout) {
    // takeAt passes ownership of the item to the caller, and deleting an item does not delete its
    // widget, so both are deleted. A stretch has no widget, and deleting null does nothing.
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

}  // namespace

// Builds the dialog without opening it. The container is used again whenever the draft page is
// entered, so it has to outlive the dialog. The result is written just before closeWith(1) and
// stays untouched on cancel.
TessarineDialog* CopyPlotToBookDialog::create(ProviderContainer& container, UuidValue projectId,
                                              std::function<QCoro::Task<Draft>(NewDraftRequest)> createDraft,
                                              std::shared_ptr<std::optional<Draft>> result) {
    auto state = std::make_shared<CopyDialogState>();
    ProviderContainer* c = &container;
    auto* stack = new QStackedWidget;

    // Step 0: the book.
    auto* bookStep = new QWidget;
    auto* bookLayout = new QVBoxLayout(bookStep);
    bookLayout->setContentsMargins(0, 0, 0, 0);
    auto* bookStatus = paragraph(QString());
    QVBoxLayout* bookRows = nullptr;
    auto* bookList = scrollingList(bookRows, 280);
    bookLayout->addWidget(bookStatus);
    bookLayout->addWidget(bookList);

    // Step 1: the draft.
    auto* draftStep = new QWidget;
    auto* draftLayout = new QVBoxLayout(draftStep);
    draftLayout->setContentsMargins(0, 0, 0, 0);
    auto* chosenBook = caption(QString());
    auto* draftStatus = paragraph(QString());
    QVBoxLayout* draftRows = nullptr;
    auto* draftList = scrollingList(draftRows, 220);
    auto* nameCaption = caption(QStringLiteral("Draft name"));
    auto* name = field(QStringLiteral("Draft name"), QStringLiteral("e.g. Second Draft"));
    draftLayout->addWidget(chosenBook);
    draftLayout->addWidget(paragraph(QStringLiteral("Choose a draft to copy chapters and scenes into:")));
    draftLayout->addWidget(draftStatus);
    draftLayout->addWidget(draftList);
    draftLayout->addWidget(nameCaption);
    draftLayout->addWidget(name);
    // The order of these two calls fixes the page indexes that step relies on.
    stack->addWidget(bookStep);
    stack->addWidget(draftStep);

    auto* cancel = secondaryButton(QStringLiteral("Cancel"));
    auto* next = primaryButton(QStringLiteral("Next"));
    auto* back = secondaryButton(QStringLiteral("Back"));
    auto* copy = primaryButton(QStringLiteral("Copy"));
    // Holds the buttons of both pages; redraw shows Next on the book page, and Back and Copy on
    // the draft page.
    auto* dialog = new TessarineDialog(QStringLiteral("Copy to Book"), stack,
                                       QList<QWidget*>{cancel, back, TessarineDialog::actionGap(), next, copy}, kWidth);
    // Becomes null when the dialog is destroyed, which lets provider callbacks and the draft
    // creation notice that the widgets are gone.
    QPointer<TessarineDialog> guard(dialog);

    // Draws the dialog from its state.
    auto redraw = std::make_shared<std::function<void()>>();
    *redraw = [=] {
        const bool onBooks = state->step == 0;
        stack->setCurrentIndex(state->step);
        dialog->titleLabel()->setText(onBooks ? QStringLiteral("Copy to Book") : QStringLiteral("Select Draft"));
        next->setVisible(onBooks);
        next->setEnabled(state->book.has_value());
        back->setVisible(!onBooks);
        back->setEnabled(!state->busy);
        copy->setVisible(!onBooks);
        copy->setEnabled(!state->busy &&
                         plot_texts::canConfirmCopy(state->newDraft, name->text(), state->draft.has_value()));
        copy->setLoading(state->busy);
        nameCaption->setVisible(state->newDraft);
        name->setVisible(state->newDraft);
        name->setEnabled(!state->busy);
        // The last item can be the stretch, whose widget is null; the cast then gives null and the
        // item is skipped.
        for (int i = 0; i < bookRows->count(); ++i)
            if (auto* row = dynamic_cast<ChoiceRow*>(bookRows->itemAt(i)->widget()))
                row->setSelected(state->book &&
                                 row->property("id").toString() == QString::fromStdString(state->book->id.toString()));
        for (int i = 0; i < draftRows->count(); ++i)
            if (auto* row = dynamic_cast<ChoiceRow*>(draftRows->itemAt(i)->widget())) {
                // The "New Draft…" row carries no id property, so an empty id identifies it. With
                // newDraft set that row alone is selected; otherwise the row whose id equals the
                // chosen draft's is.
                const QString id = row->property("id").toString();
                row->setSelected(id.isEmpty() ? state->newDraft
                                              : !state->newDraft && state->draft &&
                                                    id == QString::fromStdString(state->draft->id.toString()));
            }
    };

    // Called on each press of Next, so the draft page follows the book chosen at that moment. Old
    // rows go first, so that drafts of an earlier book are not shown under the new title.
    auto listenDrafts = [=] {
        clearRows(draftRows);
        draftStatus->setText(QString());
        if (!state->book) return;
        chosenBook->setText(QString::fromStdString(state->book->title));
        state->drafts = c->listen(
            bookDraftsProvider(OptionalId(state->book->id)),
            [=](const AsyncValue<std::vector<Draft>>*, const AsyncValue<std::vector<Draft>>& value) {
                if (!guard) return;
                clearRows(draftRows);
                if (value.hasError()) {
                    draftStatus->setText(QStringLiteral("Could not load drafts: ") + value.errorMessage());
                    draftStatus->show();
                    return;
                }
                const auto* drafts = value.valueOrNull();
                // A null list without an error means the drafts are still loading. The "New
                // Draft…" row is added in that case too, so the author need not wait for the list;
                // after an error no rows are added.
                draftStatus->setText(drafts ? QString() : QStringLiteral("Loading…"));
                draftStatus->setVisible(!drafts);
                auto* fresh = new ChoiceRow(ChoiceRow::Look::selectableRow, QStringLiteral("New Draft…"));
                QObject::connect(fresh, &QAbstractButton::clicked, dialog, [=] {
                    state->newDraft = true;
                    state->draft.reset();
                    (*redraw)();
                    // The name field is hidden until the redraw above shows it, so the focus
                    // request comes after.
                    focusLater(name);
                });
                draftRows->addWidget(fresh);
                if (drafts)
                    for (const Draft& draft : *drafts) {
                        auto* row = new ChoiceRow(ChoiceRow::Look::selectableRow, QString::fromStdString(draft.name),
                                                  plot_texts::draftSubtitle(draft.version, draft.isActive));
                        row->setProperty("id", QString::fromStdString(draft.id.toString()));
                        // Capturing by value copies the draft, so the handler does not depend on
                        // the list delivered to this callback.
                        QObject::connect(row, &QAbstractButton::clicked, dialog, [=] {
                            state->newDraft = false;
                            state->draft = draft;
                            (*redraw)();
                        });
                        draftRows->addWidget(row);
                    }
                draftRows->addStretch();
                (*redraw)();
            },
            true);
    };

    // Starts while the dialog is being built. Loading, failure and an empty project each leave the
    // list without rows and explain themselves in the status line.
    state->books = c->listen(
        projectBooksProvider(OptionalId(projectId)),
        [=](const AsyncValue<std::vector<Book>>*, const AsyncValue<std::vector<Book>>& value) {
            if (!guard) return;
            clearRows(bookRows);
            if (value.hasError()) {
                bookStatus->setText(QStringLiteral("Could not load books: ") + value.errorMessage());
                return;
            }
            const auto* books = value.valueOrNull();
            if (!books) {
                bookStatus->setText(QStringLiteral("Loading…"));
                return;
            }
            if (books->empty()) {
                bookStatus->setText(QStringLiteral("No books found in this project."));
                return;
            }
            bookStatus->setText(QStringLiteral("Choose a book to copy the plot layout into:"));
            for (const Book& book : *books) {
                const QString subtitle = book.subtitle ? QString::fromStdString(*book.subtitle) : QString();
                auto* row = new ChoiceRow(ChoiceRow::Look::selectableRow, QString::fromStdString(book.title), subtitle);
                row->setProperty("id", QString::fromStdString(book.id.toString()));
                QObject::connect(row, &QAbstractButton::clicked, dialog, [=] {
                    // Another book: the draft chosen for the earlier one no longer applies.
                    if (!state->book || state->book->id != book.id) {
                        // Clicking the same book again skips this, so going Back and Next without
                        // changing the book keeps the chosen draft.
                        state->draft.reset();
                        state->newDraft = false;
                    }
                    state->book = book;
                    (*redraw)();
                });
                bookRows->addWidget(row);
            }
            bookRows->addStretch();
            (*redraw)();
        },
        true);

    auto confirm = [=] {
        // Enter in the name field arrives here without passing the Copy button, so the button's
        // conditions are checked again. The busy test keeps a second Enter from creating a second
        // draft.
        if (state->busy || !plot_texts::canConfirmCopy(state->newDraft, name->text(), state->draft.has_value())) return;
        // An existing draft needs no server call and is handed over at once.
        if (!state->newDraft) {
            *result = state->draft;
            dialog->closeWith(1);
            return;
        }
        state->busy = true;
        (*redraw)();
        // The book is set at this point, because Next refuses to open the draft page without one.
        NewDraftRequest request{
            .name = name->text().trimmed().toStdString(), .bookId = state->book->id, .skipInitialContent = true};
        // The lambda captures nothing and takes what it needs as parameters. Parameters are copied
        // into the coroutine frame, whereas captures would vanish with the temporary lambda at the
        // first suspension.
        launch(QStringLiteral("CopyPlotToBookDialog"),
               [](auto createDraft, NewDraftRequest request, QPointer<TessarineDialog> guard,
                  std::shared_ptr<CopyDialogState> state, std::shared_ptr<std::optional<Draft>> result,
                  std::shared_ptr<std::function<void()>> redraw) -> QCoro::Task<void> {
                   try {
                       Draft draft = co_await createDraft(request);
                       // Cancel stays enabled during the creation, so the dialog may be gone by
                       // now; the result is then left empty.
                       if (!guard) co_return;
                       *result = draft;
                       guard->closeWith(1);
                   } catch (...) {
                       if (!guard) co_return;
                       // Unlocks the page with the typed name intact, so the author can try again.
                       state->busy = false;
                       (*redraw)();
                       showShellMessage(guard,
                                        QStringLiteral("Error creating draft: ") + errorText(std::current_exception()));
                   }
               }(createDraft, request, guard, state, result, redraw));
    };

    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->closeWith(std::nullopt); });
    QObject::connect(next, &QPushButton::clicked, dialog, [=] {
        if (!state->book) return;
        state->step = 1;
        listenDrafts();
        (*redraw)();
    });
    QObject::connect(back, &QPushButton::clicked, dialog, [=] {
        // Book and draft choices are kept, so the way forward finds them still selected.
        state->step = 0;
        (*redraw)();
    });
    QObject::connect(copy, &QPushButton::clicked, dialog, confirm);
    QObject::connect(name, &QLineEdit::returnPressed, dialog, confirm);
    // Whether Copy is enabled depends on the typed name, so each edit redraws.
    QObject::connect(name, &QLineEdit::textChanged, dialog, [redraw] { (*redraw)(); });
    // Qt clears QPointers before it emits destroyed, so callbacks that test the guard already see
    // null here. The captured state keeps the subscriptions reachable until then.
    QObject::connect(dialog, &QObject::destroyed, [state] {
        state->books.close();
        state->drafts.close();
    });
    (*redraw)();
    return dialog;
}

// The closing value merely tells a choice from a cancel; the draft itself comes through result,
// which this coroutine and the dialog's handlers share.
QCoro::Task<std::optional<Draft>> CopyPlotToBookDialog::show(
    QWidget* context, ProviderContainer& container, UuidValue projectId,
    std::function<QCoro::Task<Draft>(NewDraftRequest)> createDraft) {
    auto result = std::make_shared<std::optional<Draft>>();
    const auto closed =
        co_await showTessarineDialog(context, create(container, projectId, std::move(createDraft), result), true);
    if (!closed) co_return std::nullopt;
    co_return *result;
}

// ---- the question for a draft with chapters ------------------------------------------------------

TessarineDialog* ExistingChaptersDialog::create(int count, const QString& draftName,
                                                std::shared_ptr<std::optional<bool>> result) {
    // Three outcomes are mapped to an optional: Cancel leaves it empty, Append stores false and
    // Replace stores true.
    auto* cancel = secondaryButton(QStringLiteral("Cancel"));
    auto* append = primaryButton(QStringLiteral("Append"));
    auto* replace = new DialogActionButton(QStringLiteral("Replace"), DialogActionButton::Kind::destructive);
    auto* dialog = new TessarineDialog(
        QStringLiteral("Draft Has Existing Chapters"), paragraph(plot_texts::existingChaptersMessage(count, draftName)),
        QList<QWidget*>{cancel, TessarineDialog::actionGap(), append, TessarineDialog::actionGap(), replace}, kWidth);
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->closeWith(std::nullopt); });
    QObject::connect(append, &QPushButton::clicked, dialog, [dialog, result] {
        *result = false;
        dialog->closeWith(1);
    });
    QObject::connect(replace, &QPushButton::clicked, dialog, [dialog, result] {
        *result = true;
        dialog->closeWith(1);
    });
    return dialog;
}

// Append gives an optional that holds false, which is not the same as an empty one. Callers test
// for a value before reading the answer, or a cancel and an append look alike.
QCoro::Task<std::optional<bool>> ExistingChaptersDialog::show(QWidget* context, int count, QString draftName) {
    auto result = std::make_shared<std::optional<bool>>();
    const auto closed = co_await showTessarineDialog(context, create(count, draftName, result), true);
    if (!closed) co_return std::nullopt;
    co_return *result;
}

}  // namespace tessarine_studio
