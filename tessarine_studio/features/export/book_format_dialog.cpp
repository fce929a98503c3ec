/*
 * Lets the user pick a saved formatting theme, or the built-in default, for one book. A binding on
 * bookFormatsProvider copies the list into formats_ and calls renderList(), so the rows are
 * rebuilt when the provider changes. The radio buttons write to selected_, and assign() sends that
 * value to ProjectActions. create() wraps this widget in a TessarineDialog, which frame() finds
 * again when it is time to close. The coroutines keep a QPointer to the dialog and check it after
 * waiting, since it may be gone by then.
 */
#include "features/export/book_format_dialog.h"
#include "ui/components/menu_text.h"

#include "features/export/format_builder_screen.h"
#include "features/export/shared_formats_gallery.h"
#include "features/structure/project_actions.h"

#include "core/providers/book_formats_provider.h"
#include "core/state/guarded.h"
#include "core/state/provider_container.h"
#include "core/state/widget_binding.h"
#include "ui/components/dialogs/confirm_delete_dialog.h"
#include "ui/components/dialogs/dialog_action_button.h"
#include "ui/components/dialogs/tessarine_dialog.h"
#include "ui/components/material_icon.h"
#include "ui/components/shell_message.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace tessarine_studio::export_screens {

using tessarine_client::BookFormat;
using tessarine_client::UuidValue;

namespace {

// A longer list scrolls inside its area instead of stretching the dialog.
constexpr int kListMaxHeight = 320;

// No id becomes an empty text, which stands for the default choice. The default radio carries that
// empty text as its property, so a book without a format matches it with the same comparison that
// saved themes use.
QString formatIdText(const std::optional<UuidValue>& id) {
    return id ? QString::fromStdString(id->toString()) : QString();
}

}  // namespace

// The parameter has been moved from by the time the starting choice is read, so it comes from
// book_; that member must therefore be declared before selected_.
BookFormatDialog::BookFormatDialog(ProviderContainer& container, tessarine_client::Book book, QWidget* context)
    : container_(container), book_(std::move(book)), context_(context), selected_(book_.formatId) {
    setObjectName(QStringLiteral("bookFormatDialogContent"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(12);
    auto* buttons = new QHBoxLayout;
    newTheme_ = new DialogActionButton(QStringLiteral("New theme…"), DialogActionButton::Kind::secondary, this);
    browse_ = new DialogActionButton(QStringLiteral("Browse shared…"), DialogActionButton::Kind::secondary, this);
    buttons->addWidget(newTheme_);
    buttons->addWidget(browse_);
    buttons->addStretch(1);
    col->addLayout(buttons);
    listArea_ = new QScrollArea(this);
    listArea_->setFrameShape(QFrame::NoFrame);
    listArea_->setWidgetResizable(true);
    listArea_->setMaximumHeight(kListMaxHeight);
    list_ = new QWidget;
    listLayout_ = new QVBoxLayout(list_);
    listLayout_->setContentsMargins(0, 0, 0, 0);
    listLayout_->setSpacing(2);
    listArea_->setWidget(list_);
    col->addWidget(listArea_);
    group_ = new QButtonGroup(this);
    group_->setExclusive(true);

    // These two are made here so that their clicks reach this widget, but they are not put in its
    // layout: create() hands them to the surrounding dialog as its actions.
    cancelButton_ = TessarineDialog::actionButton(QStringLiteral("Cancel"), nullptr, false);
    assignButton_ = TessarineDialog::actionButton(QStringLiteral("Assign to book"), nullptr, true);
    connect(cancelButton_, &QPushButton::clicked, this, [this] {
        // Cancelling closes with no value, while a successful assign() closes with 1, so the two
        // outcomes can be told apart.
        if (auto* f = frame()) f->closeWith(std::nullopt);
    });
    connect(assignButton_, &QPushButton::clicked, this,
            [this] { launch(QStringLiteral("BookFormatDialog.assign"), assign()); });
    connect(newTheme_, &QPushButton::clicked, this,
            [this] { launch(QStringLiteral("FormatBuilderScreen"), FormatBuilderScreen::show(host(), container_)); });
    connect(browse_, &QPushButton::clicked, this,
            [this] { launch(QStringLiteral("SharedFormatsGallery"), SharedFormatsGallery::show(host(), container_)); });
    // Keep the binding last: its callback runs renderList(), which uses the list layout, the
    // button group and, through renderBusy(), both action buttons.
    new WidgetBinding(this, container_, [this](ConsumerRef& ref) {
        formats_ = ref.watch(bookFormatsProvider);
        renderList();
    });
}

QWidget* BookFormatDialog::host() const { return context_ ? context_.data() : window(); }

// Walks up the parents to the surrounding dialog. The result is null while this widget has not
// been placed in one, so callers check it.
TessarineDialog* BookFormatDialog::frame() const {
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* d = qobject_cast<TessarineDialog*>(w)) return d;
    return nullptr;
}

QList<QRadioButton*> BookFormatDialog::choices() const {
    QList<QRadioButton*> out;
    for (auto* b : group_->buttons())
        if (auto* r = qobject_cast<QRadioButton*>(b)) out << r;
    return out;
}

// The tooltip is part of the key: a row's two buttons carry the same formatId and differ only in
// "Edit" and "Delete". Changing a tooltip therefore changes what this finds; no match gives null.
QAbstractButton* BookFormatDialog::rowButton(const UuidValue& formatId, const QString& tooltip) const {
    for (auto* b : list_->findChildren<QToolButton*>())
        if (b->property("formatId").toString() == formatIdText(formatId) && b->toolTip() == tooltip) return b;
    return nullptr;
}

void BookFormatDialog::choose(std::optional<UuidValue> formatId) {
    selected_ = std::move(formatId);
    for (auto* r : choices()) {
        // selected_ is already set, so the radio being checked need not report back through its
        // toggled handler.
        const QSignalBlocker block(r);
        r->setChecked(r->property("formatId").toString() == formatIdText(selected_));
    }
}

// Rebuilds all rows from formats_ and selected_. The choice outlives the rebuild because it is
// kept in selected_, not in the buttons.
void BookFormatDialog::renderList() {
    // Rows are deleted later, so their radios must leave the group now; otherwise choices() would
    // still return them. The loop runs over a copy of the button list, so removing while iterating
    // is fine.
    for (auto* b : group_->buttons()) group_->removeButton(b);
    while (QLayoutItem* item = listLayout_->takeAt(0)) {
        // Out of the list at once: finders must not meet the old rows before they are deleted.
        if (QWidget* w = item->widget()) {
            w->hide();
            w->setParent(nullptr);
            // Deferred because the rebuild may be reached while one of these widgets is still
            // handling its own signal.
            w->deleteLater();
        }
        // takeAt() hands over the layout item, so it is deleted here. The closing stretch has no
        // widget and needs only this.
        delete item;
    }
    emptyNote_ = nullptr;
    const auto addChoice = [&](const QString& label, const std::optional<UuidValue>& id, QWidget* parent) {
        auto* radio = new QRadioButton(menuText(label), parent);
        radio->setObjectName(QStringLiteral("themeChoice"));
        radio->setProperty("formatId", formatIdText(id));
        // Checked before toggled is connected, so filling the list does not write to selected_. If
        // selected_ matches no row, no radio is checked and selected_ keeps its value.
        radio->setChecked(formatIdText(id) == formatIdText(selected_));
        group_->addButton(radio);
        connect(radio, &QRadioButton::toggled, this, [this, id](bool on) {
            // Only the radio being switched on counts. The one losing its check also emits
            // toggled, and acting on that could overwrite the new choice.
            if (on) selected_ = id;
        });
        return radio;
    };
    listLayout_->addWidget(addChoice(QStringLiteral("Default (built-in preset at export)"), std::nullopt, list_));
    const QColor ink = palette().color(QPalette::WindowText);
    for (const BookFormat& format : formats_) {
        auto* row = new QWidget(list_);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->addWidget(addChoice(QString::fromStdString(format.name), format.id, row), 1);
        const auto tool = [&](const QString& icon, const QString& tip) {
            auto* b = new QToolButton(row);
            b->setIcon(materialIcon(icon, 18, ink));
            b->setAutoRaise(true);
            b->setToolTip(tip);
            b->setProperty("formatId", formatIdText(format.id));
            line->addWidget(b);
            return b;
        };
        // The handlers hold their own copy of the format, since formats_ is replaced whenever the
        // binding runs again.
        connect(tool(QStringLiteral("edit"), QStringLiteral("Edit")), &QToolButton::clicked, this, [this, format] {
            launch(QStringLiteral("FormatBuilderScreen"), FormatBuilderScreen::show(host(), container_, format));
        });
        connect(tool(QStringLiteral("delete"), QStringLiteral("Delete")), &QToolButton::clicked, this,
                [this, format] { launch(QStringLiteral("BookFormatDialog.delete"), deleteFormat(format)); });
        listLayout_->addWidget(row);
    }
    if (formats_.empty()) {
        emptyNote_ = new QLabel(
            QStringLiteral(
                "No saved themes yet. Create one with \"New theme…\" or save a copy from the shared gallery."),
            list_);
        emptyNote_->setObjectName(QStringLiteral("noThemesNote"));
        emptyNote_->setWordWrap(true);
        emptyNote_->setContentsMargins(4, 8, 4, 0);
        listLayout_->addWidget(emptyNote_);
    }
    listLayout_->addStretch(1);
    renderBusy();
}

void BookFormatDialog::renderBusy() {
    assignButton_->setEnabled(!busy_);
    cancelButton_->setEnabled(!busy_);
}

// Saves the choice and closes on success. On failure the dialog stays open with the choice intact,
// so the user can try again.
QCoro::Task<void> BookFormatDialog::assign() {
    // busy_ is set before the first wait, so a second click during the save ends here.
    if (busy_) co_return;
    const QPointer<BookFormatDialog> self(this);
    busy_ = true;
    renderBusy();
    QString failure;
    try {
        co_await ProjectActions::assignBookFormat(container_, book_.id, selected_);
    } catch (...) {
        failure = errorText(std::current_exception());
    }
    // The dialog may have been destroyed during the wait; from here on members are used, so stop
    // if it has.
    if (!self) co_return;
    if (failure.isEmpty()) {
        // busy_ stays set on success, so the buttons remain disabled while the dialog closes.
        if (auto* f = frame()) f->closeWith(1);
        co_return;
    }
    showShellMessage(host(), QStringLiteral("Failed to assign: ") + failure);
    busy_ = false;
    renderBusy();
}

// The format is taken by value: the row whose button started this may be deleted during the wait,
// and its copy with it.
QCoro::Task<void> BookFormatDialog::deleteFormat(BookFormat format) {
    const QPointer<BookFormatDialog> self(this);
    ProviderContainer& container = container_;
    const UuidValue id = format.id;
    // Captures the container and the id instead of this, so the removal does not depend on the
    // dialog still existing.
    auto remove = std::function<QCoro::Task<void>()>([&container, id]() -> QCoro::Task<void> {
        co_await container.read(bookFormatsProvider.notifier()).remove(id);
    });
    const QString title = QStringLiteral("Delete formatting theme?");
    const QString text = QStringLiteral("\"%1\" will be permanently removed.").arg(QString::fromStdString(format.name));
    QWidget* context = host();
    bool deleted = false;
    try {
        deleted = co_await ConfirmDeleteDialog::run(context, remove, title, text);
    } catch (...) {
        // A failed delete says nothing: the list stays as it was, and so does the choice.
    }
    if (!self || !deleted) co_return;
    // Only a chosen theme that was deleted falls back to the default. This works whether the list
    // is rebuilt before or after: choose() checks the radio present now, and a later renderList()
    // reads selected_.
    if (selected_ && *selected_ == id) choose(std::nullopt);
}

TessarineDialog* BookFormatDialog::create(ProviderContainer& container, tessarine_client::Book book, QWidget* context) {
    // The title must be built first, because the next line moves the book away.
    const QString title = QStringLiteral("Formatting Theme — ") + QString::fromStdString(book.title);
    auto* content = new BookFormatDialog(container, std::move(book), context);
    auto* dialog = new TessarineDialog(
        title, content,
        QList<QWidget*>{content->cancelButton(), TessarineDialog::actionGap(12), content->assignButton()}, 520);
    dialog->setObjectName(QStringLiteral("bookFormatDialog"));
    return dialog;
}

QCoro::Task<void> BookFormatDialog::show(QWidget* context, ProviderContainer& container, tessarine_client::Book book) {
    co_await showTessarineDialog(context, create(container, std::move(book), context), true);
}

}  // namespace tessarine_studio::export_screens
