/*
 * Builds two modal forms and hands back a book record through a coroutine. Each form keeps its
 * outcome in a shared optional that a button handler fills before it closes the dialog; the
 * function reads it once the dialog has ended, so a cancelled form yields none. The new-book form
 * also waits for the server while it is open, and therefore tracks a busy flag and guards against
 * the dialog vanishing. The settings form only computes a changed copy and leaves saving to its
 * caller.
 */
#include "features/picture_books/picture_book_dialogs.h"

#include "features/picture_books/picture_book_actions.h"
#include "features/picture_books/picture_book_forms.h"

#include "core/state/guarded.h"
#include "ui/components/dialogs/tessarine_dialog.h"

#include <QComboBox>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include <memory>

namespace tessarine_studio {

using tessarine_client::PictureBookDocument;
using tessarine_client::UuidValue;

namespace {

// The label is given to the edit itself as its accessible name, because the visible QLabel above
// it is a separate widget with no buddy link. The edit has no parent until a layout takes it.
QLineEdit* field(const QString& label, const QString& text, const QString& objectName) {
    auto* edit = new QLineEdit(text);
    edit->setObjectName(objectName);
    edit->setAccessibleName(label);
    TessarineDialog::inputDecoration(label).applyTo(edit);
    return edit;
}

// A labelled field for inches: decimal-number input.
QWidget* dimension(const QString& label, QLineEdit* edit) {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new QLabel(label));
    // This is only a hint to input methods and does not restrict what can be typed or pasted; the
    // text is parsed when the form is submitted.
    edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    column->addWidget(edit);
    return box;
}

// Hidden from the start, so it takes no room in the column until a handler sets a text and shows
// it.
QLabel* errorLine() {
    auto* error = new QLabel;
    error->setObjectName(QStringLiteral("error"));
    error->setWordWrap(true);
    error->setStyleSheet(QStringLiteral("color:#B3261E;"));
    error->hide();
    return error;
}

}  // namespace

QCoro::Task<std::optional<PictureBookDocument>> showNewPictureBookDialog(QWidget* context, ProviderContainer& container,
                                                                         UuidValue projectId) {
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new QLabel(QStringLiteral("Title")));
    auto* title = field(QStringLiteral("Title"), QString(), QStringLiteral("title"));
    column->addWidget(title);
    column->addSpacing(12);
    column->addWidget(new QLabel(QStringLiteral("Page size")));
    auto* preset = new QComboBox;
    preset->setObjectName(QStringLiteral("pageSize"));
    preset->setAccessibleName(QStringLiteral("Page size"));
    // Items go in table order, so the combo's index serves both as an index into the presets and
    // as a `PictureBookPreset` value in the handlers below.
    for (const auto& info : pictureBookPresets()) preset->addItem(QString::fromUtf8(info.label));
    column->addWidget(preset);
    column->addSpacing(12);
    // The two 8s match the square preset, which is the one selected at first, as a combo box
    // selects the first item added to it.
    auto* width = field(QStringLiteral("Width (inches)"), QStringLiteral("8"), QStringLiteral("width"));
    auto* height = field(QStringLiteral("Height (inches)"), QStringLiteral("8"), QStringLiteral("height"));
    auto* bleed = field(QStringLiteral("Bleed (inches)"), QStringLiteral("0.125"), QStringLiteral("bleed"));
    auto* margin = field(QStringLiteral("Safe margin (inches)"), QStringLiteral("0.5"), QStringLiteral("safeMargin"));
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->addWidget(dimension(QStringLiteral("Width (inches)"), width), 0, 0);
    grid->addWidget(dimension(QStringLiteral("Height (inches)"), height), 0, 1);
    grid->addWidget(dimension(QStringLiteral("Bleed (inches)"), bleed), 1, 0);
    grid->addWidget(dimension(QStringLiteral("Safe margin (inches)"), margin), 1, 1);
    column->addLayout(grid);
    auto* error = errorLine();
    column->addWidget(error);

    auto* cancel = new DialogActionButton(QStringLiteral("Cancel"), DialogActionButton::Kind::secondary);
    auto* create = new DialogActionButton(QStringLiteral("Create"), DialogActionButton::Kind::primary);
    auto* dialog = new TessarineDialog(QStringLiteral("New Picture Book"), body,
                                       QList<QWidget*>{cancel, TessarineDialog::actionGap(12), create}, 460);
    // The result and the busy flag are shared because the handlers and the running request each
    // hold them, and the request can outlast both the dialog and this coroutine.
    auto result = std::make_shared<std::optional<PictureBookDocument>>();
    auto busy = std::make_shared<bool>(false);
    // Becomes null when the dialog is destroyed; the request tests it after its wait before it
    // touches any widget.
    QPointer<TessarineDialog> guard(dialog);

    // Works out the state of every control from the preset and the busy flag, so it must run after
    // either changes. Width and height are open to typing only for the custom size. The captured
    // copies are pointers, so each call sees current values.
    auto applyEnabled = [=] {
        const bool custom = preset->currentIndex() == static_cast<int>(PictureBookPreset::custom);
        preset->setEnabled(!*busy);
        width->setEnabled(custom && !*busy);
        height->setEnabled(custom && !*busy);
        bleed->setEnabled(!*busy);
        margin->setEnabled(!*busy);
        cancel->setEnabled(!*busy);
        create->setEnabled(!*busy);
        create->setLoading(*busy);
    };
    // `activated` fires for a choice by the user, not for an index set in code. A preset
    // overwrites both sizes, so US Letter writes "8.5" and "11"; the custom entry has no sizes and
    // leaves the last ones as a starting point.
    QObject::connect(preset, &QComboBox::activated, dialog, [=](int index) {
        const auto& info = pictureBookPresets()[static_cast<std::size_t>(index)];
        if (info.widthInches) width->setText(QString::fromStdString(formatInches(*info.widthInches)));
        if (info.heightInches) height->setText(QString::fromStdString(formatInches(*info.heightInches)));
        applyEnabled();
    });
    auto handleCreate = [=, &container] {
        // Return in the title field also leads here and does not go through the disabled button,
        // so this test is what stops a second request.
        if (*busy) return;
        const auto check = checkNewPictureBook(
            projectId,
            {title->text().toStdString(), width->text().toStdString(), height->text().toStdString(),
             bleed->text().toStdString(), margin->text().toStdString()},
            tessarine_client::DateTime::now());
        if (check.blankTitle) return;
        // The dialog stays open with its entries, and the busy flag has not been set yet, so
        // another attempt can follow directly.
        if (!check.document) {
            error->setText(QString::fromStdString(check.error));
            error->show();
            return;
        }
        *busy = true;
        applyEnabled();
        // The lambda captures nothing and takes all it needs as parameters: those are kept in the
        // coroutine's frame, while captures would go with the lambda object at the first
        // suspension. The container is still a reference and must outlive the request.
        launch(QStringLiteral("NewPictureBookDialog"),
               [](ProviderContainer& container, PictureBookDocument document, QPointer<TessarineDialog> guard,
                  std::shared_ptr<std::optional<PictureBookDocument>> result, std::shared_ptr<bool> busy,
                  QLabel* error, std::function<void()> applyEnabled) -> QCoro::Task<void> {
                   try {
                       PictureBookDocument created = co_await PictureBookActions::createDocument(container, document);
                       // With the dialog gone its error label and controls are gone too, so the
                       // task ends without using them.
                       if (!guard) co_return;
                       *result = std::move(created);
                       // Closing lets the waiting function go on and read the result, so the
                       // result is stored first. The controls stay disabled, as the form is
                       // finished.
                       guard->closeWith(1);
                       co_return;
                   } catch (...) {
                       if (guard) {
                           error->setText(QStringLiteral("Could not create picture book: ") +
                                          errorText(std::current_exception()));
                           error->show();
                       }
                   }
                   // Reached only after a failure: the form is opened again with its message and
                   // entries in place.
                   if (!guard) co_return;
                   *busy = false;
                   applyEnabled();
               }(container, *check.document, guard, result, busy, error, applyEnabled));
    };
    // The dialog is the connection's context object, so the handler is disconnected when the
    // dialog is destroyed.
    QObject::connect(create, &QPushButton::clicked, dialog, handleCreate);
    QObject::connect(title, &QLineEdit::returnPressed, dialog, handleCreate);
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->closeWith(std::nullopt); });
    // Run once by hand, because selecting the first preset in code did not trigger the handler; it
    // locks width and height for the square preset.
    applyEnabled();
    title->setFocus();
    co_await showTessarineDialog(context, dialog, true);
    co_return *result;
}

// The document is taken by value, so the coroutine has its own copy while the dialog is open and
// later edits to the caller's book do not reach it.
QCoro::Task<std::optional<PictureBookDocument>> showPictureBookSettingsDialog(QWidget* context,
                                                                              PictureBookDocument document) {
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new QLabel(QStringLiteral("Title")));
    auto* title = field(QStringLiteral("Title"), QString::fromStdString(document.title), QStringLiteral("title"));
    column->addWidget(title);
    column->addSpacing(12);
    // The fields show thousandths of an inch, and Apply reads these texts rather than the stored
    // points. A bleed of 9 points shows as "0.125" and comes back as 9.
    auto inches = [](double points) { return QString::fromStdString(formatInchesFixed(points)); };
    auto* width = field(QStringLiteral("Trim width (inches)"), inches(document.trimWidthPt), QStringLiteral("trimWidth"));
    auto* height = field(QStringLiteral("Trim height (inches)"), inches(document.trimHeightPt), QStringLiteral("trimHeight"));
    auto* bleed = field(QStringLiteral("Bleed (inches)"), inches(document.bleedPt), QStringLiteral("bleed"));
    auto* margin = field(QStringLiteral("Safe margin (inches)"), inches(document.safeMarginPt), QStringLiteral("safeMargin"));
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->addWidget(dimension(QStringLiteral("Trim width (inches)"), width), 0, 0);
    grid->addWidget(dimension(QStringLiteral("Trim height (inches)"), height), 0, 1);
    grid->addWidget(dimension(QStringLiteral("Bleed (inches)"), bleed), 1, 0);
    grid->addWidget(dimension(QStringLiteral("Safe margin (inches)"), margin), 1, 1);
    column->addLayout(grid);
    column->addSpacing(12);
    column->addWidget(new QLabel(QStringLiteral("Default background")));
    auto* background = field(QStringLiteral("Default background"), QString::fromStdString(document.defaultBackground),
                             QStringLiteral("background"));
    background->setPlaceholderText(QStringLiteral("#FFFFFF"));
    column->addWidget(background);
    auto* error = errorLine();
    column->addWidget(error);

    auto* cancel = new DialogActionButton(QStringLiteral("Cancel"), DialogActionButton::Kind::secondary);
    auto* apply = new DialogActionButton(QStringLiteral("Apply"), DialogActionButton::Kind::primary);
    auto* dialog = new TessarineDialog(QStringLiteral("Picture book settings"), body,
                                       QList<QWidget*>{cancel, TessarineDialog::actionGap(12), apply}, 500);
    auto result = std::make_shared<std::optional<PictureBookDocument>>();
    // Runs without a wait, so unlike the new-book form it needs no busy flag or guard. The whole
    // original document is captured, and fields that the form does not show pass through
    // unchanged.
    QObject::connect(apply, &QPushButton::clicked, dialog, [=] {
        auto applied = applyPictureBookSettings(
            document, {title->text().toStdString(), width->text().toStdString(), height->text().toStdString(),
                       bleed->text().toStdString(), margin->text().toStdString(), background->text().toStdString()});
        // One message covers every refused entry; the dialog stays open so that the entries can be
        // corrected.
        if (!applied) {
            error->setText(QString::fromUtf8(kPictureBookSettingsError));
            error->show();
            return;
        }
        *result = std::move(applied);
        // The result is set before this call, since closing resumes the function that returns it.
        dialog->closeWith(1);
    });
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->closeWith(std::nullopt); });
    title->setFocus();
    co_await showTessarineDialog(context, dialog, true);
    co_return *result;
}

}  // namespace tessarine_studio
