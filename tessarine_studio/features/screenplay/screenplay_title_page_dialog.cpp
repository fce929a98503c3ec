/*
 * Builds a form dialog for the title page and hands the edited values back through a shared
 * result. The show method creates the dialog, waits for it to close and returns the result only
 * for the Save code. The Save handler fills the result before it closes the dialog, so the values
 * are ready when show resumes.
 */
#include "features/screenplay/screenplay_title_page_dialog.h"

#include "ui/components/dialogs/tessarine_dialog.h"

#include <QLineEdit>
#include <QVBoxLayout>

#include <array>

namespace tessarine_studio {

using tessarine_export::ScreenplayTitlePageData;

TessarineDialog* ScreenplayTitlePageDialog::create(const ScreenplayTitlePageData& page,
                                                   std::shared_ptr<ScreenplayTitlePageData> result) {
    struct Row {
        const char* key;
        const char* label;
        std::optional<QString> ScreenplayTitlePageData::*field;
    };
    // The member pointer of a row serves both to prefill its field and to store its text. The
    // table is static because the Save handler uses it after create has returned; edits follows
    // the same order, so index i means the same field in both.
    static const std::array<Row, 5> rows = {{
        {"title-page-title", "Title", &ScreenplayTitlePageData::title},
        {"title-page-credit", "Credit / author", &ScreenplayTitlePageData::credit},
        {"title-page-contact", "Contact", &ScreenplayTitlePageData::contact},
        {"title-page-date", "Draft date", &ScreenplayTitlePageData::draftDate},
        {"title-page-revision", "Revision label", &ScreenplayTitlePageData::revisionLabel},
    }};
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    std::vector<QLineEdit*> edits;
    for (const Row& row : rows) {
        auto* edit = new QLineEdit((page.*row.field).value_or(QString()));
        edit->setObjectName(QString::fromLatin1(row.key));
        TessarineDialog::inputDecoration(QString::fromLatin1(row.label)).applyTo(edit);
        // Click focus also takes the fields out of the Tab order.
        edit->setFocusPolicy(Qt::ClickFocus);  // nothing has the focus when the dialog opens
        column->addWidget(edit);
        edits.push_back(edit);
    }
    TessarineDialog* dialog = nullptr;
    auto* cancel = TessarineDialog::actionButton(
        QStringLiteral("Cancel"), [] {}, false);
    auto* save = TessarineDialog::actionButton(QStringLiteral("Save"), [] {});
    // The buttons go into the constructor, so their own callbacks stay empty and the closing
    // handlers are connected once the dialog exists.
    dialog = new TessarineDialog(QStringLiteral("Title page"), content,
                                 QList<QWidget*>{cancel, TessarineDialog::actionGap(), save}, kWidth);
    QObject::connect(cancel, &QAbstractButton::clicked, dialog, [dialog] { dialog->closeWith(std::nullopt); });
    QObject::connect(save, &QAbstractButton::clicked, dialog, [dialog, edits, result] {
        // Every field trimmed; a blank one is left out of the stored text.
        ScreenplayTitlePageData out;
        for (std::size_t i = 0; i < rows.size(); ++i) out.*(rows[i].field) = edits[i]->text().trimmed();
        *result = out;
        dialog->closeWith(kSaved);
    });
    return dialog;
}

QCoro::Task<std::optional<ScreenplayTitlePageData>> ScreenplayTitlePageDialog::show(QWidget* context,
                                                                                    ScreenplayTitlePageData page) {
    auto result = std::make_shared<ScreenplayTitlePageData>();
    TessarineDialog* dialog = create(page, result);
    const auto closed = co_await showTessarineDialog(context, dialog);
    // Any other way of closing counts as cancelling, and the result is then left unread.
    if (closed != kSaved) co_return std::nullopt;
    co_return *result;
}

}  // namespace tessarine_studio
