/*
 * Builds the board dialogs as coroutines: each one assembles its widgets, connects its handlers
 * and then suspends until the dialog answers. The answer is a small number or nothing, while the
 * real outcome travels through a shared optional that a handler fills before it closes the dialog.
 * Creating and renaming run their request in a separately launched coroutine, so the dialog stays
 * open meanwhile and becomes editable again if the request fails. The link picker and the title
 * map both draw on one flattened list of linkable records, gathered from the registered kinds of
 * the loaded project.
 */
#include "features/boards/board_dialogs.h"

#include "features/boards/board_templates.h"
#include "features/boards/research_board_data.h"

#include "core/providers/project_providers.h"
#include "core/registry/registries.h"
#include "core/state/guarded.h"
#include "ui/components/dialogs/dialog_action_button.h"
#include "ui/components/dialogs/tessarine_dialog.h"
#include "ui/components/material_icon.h"
#include "ui/components/shell_message.h"

#include "protocol/date_time.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tessarine_studio {

using tessarine_client::ResearchBoard;
using tessarine_client::UuidValue;

namespace {

QString name(const std::string& s) { return QString::fromStdString(s); }

template <typename T>
const std::vector<T>* loaded(ProviderContainer& c, const AsyncValue<std::vector<T>>& v) {
    (void)c;
    return v.valueOrNull();
}

// A miniature of a template's layout.
class TemplatePreview : public QWidget {
public:
    // Only the height is fixed; the width comes from the card's layout. The content is the
    // widget's own copy, so the preview needs nothing from the template list afterwards.
    TemplatePreview(ResearchBoardContent content, QWidget* parent) : QWidget(parent), content_(std::move(content)) {
        setFixedHeight(56);
    }
    QColor color = QColor(0x66, 0x6B, 0x88);

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The rectangles are worked out again on each paint from the current size, so the
        // miniature follows a resize.
        const auto rects = boardTemplatePreviewRects(content_, size());
        // A layout without rectangles gets one faint 40 by 28 outline in the centre. In a widget
        // 150 wide and 56 high it starts at x = 75 - 20 = 55 and y = 28 - 14 = 14.
        if (rects.empty()) {
            QColor c = color;
            c.setAlphaF(0.15);
            p.setPen(QPen(c, 1.2));
            p.drawRoundedRect(QRectF(width() / 2.0 - 20, height() / 2.0 - 14, 40, 28), 4, 4);
            return;
        }
        // Both colours are translucent, so overlapping rectangles show through each other, and the
        // stronger outline keeps their edges readable.
        QColor fill = color, line = color;
        fill.setAlphaF(0.12);
        line.setAlphaF(0.35);
        for (const auto& r : rects) {
            p.setBrush(fill);
            p.setPen(QPen(line, 0.8));
            p.drawRoundedRect(r, 3, 3);
        }
    }

private:
    ResearchBoardContent content_;
};

QLineEdit* nameField(const QString& text) {
    auto* field = new QLineEdit(text);
    TessarineDialog::inputDecoration(QStringLiteral("Board Name"), QStringLiteral("e.g., Character Inspiration"),
                                     materialIcon(QStringLiteral("dashboard"), 20, QColor(0x66, 0x6B, 0x88)))
        .applyTo(field);
    field->setObjectName(QStringLiteral("boardNameField"));
    return field;
}

// The label starts hidden and takes up no room in the layout until a handler gives it a text and
// shows it.
QLabel* validation(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setStyleSheet(QStringLiteral("color:#8A4A4A;font-size:11px;"));
    label->hide();
    return label;
}

}  // namespace

// The container is held by reference across the suspension and inside the launched request, so it
// must outlive both.
QCoro::Task<std::optional<ResearchBoard>> showNewResearchBoardDialog(QWidget* context, ProviderContainer& container,
                                                                     UuidValue projectId) {
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    auto* field = nameField(QString());
    column->addWidget(field);
    auto* invalid = validation(body);
    column->addWidget(invalid);
    column->addSpacing(20);
    auto* caption = new QLabel(QStringLiteral("STARTING TEMPLATE"));
    caption->setStyleSheet(QStringLiteral("font-size:10pt;font-weight:800;letter-spacing:1.2px;color:#666B88;"));
    column->addWidget(caption);
    column->addSpacing(10);
    auto* grid = new QGridLayout;
    grid->setSpacing(8);
    column->addLayout(grid);
    // Index of the chosen template, shared by the cards' click handlers and the create handler. It
    // starts at 0, so the first template is chosen until another card is clicked.
    auto selected = std::make_shared<int>(0);
    std::vector<QPushButton*> cards;
    const auto& templates = ResearchBoardTemplate::all();
    // Three columns in the 660 wide dialog: names such as "Character Profile" stay whole.
    constexpr int columns = 3;
    for (std::size_t i = 0; i < templates.size(); ++i) {
        auto* card = new QPushButton;
        card->setCheckable(true);
        card->setObjectName(QStringLiteral("template_") + templates[i].id);
        card->setAccessibleName(templates[i].name);
        card->setMinimumSize(150, 140);
        auto* cardColumn = new QVBoxLayout(card);
        auto* preview = new TemplatePreview(templates[i].build(), card);
        cardColumn->addWidget(preview);
        auto* title = new QLabel(templates[i].name);
        title->setAlignment(Qt::AlignCenter);
        title->setWordWrap(true);
        auto* description = new QLabel(templates[i].description);
        description->setAlignment(Qt::AlignCenter);
        description->setWordWrap(true);
        description->setStyleSheet(QStringLiteral("font-size:10pt;color:rgba(102,107,136,178);"));
        cardColumn->addWidget(title);
        cardColumn->addWidget(description);
        // Cards fill the grid row by row: card 4 lands in row 4 / 3 = 1, column 4 % 3 = 1.
        grid->addWidget(card, int(i) / columns, int(i) % columns);
        cards.push_back(card);
    }
    // Sets the state of all cards, not just the clicked one. A checkable button toggles itself on
    // a click, so clicking the chosen card again would otherwise leave it unchecked.
    auto applySelection = [cards, selected] {
        for (std::size_t i = 0; i < cards.size(); ++i) {
            cards[i]->setChecked(int(i) == *selected);
            cards[i]->setStyleSheet(
                int(i) == *selected
                    ? QStringLiteral(
                          "QPushButton{background:rgba(124,131,253,15);border:2px solid #7C83FD;border-radius:10px;}")
                    : QStringLiteral("QPushButton{background:#F8F9FA;border:1px solid #DDE1E7;border-radius:10px;}"));
        }
    };
    for (std::size_t i = 0; i < cards.size(); ++i)
        QObject::connect(cards[i], &QPushButton::clicked, body, [selected, i, applySelection] {
            *selected = int(i);
            applySelection();
        });
    // Marks the initial choice; without this call no card would look selected before the first
    // click.
    applySelection();

    auto* cancel = new DialogActionButton(QStringLiteral("Cancel"), DialogActionButton::Kind::secondary);
    auto* create = new DialogActionButton(QStringLiteral("Create"), DialogActionButton::Kind::primary);
    auto* dialog = new TessarineDialog(QStringLiteral("New Research Board"), body,
                                       QList<QWidget*>{cancel, TessarineDialog::actionGap(12), create}, 660);
    // Stays empty until the request succeeds. It is shared because the launched coroutine writes
    // it and this function reads it after the dialog has closed.
    auto result = std::make_shared<std::optional<ResearchBoard>>();
    QPointer<TessarineDialog> guard(dialog);
    // Runs for the Create button and for Enter in the name field. It checks the name, assembles
    // the board, locks the controls and hands the request to a coroutine of its own, since a
    // signal handler cannot wait for it.
    auto handleCreate = [&container, projectId, field, invalid, selected, create, cancel, result,
                         guard]() mutable {
        // Surrounding spaces are dropped before the check, so a name of spaces alone is refused
        // and "  Cast " is stored as "Cast".
        const QString trimmed = field->text().trimmed();
        if (trimmed.isEmpty()) {
            invalid->setText(QStringLiteral("Please enter a name"));
            invalid->show();
            return;
        }
        invalid->hide();
        ResearchBoard board;
        board.projectId = projectId;
        board.name = trimmed.toStdString();
        const auto& t = ResearchBoardTemplate::all()[std::size_t(*selected)];
        // The template is built afresh here, apart from the copy its preview holds. The blank
        // template leaves the content as a new record has it.
        if (t.id != QLatin1String("blank")) board.content = t.build().serialize();
        board.createdAt = tessarine_client::DateTime::now().toUtc();
        create->setLoading(true);
        cancel->setEnabled(false);
        // Disabling the field also stops Enter from starting a second request while this one runs.
        field->setEnabled(false);
        // The lambda captures nothing and gets everything as parameters. Parameters are kept in
        // the coroutine's frame, whereas captures would live in the temporary lambda, which is
        // gone by the time the coroutine resumes.
        launch(QStringLiteral("NewResearchBoardDialog"),
               [](ProviderContainer& container, ResearchBoard board, QPointer<TessarineDialog> guard,
                  DialogActionButton* create, DialogActionButton* cancel, QLineEdit* field,
                  std::shared_ptr<std::optional<ResearchBoard>> result) -> QCoro::Task<void> {
                   try {
                       ResearchBoard created = co_await ResearchBoardActions::createResearchBoard(container, board);
                       // The dialog may have been destroyed during the wait, and the button and
                       // field pointers with it, so the guard is tested before anything of the
                       // dialog is touched. In that case the result stays empty.
                       if (!guard) co_return;
                       *result = std::move(created);
                       // Closing comes after the result is stored, because the waiting function
                       // reads it as soon as the dialog has answered.
                       guard->closeWith(1);
                       co_return;
                   } catch (...) {
                       if (guard)
                           showShellMessage(
                               guard,
                               QStringLiteral("Error creating board: %1").arg(errorText(std::current_exception())));
                   }
                   // Reached only after a failure, as the success path has already returned. The
                   // controls are unlocked with the typed name and chosen template intact, so the
                   // user can try again.
                   if (!guard) co_return;
                   create->setLoading(false);
                   cancel->setEnabled(true);
                   field->setEnabled(true);
               }(container, board, guard, create, cancel, field, result));
    };
    QObject::connect(create, &QPushButton::clicked, dialog, handleCreate);
    QObject::connect(field, &QLineEdit::returnPressed, dialog, handleCreate);
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->closeWith(std::nullopt); });
    field->setFocus();
    co_await showTessarineDialog(context, dialog, true);
    // The dialog's own answer is not needed: the shared result holds a board only if one was
    // saved, and is empty after a cancel.
    co_return *result;
}

// The caller's record is held by reference and written after the dialog closes, so it must stay
// alive until this coroutine finishes. Inside, the dialog answers 1 for saved, 0 for Cancel or an
// unchanged name, and nothing when dismissed.
QCoro::Task<std::optional<bool>> showRenameResearchBoardDialog(QWidget* context, ProviderContainer& container,
                                                               ResearchBoard& board) {
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 24, 0, 0);
    auto* field = nameField(name(board.name));
    column->addWidget(field);
    auto* invalid = validation(body);
    column->addWidget(invalid);
    auto* cancel = new DialogActionButton(QStringLiteral("Cancel"), DialogActionButton::Kind::secondary);
    auto* rename = new DialogActionButton(QStringLiteral("Rename"), DialogActionButton::Kind::primary);
    auto* dialog = new TessarineDialog(QStringLiteral("Rename Research Board"), body,
                                       QList<QWidget*>{cancel, TessarineDialog::actionGap(12), rename}, 450);
    QPointer<TessarineDialog> guard(dialog);
    auto saved = std::make_shared<std::optional<ResearchBoard>>();
    auto handleRename = [&container, &board, field, invalid, rename, cancel, guard, saved]() {
        const QString trimmed = field->text().trimmed();
        if (trimmed.isEmpty()) {
            invalid->setText(QStringLiteral("Please enter a name"));
            invalid->show();
            return;
        }
        // The trimmed text is compared, so adding only a trailing space to "Cast" counts as
        // unchanged and closes without a request.
        if (trimmed.toStdString() == board.name) return guard->closeWith(0);
        // The record takes the name only once it is saved: a failed rename keeps the old one.
        ResearchBoard renamed = board;
        renamed.name = trimmed.toStdString();
        rename->setLoading(true);
        cancel->setEnabled(false);
        field->setEnabled(false);
        // The request works on its own copy of the record, so it does not depend on the caller's
        // reference if the dialog goes away first.
        launch(QStringLiteral("RenameResearchBoardDialog"),
               [](ProviderContainer& container, ResearchBoard renamed, QPointer<TessarineDialog> guard,
                  DialogActionButton* rename, DialogActionButton* cancel, QLineEdit* field,
                  std::shared_ptr<std::optional<ResearchBoard>> saved) -> QCoro::Task<void> {
                   try {
                       co_await ResearchBoardActions::updateResearchBoard(container, renamed);
                       // With the dialog gone nothing is stored in the shared optional, so the
                       // caller's record keeps its old name.
                       if (!guard) co_return;
                       *saved = renamed;
                       guard->closeWith(1);
                       co_return;
                   } catch (...) {
                       if (guard)
                           showShellMessage(
                               guard,
                               QStringLiteral("Error renaming board: %1").arg(errorText(std::current_exception())));
                   }
                   if (!guard) co_return;
                   rename->setLoading(false);
                   cancel->setEnabled(true);
                   field->setEnabled(true);
               }(container, renamed, guard, rename, cancel, field, saved));
    };
    QObject::connect(rename, &QPushButton::clicked, dialog, handleRename);
    QObject::connect(field, &QLineEdit::returnPressed, dialog, handleRename);
    // Cancel answers 0 here rather than nothing, which lets the caller tell it from a dismissal.
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->closeWith(0); });
    field->setFocus();
    const auto result = co_await showTessarineDialog(context, dialog, true);
    if (!result) co_return std::nullopt;
    // Only the name is copied back, so changes made to the record's other fields while the dialog
    // was open are not overwritten by the older copy.
    if (*result == 1 && *saved) {
        board.name = (*saved)->name;
        co_return true;
    }
    co_return false;
}

// Collects the kinds that can be linked to, orders them, then asks each for its records in the
// project and flattens the answers into one list. The rows of one kind therefore stay together.
std::vector<EntityLinkEntry> entityLinkEntries(ProviderContainer& container) {
    std::vector<EntityLinkEntry> out;
    const auto* project = container.read(initialLoadProvider).valueOrNull();
    // Two cases end here with an empty list: the project state has no value, or it has one that
    // holds no project.
    if (!project || !*project) return out;
    std::vector<const KindSpec*> sources;
    for (const KindSpec* kind : registries(container).kinds())
        if (kind->links.targets && !kind->links.section.isEmpty()) sources.push_back(kind);
    // The stable sort keeps registry order among equal places: kinds A, B and C with places 2, 1
    // and 2 come out as B, A, C. Kinds sharing a section should have neighbouring places, because
    // the picker starts a new header whenever the section changes from one row to the next.
    std::stable_sort(sources.begin(), sources.end(),
                     [](const KindSpec* a, const KindSpec* b) { return a->links.place < b->links.place; });
    for (const KindSpec* kind : sources)
        for (auto& t : kind->links.targets(container, (*project)->id))
            out.push_back(
                {kind->links.section, {std::move(t.kind), std::move(t.id), std::move(t.title), std::move(t.type)}});
    return out;
}

// Books are read from the project itself and go in first. Inserting an existing key replaces its
// value, so an entry with the same id as a book would supply the title.
QHash<QString, QString> entityLinkTitles(ProviderContainer& container) {
    QHash<QString, QString> titles;
    const auto* project = container.read(initialLoadProvider).valueOrNull();
    if (!project || !*project) return titles;
    if ((*project)->books)
        for (const auto& book : *(*project)->books) titles.insert(name(book.id.toString()), name(book.title));
    for (const auto& entry : entityLinkEntries(container))
        titles.insert(entry.target.entityId, entry.target.entityTitle);
    return titles;
}

QCoro::Task<std::optional<EntityLinkTarget>> showEntityLinkPicker(QWidget* context, ProviderContainer& container) {
    auto* body = new QWidget;
    body->setMinimumSize(412, 420);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    auto* search = new QLineEdit;
    search->setObjectName(QStringLiteral("entitySearch"));
    TessarineDialog::inputDecoration(QString(), QStringLiteral("Search..."),
                                     materialIcon(QStringLiteral("search"), 18, QColor(0x66, 0x6B, 0x88)))
        .applyTo(search);
    column->addWidget(search);
    auto* list = new QListWidget;
    list->setObjectName(QStringLiteral("entityList"));
    column->addWidget(list);
    auto* empty = new QLabel;
    empty->setAlignment(Qt::AlignCenter);
    empty->setStyleSheet(QStringLiteral("color:#9CA0C0;"));
    column->addWidget(empty);
    const bool hasProject = [&] {
        const auto* project = container.read(initialLoadProvider).valueOrNull();
        return project && *project;
    }();
    // The entries are gathered once, when the picker opens. Typing filters this snapshot, so
    // records added meanwhile do not appear.
    const auto entries = entityLinkEntries(container);
    // The targets of the rows now shown, in row order without the headers. It is shared between
    // the filter, which rebuilds it, and the click handler, which looks up the choice.
    auto targets = std::make_shared<std::vector<EntityLinkTarget>>();
    QHash<QString, QString> icons;  // the picker's glyph of each kind
    for (const KindSpec* kind : registries(container).kinds()) icons.insert(kind->storedName, kind->links.pickerIcon);
    auto fill = [list, empty, entries, targets, hasProject, icons](const QString& query) {
        list->clear();
        // Cleared together with the list, because the indices stored in the rows start again at 0
        // with each filter run.
        targets->clear();
        if (!hasProject) {
            list->hide();
            empty->setText(QStringLiteral("No project loaded."));
            empty->show();
            return;
        }
        const auto kept = filterEntityLinkEntries(entries, query);
        QString section;
        for (const auto& entry : kept) {
            // Headers come from the filtered rows, so a section with no match shows no header.
            if (entry.section != section) {
                section = entry.section;
                auto* header = new QListWidgetItem(section.toUpper(), list);
                // Without flags a header can be neither selected nor activated.
                header->setFlags(Qt::NoItemFlags);
            }
            auto* row =
                new QListWidgetItem(materialIcon(icons.value(entry.target.entityKind), 18, QColor(0x26, 0x2A, 0x3C)),
                                    entry.target.entityTitle, list);
            // The row stores its index among the targets, as headers shift the list positions.
            // With two rows in the first section and one in the second, the list reads header, 0,
            // 1, header, 2, so list position 4 leads to target 2.
            row->setData(Qt::UserRole, int(targets->size()));
            targets->push_back(entry.target);
        }
        list->setVisible(!kept.empty());
        empty->setVisible(kept.empty());
        empty->setText(entityLinkEmptyText(query));
    };
    // The first fill is explicit, since textChanged fires only once the text is edited.
    fill(QString());
    QObject::connect(search, &QLineEdit::textChanged, body, fill);
    auto* cancel = new DialogActionButton(QStringLiteral("Cancel"), DialogActionButton::Kind::secondary);
    auto* dialog = new TessarineDialog(QStringLiteral("Link to Project Entity"), body, QList<QWidget*>{cancel}, 460);
    auto chosen = std::make_shared<std::optional<EntityLinkTarget>>();
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->closeWith(std::nullopt); });
    QObject::connect(list, &QListWidget::itemClicked, dialog, [dialog, targets, chosen](QListWidgetItem* item) {
        const QVariant index = item->data(Qt::UserRole);
        // Headers carry no index, so a click on one is ignored and the picker stays open.
        if (!index.isValid()) return;
        *chosen = (*targets)[std::size_t(index.toInt())];
        dialog->closeWith(1);
    });
    search->setFocus();
    const auto result = co_await showTessarineDialog(context, dialog, true);
    // Cancel and dismissal both answer nothing, so the caller sees no difference between them.
    if (!result) co_return std::nullopt;
    co_return *chosen;
}

}  // namespace tessarine_studio
