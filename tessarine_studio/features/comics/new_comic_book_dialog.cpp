/*
 * Collects the data of a new comic book in a dialog, turns the inches typed into points, hands the
 * book to a write callback and gives back what that returns. The form is held jointly by the
 * signal handlers and the running create task, so it can outlast the dialog; a guarded pointer
 * tells the task whether the dialog is still there. On success the result is filled first and the
 * dialog closed second, because the waiting show call reads the result as soon as it sees the
 * close value. A failed write leaves the dialog open with its message.
 */
#include "features/comics/new_comic_book_dialog.h"

#include "features/comics/comic_book_provider.h"

#include "core/state/guarded.h"
#include "ui/components/dialogs/dialog_action_button.h"
#include "ui/components/dialogs/tessarine_dialog.h"
#include "ui/theme/tessarine_theme.h"

#include <QComboBox>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace tessarine_studio {

using tessarine_client::ComicBookDocument;
using tessarine_client::DateTime;
using tessarine_client::UuidValue;

namespace {

// Close value of a successful create; Cancel closes with no value instead.
constexpr int kCreated = 1;

// Sizes are in inches; an entry without a size leaves the fields as they are.
struct Preset {
    const char* label;
    std::optional<double> width;
    std::optional<double> height;
};

// The position here is also the combo box index: the preset handler looks entries up by it, and
// setCreating expects the custom entry at 3.
const Preset kPresets[] = {
    {"US Comic \u00b7 6.625 \u00d7 10.25 in", 6.625, 10.25},
    {"Manga \u00b7 5 \u00d7 7.5 in", 5.0, 7.5},
    {"European album \u00b7 8.27 \u00d7 11.69 in", 8.27, 11.69},
    {"Custom size", std::nullopt, std::nullopt},
};

std::optional<double> numberIn(const QLineEdit* field) {
    bool ok = false;
    const double value = field->text().trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

// Everything Create reads and shows.
struct Form {
    UuidValue projectId;
    NewComicBookDialog::Write write;
    NewComicBookDialog::Result result;
    // Plain pointers that own nothing: after a wait they may be used only once the dialog is known
    // to be alive.
    QLineEdit* title = nullptr;
    QComboBox* preset = nullptr;
    QLineEdit* width = nullptr;
    QLineEdit* height = nullptr;
    QLineEdit* bleed = nullptr;
    QLineEdit* safe = nullptr;
    QComboBox* direction = nullptr;
    QLabel* error = nullptr;
    DialogActionButton* create = nullptr;
    QAbstractButton* cancel = nullptr;
    bool creating = false;

    // Also called with the current value just to refresh the width and height fields, which are
    // open only when the custom size is chosen and no write is running.
    void setCreating(bool on) {
        creating = on;
        const bool custom = preset->currentIndex() == 3;
        for (QWidget* w : std::initializer_list<QWidget*>{preset, bleed, safe, direction, cancel}) w->setEnabled(!on);
        width->setEnabled(!on && custom);
        height->setEnabled(!on && custom);
        create->setEnabled(!on);
        create->setLoading(on);
    }
    void setError(const QString& text) {
        error->setText(text);
        error->setVisible(!text.isEmpty());
    }
};

// Both parameters are taken by value because the task outlives the click that started it.
QCoro::Task<void> runCreate(std::shared_ptr<Form> form, QPointer<TessarineDialog> dialog) {
    // The title field stays enabled during a write, so Return can arrive here again; this keeps it
    // from sending a second book.
    if (form->creating) co_return;
    const QString title = form->title->text().trimmed();
    const auto width = numberIn(form->width);
    const auto height = numberIn(form->height);
    const auto bleed = numberIn(form->bleed);
    const auto safe = numberIn(form->safe);
    // Width and height must be above zero, while bleed and safe margin may be exactly zero.
    if (title.isEmpty() || !width || !height || !bleed || !safe || *width <= 0 || *height <= 0 || *bleed < 0 ||
        *safe < 0) {
        form->setError(QStringLiteral("Enter a title and valid page dimensions."));
        co_return;
    }
    form->setCreating(true);
    form->setError(QString());
    ComicBookDocument document;
    document.title = title.toStdString();
    document.projectId = form->projectId;
    // The first preset, 6.625 by 10.25 in, becomes 477 by 738 pt; the default bleed of 0.125 in
    // becomes 9 pt.
    document.trimWidthPt = *width * 72;
    document.trimHeightPt = *height * 72;
    document.bleedPt = *bleed * 72;
    document.safeMarginPt = *safe * 72;
    // Takes the stored value behind the entry, such as "leftToRight", not the label shown.
    document.readingDirection = form->direction->currentData().toString().toStdString();
    document.createdAt = DateTime::now();
    try {
        auto writing = form->write(std::move(document));
        auto created = co_await std::move(writing);
        // With the dialog gone the form's widget pointers may dangle, so nothing more is touched,
        // though the write has already succeeded.
        if (!dialog) co_return;
        *form->result = std::move(created);
        form->setCreating(false);
        dialog->closeWith(kCreated);
        co_return;
    } catch (...) {
        if (dialog) form->setError(QStringLiteral("Could not create comic: ") + errorText(std::current_exception()));
    }
    // Reached only after a failure: the fields open again with their values kept, so Create can be
    // pressed once more.
    if (dialog) form->setCreating(false);
}

// The label and field get their parent later, when create adds the grid to the content's layout.
QLineEdit* dimension(QGridLayout* grid, int row, int column, const QString& label, const QString& value,
                     const QString& name) {
    auto* box = new QVBoxLayout;
    box->addWidget(new QLabel(label));
    auto* field = new QLineEdit(value);
    field->setObjectName(name);
    field->setAccessibleName(label);
    // Only a hint to on-screen keyboards; any text can still be typed, so numberIn has to check
    // it.
    field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    box->addWidget(field);
    grid->addLayout(box, row, column);
    return field;
}

}  // namespace

// Fifteen significant digits hide binary rounding, so 8.27 stays "8.27". A whole number such as 5
// prints as "5" and gets ".0"; exponent forms are left alone.
QString comicInchesText(double inches) {
    QString text = QString::number(inches, 'g', 15);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e'))) text += QStringLiteral(".0");
    return text;
}

// Returns the dialog without showing it. The result pointer must not be null, since a successful
// create writes through it.
TessarineDialog* NewComicBookDialog::create(UuidValue projectId, Write write, Result result) {
    auto form = std::make_shared<Form>();
    form->projectId = std::move(projectId);
    form->write = std::move(write);
    form->result = std::move(result);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new QLabel(QStringLiteral("Title")));
    form->title = new QLineEdit;
    form->title->setObjectName(QStringLiteral("comic-title"));
    form->title->setAccessibleName(QStringLiteral("Title"));
    column->addWidget(form->title);
    column->addWidget(new QLabel(QStringLiteral("Page size")));
    form->preset = new QComboBox;
    form->preset->setObjectName(QStringLiteral("comic-page-size"));
    form->preset->setAccessibleName(QStringLiteral("Page size"));
    for (const Preset& p : kPresets) form->preset->addItem(QString::fromUtf8(p.label));
    column->addWidget(form->preset);
    auto* grid = new QGridLayout;
    // Matches the first preset by hand: the combo box already stands on it, and the handler that
    // copies sizes is not connected yet.
    form->width = dimension(grid, 0, 0, QStringLiteral("Width (inches)"), comicInchesText(6.625),
                            QStringLiteral("comic-width"));
    form->height = dimension(grid, 0, 1, QStringLiteral("Height (inches)"), comicInchesText(10.25),
                             QStringLiteral("comic-height"));
    form->bleed = dimension(grid, 1, 0, QStringLiteral("Bleed (inches)"), QStringLiteral("0.125"),
                            QStringLiteral("comic-bleed"));
    form->safe = dimension(grid, 1, 1, QStringLiteral("Safe margin (inches)"), QStringLiteral("0.25"),
                           QStringLiteral("comic-safe-margin"));
    column->addLayout(grid);
    column->addWidget(new QLabel(QStringLiteral("Reading direction")));
    form->direction = new QComboBox;
    form->direction->setObjectName(QStringLiteral("comic-reading-direction"));
    form->direction->setAccessibleName(QStringLiteral("Reading direction"));
    form->direction->addItem(QStringLiteral("Left to right"), QStringLiteral("leftToRight"));
    form->direction->addItem(QStringLiteral("Right to left"), QStringLiteral("rightToLeft"));
    column->addWidget(form->direction);
    form->error = new QLabel;
    form->error->setObjectName(QStringLiteral("comic-dialog-error"));
    form->error->setWordWrap(true);
    form->error->setStyleSheet(QStringLiteral("color: %1;").arg(currentTheme().colorScheme.error.name()));
    form->error->hide();
    column->addWidget(form->error);

    // The dialog's constructor needs the buttons and their handlers need the dialog, so the
    // callbacks are empty here and the clicks are connected below.
    auto* cancel = TessarineDialog::actionButton(QStringLiteral("Cancel"), [] {}, false);
    form->create = TessarineDialog::actionButton(QStringLiteral("Create"), [] {});
    form->create->setObjectName(QStringLiteral("comic-create"));
    form->cancel = cancel;
    auto* dialog = new TessarineDialog(QStringLiteral("New Comic Book"), content,
                                       QList<QWidget*>{cancel, TessarineDialog::actionGap(), form->create}, kWidth);
    QPointer<TessarineDialog> guard(dialog);
    // Going from Manga to the custom size keeps 5.0 and 7.5 as a starting point and merely unlocks
    // the fields.
    QObject::connect(form->preset, &QComboBox::currentIndexChanged, dialog, [form](int index) {
        const Preset& p = kPresets[index];
        if (p.width) form->width->setText(comicInchesText(*p.width));
        if (p.height) form->height->setText(comicInchesText(*p.height));
        form->setCreating(form->creating);
    });
    auto create = [form, guard] { launch(QStringLiteral("NewComicBookDialog"), runCreate(form, guard)); };
    QObject::connect(cancel, &QAbstractButton::clicked, dialog, [dialog, form] {
        if (!form->creating) dialog->closeWith(std::nullopt);
    });
    QObject::connect(form->create, &QAbstractButton::clicked, dialog, create);
    QObject::connect(form->title, &QLineEdit::returnPressed, dialog, create);
    // Must follow the assignment of every widget pointer, because setCreating uses them unchecked.
    form->setCreating(false);
    QPointer<QLineEdit> title(form->title);
    // Focus waits for the next turn of the event loop, which gives the caller time to show the
    // dialog.
    QTimer::singleShot(0, title, [title] {
        if (title) title->setFocus(Qt::OtherFocusReason);
    });
    return dialog;
}

QCoro::Task<std::optional<ComicBookDocument>> NewComicBookDialog::show(QWidget* context, ProviderContainer& container,
                                                                       UuidValue projectId) {
    // The write callback keeps this plain pointer, so the container must outlive any write started
    // from the dialog.
    ProviderContainer* scope = &container;
    Write write = [scope](ComicBookDocument document) {
        return ComicBookActions::createDocument(*scope, std::move(document));
    };
    auto result = std::make_shared<std::optional<ComicBookDocument>>();
    auto shown = showTessarineDialog(context, create(std::move(projectId), std::move(write), result), true);
    const auto closed = co_await std::move(shown);
    if (closed != kCreated) co_return std::nullopt;
    co_return *result;
}

}  // namespace tessarine_studio
