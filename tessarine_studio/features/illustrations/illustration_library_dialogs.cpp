/*
 * Builds three dialogs as coroutines, along with the styling for the multi-line field that the alt
 * text dialog uses. Each coroutine creates its widgets, connects their clicks with the dialog as
 * context, then suspends in showTessarineDialog until the dialog is closed. The answer travels
 * through a shared optional, not through the value given to closeWith: a handler fills it first
 * and closes second, and the coroutine returns what it holds on resuming. A way out that fills
 * nothing, such as Cancel, therefore comes back as none.
 */
#include "features/illustrations/illustration_library_dialogs.h"

#include "ui/components/dialogs/tessarine_dialog.h"
#include "ui/components/material_icon.h"
#include "ui/theme/tessarine_colors.h"
#include "ui/theme/tessarine_theme.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>

namespace tessarine_studio {

using tessarine_client::IllustrationAsset;

void decorateMultiLineField(QPlainTextEdit* field, const QString& label, const QString& hint, int lines, int maxLines) {
    // The line fields' own decoration, so both kinds follow the theme and its palette alike.
    QLineEdit look;
    // The decoration goes onto a throwaway line edit that is never shown; its style sheet,
    // placeholder colour and placeholder text are then copied to the real field.
    TessarineDialog::inputDecoration(label, hint).applyTo(&look);
    // A style sheet selector names the widget class, so rules written for QLineEdit would not
    // match this field until the name is swapped.
    field->setStyleSheet(look.styleSheet().replace(QStringLiteral("QLineEdit"), QStringLiteral("QPlainTextEdit")));
    QPalette palette = field->palette();
    // The placeholder colour is held in the palette, so copying the style sheet alone would leave
    // it behind. The field's other palette roles stay as they were.
    palette.setColor(QPalette::PlaceholderText, look.palette().color(QPalette::PlaceholderText));
    field->setPalette(palette);
    field->setPlaceholderText(look.placeholderText());
    field->setAccessibleName(label);
    // The padding sets the text in as far as a line field's.
    field->document()->setDocumentMargin(0);
    // Polishing applies the style sheet's font; measured earlier, the line height could come from
    // the font the field had before.
    field->ensurePolished();
    const int line = QFontMetrics(field->font()).lineSpacing();
    // The decoration's padding and border, the same focused or not (the focus ring's extra width
    // is taken from the padding).
    const auto& in = currentTheme().inputDecoration;
    // Rounded to whole pixels and at least one: a width of 1.5 counts as 2, a width of 0.4 as 1.
    const int border = std::max(1, static_cast<int>(std::lround(in.borderWidth)));
    // The field keeps a pixel under its last line, or it scrolls by a line it already shows.
    const int extra = in.contentPadding.top() + in.contentPadding.bottom() + 2 * border + 1;
    // With 20-pixel lines, 3 to 7 lines and an extra of 19, the field may be 79 to 159 pixels
    // high. Taking the larger of the two line counts keeps the maximum from falling below the
    // minimum.
    field->setMinimumHeight(line * lines + extra);
    field->setMaximumHeight(line * std::max(lines, maxLines) + extra);
}

QCoro::Task<std::optional<QString>> showIllustrationAltTextDialog(QWidget* context, QString current) {
    auto* field = new QPlainTextEdit(current);
    field->setObjectName(QStringLiteral("altText"));
    decorateMultiLineField(field, QStringLiteral("Alt text"), QStringLiteral("Describe what the illustration shows."), 3, 7);
    field->setFixedWidth(440);
    auto* cancel = TessarineDialog::actionButton(QStringLiteral("Cancel"), {}, false);
    auto* save = TessarineDialog::actionButton(QStringLiteral("Save alt text"), {});
    auto* dialog = new TessarineDialog(QStringLiteral("Illustration alt text"), field,
                                       QList<QWidget*>{cancel, TessarineDialog::actionGap(), save}, 480);
    // Shared between the save handler and this coroutine. It stays empty unless Save runs, and a
    // saved empty text is still a present value, so callers can tell it from Cancel.
    auto result = std::make_shared<std::optional<QString>>();
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->closeWith(std::nullopt); });
    QObject::connect(save, &QPushButton::clicked, dialog, [dialog, field, result] {
        *result = field->toPlainText();
        dialog->closeWith(1);
    });
    field->setFocus();
    co_await showTessarineDialog(context, dialog, true);
    co_return *result;
}

QCoro::Task<std::optional<AssetDeleteResolution>> showAssetInUseDialog(QWidget* context, AssetInUseChoice choice) {
    auto* text = new QLabel(choice.text);
    text->setWordWrap(true);
    auto* cancel = TessarineDialog::actionButton(QStringLiteral("Cancel"), {}, false);
    // Remove gets the same false as Cancel when a replace button follows it, and true when it is
    // the last button in the row.
    auto* remove = TessarineDialog::actionButton(choice.removeLabel, {}, !choice.replaceShown);
    QList<QWidget*> actions{cancel, TessarineDialog::actionGap(), remove};
    QPushButton* replace = nullptr;
    if (choice.replaceShown) {
        replace = TessarineDialog::actionButton(choice.replaceLabel, {});
        // A disabled replace button stays in view but cannot be clicked, which leaves remove or
        // closing without a choice.
        replace->setEnabled(choice.replaceEnabled);
        actions << TessarineDialog::actionGap() << replace;
    }
    // Wide enough for the comic's long choices side by side, never narrower than the text's card.
    int buttons = 0;
    // The gaps are in the list too, so they count towards the width. Polishing comes first because
    // the style affects the size hints. A sum of 460 gives a dialog 540 wide, while 300 stays at
    // the minimum of 480.
    for (QWidget* action : actions) {
        action->ensurePolished();
        buttons += action->sizeHint().width();
    }
    auto* dialog = new TessarineDialog(QStringLiteral("Illustration is in use"), text, actions, std::max(480, buttons + 80));
    auto result = std::make_shared<std::optional<AssetDeleteResolution>>();
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->closeWith(std::nullopt); });
    QObject::connect(remove, &QPushButton::clicked, dialog, [dialog, result] {
        *result = AssetDeleteResolution::remove;
        dialog->closeWith(1);
    });
    if (replace)
        QObject::connect(replace, &QPushButton::clicked, dialog, [dialog, result] {
            *result = AssetDeleteResolution::replace;
            // The number differs from remove's, but the await below discards it; the shared result
            // is what tells the two apart.
            dialog->closeWith(2);
        });
    co_await showTessarineDialog(context, dialog, true);
    co_return *result;
}

QCoro::Task<std::optional<IllustrationAsset>> showChooseReplacementDialog(QWidget* context,
                                                                         std::vector<IllustrationAsset> candidates,
                                                                         bool withSizes) {
    auto* list = new QWidget;
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    // There is no action row: clicking an option is itself the choice. With no candidates the
    // column is empty and the answer can only be none.
    auto* dialog = new TessarineDialog(QStringLiteral("Choose replacement"), list, std::nullopt, 420);
    auto result = std::make_shared<std::optional<IllustrationAsset>>();
    for (const auto& candidate : candidates) {
        QString label = QString::fromStdString(candidate.originalFileName);
        if (withSizes) label += QStringLiteral("\n%1 \u00D7 %2").arg(candidate.pixelWidth).arg(candidate.pixelHeight);
        auto* option = new QPushButton(materialIcon(QStringLiteral("image"), 20, TessarineColors::ink), label);
        option->setAccessibleName(QString::fromStdString(candidate.originalFileName));
        option->setFlat(true);
        option->setStyleSheet(QStringLiteral("text-align:left;padding:8px;"));
        // Each handler captures its own copy of the candidate, so the click does not depend on the
        // loop variable or the vector.
        QObject::connect(option, &QPushButton::clicked, dialog, [dialog, result, candidate] {
            *result = candidate;
            dialog->closeWith(1);
        });
        column->addWidget(option);
    }
    co_await showTessarineDialog(context, dialog, true);
    co_return *result;
}

}  // namespace tessarine_studio
