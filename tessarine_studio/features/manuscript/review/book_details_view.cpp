/*
 * Draws a book's tab and redraws it from scratch whenever the loaded project changes. The tab
 * builder puts a binding on a host widget; each run looks the book up by id, clears the host and
 * adds a new view or a short message. The view lays out everything in its constructor from its own
 * copy of the book and has no way to refresh, so new data reaches the screen only through a new
 * view. Header buttons call the flows they are handed, and the cover flows are commands found in
 * the registries. The role helpers stand apart from this path and map a collaborator's role to a
 * colour, label and icon.
 */
#include "features/manuscript/review/book_details_view.h"

#include "features/manuscript/review/review_actions.h"
#include "features/manuscript/review/review_models.h"
#include "features/manuscript/review/sharing_section.h"

#include "core/providers/project_providers.h"
#include "core/registry/cover_commands.h"
#include "core/state/guarded.h"
#include "core/registry/tab_content.h"
#include "core/state/provider_container.h"
#include "core/state/widget_binding.h"
#include "ui/components/book_cover_image.h"
#include "ui/components/material_icon.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tessarine_studio {

namespace tc = tessarine_client;

namespace {

// The same ink is written out as rgba(38,41,77,…) in the style sheets below (0x26 = 38, 0x29 = 41,
// 0x4D = 77), so a change here has to be made there too.
const QColor kBookInk(0x26, 0x29, 0x4D);

// An empty family keeps the label's own font and only changes size and weight. The text is shown
// as plain text, so markup in a title or description appears literally instead of being rendered.
// The style sheet sets the colour alone, which leaves the font set here in force.
QLabel* bookLabel(const QString& text, QWidget* parent, int px, bool bold = false, const QString& family = {},
                  bool italic = false) {
    auto* l = new QLabel(text, parent);
    l->setWordWrap(true);
    l->setTextFormat(Qt::PlainText);
    QFont f = family.isEmpty() ? l->font() : QFont(family);
    f.setPixelSize(px);
    f.setBold(bold);
    f.setItalic(italic);
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("color: %1;").arg(kBookInk.name()));
    return l;
}

QWidget* statCard(const QString& label, int value, QWidget* parent) {
    auto* card = new QWidget(parent);
    card->setObjectName(QStringLiteral("bookStat"));
    // The attribute makes the card paint its style-sheet background, and the id selector keeps the
    // border and rounding off the labels inside it.
    card->setAttribute(Qt::WA_StyledBackground, true);
    card->setStyleSheet(QStringLiteral(
        "QWidget#bookStat { background: white; border: 1px solid rgba(38,41,77,30); border-radius: 14px; }"));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(20, 14, 20, 14);
    QLabel* number = bookLabel(QString::number(value), card, 28, true);
    number->setObjectName(QStringLiteral("bookStatValue"));
    column->addWidget(number);
    column->addWidget(bookLabel(label, card, 13));
    return card;
}

QPushButton* headerButton(const QString& icon, const QString& text, QWidget* parent) {
    auto* b = new QPushButton(materialIcon(icon, 16, kBookInk), text, parent);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

}  // namespace

// The switch has no default, so a compiler can warn when a role is added. The viewer case leaves
// the switch, and a value outside the enum ends at the same grey. The label and icon functions
// below follow the same pattern, so the three agree on that fallback.
QColor bookCollaboratorRoleColor(tc::BookCollaboratorRole role) {
    switch (role) {
        case tc::BookCollaboratorRole::owner:
            return QColor::fromRgba(0xFF6366F1);
        case tc::BookCollaboratorRole::coAuthor:
            return QColor::fromRgba(0xFF3B82F6);
        case tc::BookCollaboratorRole::editor:
            return QColor::fromRgba(0xFF5C8A64);
        case tc::BookCollaboratorRole::viewer:
            break;
    }
    return QColor::fromRgba(0xFF9698B4);
}

QString bookCollaboratorRoleLabel(tc::BookCollaboratorRole role) {
    switch (role) {
        case tc::BookCollaboratorRole::owner:
            return QStringLiteral("Owner");
        case tc::BookCollaboratorRole::coAuthor:
            return QStringLiteral("Co-Author");
        case tc::BookCollaboratorRole::editor:
            return QStringLiteral("Editor");
        case tc::BookCollaboratorRole::viewer:
            break;
    }
    return QStringLiteral("Viewer");
}

QString bookCollaboratorRoleIcon(tc::BookCollaboratorRole role) {
    switch (role) {
        case tc::BookCollaboratorRole::owner:
            return QStringLiteral("stars");
        case tc::BookCollaboratorRole::coAuthor:
            return QStringLiteral("edit_note");
        case tc::BookCollaboratorRole::editor:
            return QStringLiteral("rate_review");
        case tc::BookCollaboratorRole::viewer:
            break;
    }
    return QStringLiteral("visibility");
}

// A null container leaves out the sharing section and nothing else. The book is held by value and
// copied into each button's handler, so the view does not depend on the project data it came from.
BookDetailsView::BookDetailsView(ProviderContainer* container, tc::Book book, BookDetailsActions actions,
                                 QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("bookDetailsView"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    // The page follows the viewport's width, which lets the wrapping labels break their lines
    // instead of widening the page.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* page = new QWidget(scroll);
    page->setObjectName(QStringLiteral("bookDetailsPage"));
    page->setStyleSheet(QStringLiteral("QWidget#bookDetailsPage { background: #F7F5F0; }"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(32, 32, 32, 32);
    column->setSpacing(20);

    auto* top = new QHBoxLayout;
    top->setSpacing(28);
    const std::optional<QString> coverPath =
        book.frontCoverPath ? std::optional<QString>(QString::fromStdString(*book.frontCoverPath)) : std::nullopt;
    auto* cover = new BookCoverImage(coverPath, BookCoverSide::front, page);
    cover->setObjectName(QStringLiteral("bookCover"));
    cover->setFixedSize(150, 210);
    auto* shadow = new QGraphicsDropShadowEffect(cover);
    shadow->setBlurRadius(18);
    shadow->setOffset(0, 6);
    shadow->setColor(QColor(0, 0, 0, 60));
    // The cover takes ownership of the effect.
    cover->setGraphicsEffect(shadow);
    top->addWidget(cover, 0, Qt::AlignTop);
    auto* header = new QVBoxLayout;
    header->setSpacing(10);
    auto* titleRow = new QHBoxLayout;
    QLabel* title = bookLabel(QString::fromStdString(book.title), page, 30, true, QStringLiteral("Plus Jakarta Sans"));
    title->setObjectName(QStringLiteral("bookTitle"));
    titleRow->addWidget(title, 1);
    // One row of the button table. `enabled` is worked out once while the view is built, which is
    // enough because a changed book gets a new view.
    struct HeaderButton {
        const char* icon;
        const char* text;
        const char* name;
        std::function<void(QWidget*, const tc::Book&)> run;
        bool enabled;
    };
    // Preview needs both its flow and a stored print cover: with both cover flows given but no
    // printCoverJson, "Design cover" is enabled and "Preview cover" is not.
    const std::vector<HeaderButton> buttons{
        {"palette", "Design cover", "designCover", actions.designCover, bool(actions.designCover)},
        {"preview", "Preview cover", "previewCover", actions.previewCover,
         actions.previewCover && book.printCoverJson.has_value()},
        {"person_add", "Share", "shareBook", actions.share, bool(actions.share)},
        {"edit", "Edit", "editBook", actions.edit, bool(actions.edit)},
    };
    for (const HeaderButton& entry : buttons) {
        QPushButton* b = headerButton(QString::fromLatin1(entry.icon), QString::fromLatin1(entry.text), page);
        b->setObjectName(QString::fromLatin1(entry.name));
        b->setEnabled(entry.enabled);
        // The table is gone once the constructor returns, so the handler keeps its own copy of the
        // flow and not a reference to the entry.
        auto run = entry.run;
        connect(b, &QPushButton::clicked, this, [this, run, book] {
            if (run) run(this, book);
        });
        titleRow->addWidget(b, 0, Qt::AlignTop);
    }
    header->addLayout(titleRow);
    // Trimming comes before the emptiness test, so a subtitle of spaces alone adds no row.
    const QString subtitle = book.subtitle ? QString::fromStdString(*book.subtitle).trimmed() : QString();
    if (!subtitle.isEmpty())
        header->addWidget(bookLabel(subtitle, page, 16, false, QStringLiteral("Merriweather"), true));
    auto* chips = new QHBoxLayout;
    chips->setSpacing(8);
    for (const DetailChip& chip : bookDetailChips(book)) {
        auto* c = new QLabel(page);
        c->setObjectName(QStringLiteral("bookChip"));
        c->setText(chip.text);
        c->setStyleSheet(
            QStringLiteral(
                "QLabel { color: %1; background: white; border: 1px solid rgba(38,41,77,40); border-radius: 11px;"
                " padding: 3px 10px; }")
                .arg(kBookInk.name()));
        chips->addWidget(c);
    }
    chips->addStretch(1);
    header->addLayout(chips);
    header->addStretch(1);
    top->addLayout(header, 1);
    column->addLayout(top);

    const BookCounts counts = bookCounts(book);
    auto* stats = new QHBoxLayout;
    stats->setSpacing(16);
    stats->addWidget(statCard(QStringLiteral("Drafts"), counts.drafts, page));
    stats->addWidget(statCard(QStringLiteral("Chapters"), counts.chapters, page));
    stats->addWidget(statCard(QStringLiteral("Scenes"), counts.scenes, page));
    stats->addStretch(1);
    column->addLayout(stats);

    // As with the subtitle, a blank description counts as none, and then the heading is left out
    // along with the text.
    const QString description = book.description ? QString::fromStdString(*book.description).trimmed() : QString();
    if (!description.isEmpty()) {
        QLabel* section = bookLabel(QStringLiteral("DESCRIPTION"), page, 12, true);
        // This replaces the whole style sheet that bookLabel set, so the colour has to be given
        // again here, in a fainter ink.
        section->setStyleSheet(QStringLiteral("color: rgba(38,41,77,150); letter-spacing: 1px;"));
        column->addWidget(section);
        QLabel* text = bookLabel(description, page, 15, false, QStringLiteral("Merriweather"));
        text->setObjectName(QStringLiteral("bookDescription"));
        column->addWidget(text);
    }

    // Who the book is shared with, and the invitation of more.
    if (container) column->addWidget(new SharingSection(*container, book, page));
    column->addStretch(1);
    // The page goes into the scroll area after its layout has been filled; QScrollArea requires
    // the layout to be in place before setWidget. The scroll area owns the page from here on.
    scroll->setWidget(page);
    outer->addWidget(scroll);
}

namespace {

// The cover buttons run the covers feature's flows, when it is there.
BookDetailsActions coverActions(ProviderContainer& container) {
    // A command that is not registered leaves its flow empty, and the view turns that into a
    // disabled button. The flows keep a pointer to the container, which therefore has to outlive
    // the view.
    BookDetailsActions actions;
    ProviderContainer* c = &container;
    if (registries(container).has(commands::designProseCover))
        actions.designCover = [c](QWidget* context, const tc::Book& book) {
            // The command is looked up again at each click instead of being kept from the time the
            // view was built, and a lookup that finds nothing does nothing.
            const auto* run = registries(*c).command(commands::designProseCover);
            // The window, not this view: the view is rebuilt whenever the project reloads.
            QWidget* window = context ? context->window() : nullptr;
            if (run) launch(QStringLiteral("BookDetailsView"), (*run)(window, *c, book));
        };
    if (registries(container).has(commands::previewProseCover))
        actions.previewCover = [c](QWidget* context, const tc::Book& book) {
            const auto* run = registries(*c).command(commands::previewProseCover);
            // The window is passed for the same reason as in the design flow above.
            QWidget* window = context ? context->window() : nullptr;
            if (run) launch(QStringLiteral("BookDetailsView"), (*run)(window, *c, book));
        };
    return actions;
}

}  // namespace

// The host stays for the life of the tab while its content is replaced on each run of the binding.
// The binding is created with the host as its first argument and is not kept here.
TabContent buildBookDetailsTab(ProviderContainer& container, const TabContentRequest& request) {
    auto* host = new QWidget;
    host->setObjectName(QStringLiteral("bookTab"));
    auto* layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    // Both sides of the comparison are lower-cased, so an id written "3FA8" in the tab still
    // matches a book whose id prints as "3fa8".
    const QString targetId = request.targetId.toLower();
    ProviderContainer* c = &container;
    new WidgetBinding(host, container, [host, layout, targetId, c](ConsumerRef& ref) {
        // Watching, not just reading, is what makes this function run again when the project is
        // reloaded.
        const auto project = ref.watch(initialLoadProvider);
        const auto* loaded = project.valueOrNull();
        std::optional<tc::Book> book;
        // Two levels can be empty: a null `loaded` means there is no value yet, while a value that
        // holds no project, or a project without books, simply finds no book.
        if (loaded && *loaded && (*loaded)->books)
            for (const auto& b : *(*loaded)->books)
                if (QString::fromStdString(b.id.toString()).toLower() == targetId) book = b;
        // takeAt gives up the layout item but not the widget it refers to, so both are disposed
        // of. The widget goes through deleteLater because a handler of the old view may still be
        // running.
        while (QLayoutItem* item = layout->takeAt(0)) {
            if (QWidget* w = item->widget()) w->deleteLater();
            delete item;
        }
        if (!book) {
            // No value yet reads as "Loading…"; a value without this book reads as "Book not
            // found."
            auto* label = new QLabel(loaded ? QStringLiteral("Book not found.") : QStringLiteral("Loading…"), host);
            label->setAlignment(Qt::AlignCenter);
            layout->addWidget(label);
            return;
        }
        BookDetailsActions actions = coverActions(*c);
        actions.share = [c](QWidget* context, const tc::Book& shared) {
            // The dialog gets the window as its context, since the view passed in may be replaced
            // while the dialog is open.
            launch(QStringLiteral("BookDetailsView"), InviteCollaboratorDialog::show(context->window(), *c, shared));
        };
        layout->addWidget(new BookDetailsView(c, *book, std::move(actions), host));
    });
    // The tab has no editor handle, so the workspace is given nothing to flush for it.
    return TabContent{host, nullptr};
}

}  // namespace tessarine_studio
